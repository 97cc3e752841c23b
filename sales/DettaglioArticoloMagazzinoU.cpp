#include "sales/DettaglioArticoloMagazzinoU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/FieldBinder.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/TabOrder.h"
#include "sales/SalesQuery.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;
using rovenzia::Dialogs;
using rovenzia::named;

namespace {

const QString kRequiredFields = u"Compilare tutti i campi obbligatori!"_s;
const QString kAdministratorsOnly = u"Creazione e modifica degli articoli riservate agli amministratori"_s;
const QString kArticleNotFound = u"Articolo non trovato: potrebbe essere stato eliminato da un'altra postazione."_s;

} // namespace

TfrmDettaglioArticoloMagazzino::TfrmDettaglioArticoloMagazzino(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmDettaglioArticoloMagazzino"_s);
    setWindowTitle(u"Rovenzia - Dettaglio articolo magazzino"_s);

    dtDettaglioMagazzino = new db::DataSet(m_context.database(), this);
    dtDettaglioMagazzino->setObjectName(u"dtDettaglioMagazzino"_s);
    dtDettaglioMagazzino->setSql(sales::articleSql());
    dtDettaglioMagazzino->setUpdateTable(u"G_MAGAZZINO"_s, {u"ID_MAGAZZINO"_s});
    dtDettaglioMagazzino->setRequiredFields({u"COD_ARTICOLO"_s, u"GIACENZA"_s, u"PREZZO_LISTINO"_s});
    // A new article starts unreinforced and as a kit.
    connect(dtDettaglioMagazzino, &db::DataSet::newRecord, this, [this] {
        dtDettaglioMagazzino->fieldByName(u"RINFORZATO"_s).setValue(u"0"_s);
        dtDettaglioMagazzino->fieldByName(u"FLG_COMPLETE"_s).setValue(u"S"_s);
    });

    buildWindow();
    btnOk->setEnabled(m_context.login().isAdmin);

    setFixedSize(sizeHint());
    rovenzia::centreOnScreen(this);
}

TfrmDettaglioArticoloMagazzino::~TfrmDettaglioArticoloMagazzino()
{
    // Closed while the bound controls are still there to hear of it; an edit
    // still pending here was given up by the user.
    dtDettaglioMagazzino->cancel();
    dtDettaglioMagazzino->close();
}

void TfrmDettaglioArticoloMagazzino::buildWindow()
{
    teCodice = named(new QLineEdit(this), u"teCodice"_s);
    teCodRicerca = named(new QLineEdit(this), u"teCodRicerca"_s);
    teDescrizione = named(new QLineEdit(this), u"teDescrizione"_s);
    teGiacenza = named(new QLineEdit(this), u"teGiacenza"_s);
    teGiacenza->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?\\d{0,9}"_s), teGiacenza));
    tePrezzoListino = named(new QLineEdit(this), u"tePrezzoListino"_s);
    tePrezzoListino->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"-?[\\d.]{0,16}([,]\\d{0,4})?"_s), tePrezzoListino));
    for (QLineEdit *number : {teGiacenza, tePrezzoListino}) {
        number->setAlignment(Qt::AlignRight);
        number->setMaximumWidth(110);
    }
    teUbicazione = named(new QLineEdit(this), u"teUbicazione"_s);

    auto lookup = [this](const QString &name, db::DataSet *rows, const QString &key, const QString &field,
                         const QString &title, int width) {
        auto *box = named(new LookupComboBox(this), name);
        box->setLookup(rows, key, {{field, title, width}}, QSize(width + 20, 250));
        box->setMinimumWidth(std::min(width, 90));
        return box;
    };
    cbLarghezza = lookup(u"cbLarghezza"_s, m_context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s, u"Largh."_s, 70);
    cbAltezza = lookup(u"cbAltezza"_s, m_context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s, u"Spalla"_s, 70);
    cbRaggio = lookup(u"cbRaggio"_s, m_context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s, u"Raggio"_s, 70);
    cbTipoGomme = lookup(u"cbTipoGomme"_s, m_context.tyreTypes(), u"COD_TIPO_GOMME"_s, u"DESCRIZIONE"_s, u"Tipo"_s,
                         160);
    cbMarche = lookup(u"cbMarche"_s, m_context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s, u"Marca"_s, 180);
    cbCategoria = lookup(u"cbCategoria"_s, m_context.categories(), u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s, u"Categoria"_s,
                         180);

    cbRinforzato = named(new QCheckBox(u"Rinforzato"_s, this), u"cbRinforzato"_s);
    cbKitSoloGomme = named(new QGroupBox(this), u"cbKitSoloGomme"_s);
    cbKitSoloGommeButtons = new QButtonGroup(cbKitSoloGomme);
    auto *kitRow = new QHBoxLayout(cbKitSoloGomme);
    const QStringList kitTexts{u"Kit"_s, u"Solo gomme"_s};
    for (int i = 0; i < kitTexts.size(); ++i) {
        auto *radio = named(new QRadioButton(kitTexts[i], cbKitSoloGomme), u"cbKitSoloGomme%1"_s.arg(i));
        cbKitSoloGommeButtons->addButton(radio, i);
        kitRow->addWidget(radio);
    }

    btnOk = named(new QPushButton(u"Salva"_s, this), u"btnOk"_s);
    btnOk->setDefault(true);
    btnAnnulla = named(new QPushButton(u"Chiudi"_s, this), u"btnAnnulla"_s);
    btnAnnulla->setAutoDefault(false);

    m_binder = new db::FieldBinder(dtDettaglioMagazzino, this);
    m_binder->bind(teCodice, u"COD_ARTICOLO"_s);
    m_binder->bind(teCodRicerca, u"COD_RICERCA"_s);
    m_binder->bind(teDescrizione, u"DESCRIZIONE"_s);
    m_binder->bind(teGiacenza, u"GIACENZA"_s);
    m_binder->bind(tePrezzoListino, u"PREZZO_LISTINO"_s);
    m_binder->bind(cbLarghezza, u"COD_LARGHEZZA"_s);
    m_binder->bind(cbAltezza, u"COD_ALTEZZA"_s);
    m_binder->bind(cbRaggio, u"COD_RAGGIO"_s);
    m_binder->bind(cbTipoGomme, u"COD_TIPO_GOMME"_s);
    m_binder->bind(cbMarche, u"COD_MARCA"_s);
    m_binder->bind(cbCategoria, u"COD_CATEGORIA"_s);
    m_binder->bind(teUbicazione, u"UBICAZIONE"_s);
    m_binder->bind(cbRinforzato, u"RINFORZATO"_s, u"1"_s, u"0"_s);
    // The kit choice writes 'S' or 'N'; it shows the record's value.
    connect(cbKitSoloGommeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        rovenzia::runGuarded([&] {
            if (!dtDettaglioMagazzino->isActive())
                return;
            if (!dtDettaglioMagazzino->isEditing())
                dtDettaglioMagazzino->edit();
            dtDettaglioMagazzino->fieldByName(u"FLG_COMPLETE"_s).setValue(id == 0 ? u"S"_s : u"N"_s);
        });
    });
    for (auto signal : {&db::DataSet::opened, &db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(dtDettaglioMagazzino, signal, this, &TfrmDettaglioArticoloMagazzino::showKitChoice);

    // ---- layout
    auto *grid = new QGridLayout;
    int row = 0;
    auto put = [&](const QString &caption, QWidget *w, int span = 3) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1, 1, span);
        ++row;
    };
    put(u"Codice"_s, teCodice);
    put(u"Codice ricerca"_s, teCodRicerca);
    put(u"Descrizione"_s, teDescrizione);
    auto *size = new QHBoxLayout;
    size->addWidget(cbLarghezza);
    size->addWidget(new QLabel(u" / "_s, this));
    size->addWidget(cbAltezza);
    size->addWidget(cbRaggio);
    size->addStretch();
    grid->addWidget(new QLabel(u"Dimensioni:"_s, this), row, 0);
    grid->addLayout(size, row, 1, 1, 3);
    ++row;
    put(u"Tipo gomme:"_s, cbTipoGomme);
    put(u"Marca:"_s, cbMarche);
    put(u"Categoria:"_s, cbCategoria);
    put(u"Ubicazione:"_s, teUbicazione);
    auto *flags = new QHBoxLayout;
    flags->addWidget(cbRinforzato);
    flags->addSpacing(16);
    flags->addWidget(cbKitSoloGomme);
    flags->addStretch();
    grid->addLayout(flags, row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(u"Giacenza"_s, this), row, 0);
    grid->addWidget(teGiacenza, row, 1);
    grid->addWidget(new QLabel(u"Prezzo listino"_s, this), row, 2, Qt::AlignRight);
    grid->addWidget(tePrezzoListino, row, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 300);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnAnnulla);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addSpacing(8);
    main->addLayout(buttons);

    connectGuarded(btnOk, this, &TfrmDettaglioArticoloMagazzino::btnOkClick);
    connectGuarded(btnAnnulla, this, &TfrmDettaglioArticoloMagazzino::btnAnnullaClick);
}

void TfrmDettaglioArticoloMagazzino::showKitChoice()
{
    const bool hasRecord = dtDettaglioMagazzino->isActive()
                           && (dtDettaglioMagazzino->isEditing() || dtDettaglioMagazzino->recNo() >= 0);
    const QString kit = hasRecord ? dtDettaglioMagazzino->fieldByName(u"FLG_COMPLETE"_s).asString() : QString();
    cbKitSoloGommeButtons->setExclusive(false);
    cbKitSoloGommeButtons->button(0)->setChecked(kit == u"S"_s);
    cbKitSoloGommeButtons->button(1)->setChecked(kit == u"N"_s);
    cbKitSoloGommeButtons->setExclusive(true);
}

void TfrmDettaglioArticoloMagazzino::ApriArticolo(int articleId)
{
    dtDettaglioMagazzino->close();
    dtDettaglioMagazzino->setParam(u"idMagazzino"_s, articleId);
    dtDettaglioMagazzino->open();
    m_notFound = false;
    if (articleId == -1) {
        dtDettaglioMagazzino->insert();
        return;
    }
    if (dtDettaglioMagazzino->recNo() < 0) {
        Dialogs::warning(kArticleNotFound, Dialogs::defaultCaption(), this);
        m_notFound = true;
    }
}

int TfrmDettaglioArticoloMagazzino::exec()
{
    if (m_notFound) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool TfrmDettaglioArticoloMagazzino::SalvaArticolo()
{
    if (!m_context.login().isAdmin) {
        Dialogs::warning(kAdministratorsOnly, Dialogs::defaultCaption(), this);
        return false;
    }
    for (const LookupComboBox *box : {cbLarghezza, cbAltezza, cbRaggio, cbTipoGomme}) {
        if (box->key().isEmpty()) {
            Dialogs::plain(kRequiredFields, Dialogs::defaultCaption(), this);
            return false;
        }
    }
    // A refused post (a required field, a lock held elsewhere) throws and
    // leaves the record in edit with what the user typed.
    if (dtDettaglioMagazzino->isEditing())
        dtDettaglioMagazzino->post(); // committed at once
    return true;
}

void TfrmDettaglioArticoloMagazzino::btnOkClick()
{
    if (SalvaArticolo())
        QDialog::accept();
}

void TfrmDettaglioArticoloMagazzino::btnAnnullaClick()
{
    if (dtDettaglioMagazzino->isEditing())
        dtDettaglioMagazzino->cancel();
    QDialog::reject();
}

void TfrmDettaglioArticoloMagazzino::reject()
{
    btnAnnullaClick();
}

void TfrmDettaglioArticoloMagazzino::closeEvent(QCloseEvent *event)
{
    rovenzia::runGuarded([&] { FormCloseQuery(event); });
}

void TfrmDettaglioArticoloMagazzino::FormCloseQuery(QCloseEvent *event)
{
    event->ignore();
    if (!dtDettaglioMagazzino->isEditing()) {
        QDialog::reject();
        return;
    }
    const auto answer = Dialogs::questionYesNoCancel(u"Ci sono modifiche in sospeso. Salvare?"_s,
                                                     Dialogs::defaultCaption(), QMessageBox::Warning, this);
    if (answer == QMessageBox::Yes) {
        btnOkClick(); // a refused save keeps the window open
    } else if (answer == QMessageBox::No) {
        dtDettaglioMagazzino->cancel();
        QDialog::reject();
    }
}
