/*
 * Edits one G_MAGAZZINO row through a DataSet owned by the dialog; Ui builds the widgets and a
 * FieldBinder ties them to the columns. The caller runs ApriArticolo before exec. It opens the
 * row, or inserts a new one for -1, and marks a missing article so exec returns Rejected without
 * showing the window. Saving goes through SalvaArticolo, which checks the administrator flag and
 * four lookups before posting. Chiudi, Escape and the destructor cancel a pending edit, while the
 * close box asks whether to save, discard or stay.
 */
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/DettaglioArticoloMagazzinoUi.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/FieldBinder.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "sales/SalesQuery.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;
using rovenzia::Dialogs;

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

    // Parented to the dialog, so Qt deletes it with the window; the destructor still cancels and
    // closes it first.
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

    // Brands, sizes and types as they are now, also those added elsewhere.
    m_context.refreshLookups();
    ui = std::make_unique<Ui>(*this, m_context);
    bindFields();
    // Non-administrators still see the window but cannot press Salva; SalvaArticolo checks the
    // flag again for any other caller.
    ui->btnOk->setEnabled(m_context.login().isAdmin);

    // Fixed at the laid-out size, so the window cannot be resized.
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

void TfrmDettaglioArticoloMagazzino::bindFields()
{
    m_binder = new db::FieldBinder(dtDettaglioMagazzino, this);
    m_binder->bind(ui->teCodice, u"COD_ARTICOLO"_s);
    m_binder->bind(ui->teCodRicerca, u"COD_RICERCA"_s);
    m_binder->bind(ui->teDescrizione, u"DESCRIZIONE"_s);
    m_binder->bind(ui->teGiacenza, u"GIACENZA"_s);
    m_binder->bind(ui->tePrezzoListino, u"PREZZO_LISTINO"_s);
    m_binder->bind(ui->cbLarghezza, u"COD_LARGHEZZA"_s);
    m_binder->bind(ui->cbAltezza, u"COD_ALTEZZA"_s);
    m_binder->bind(ui->cbRaggio, u"COD_RAGGIO"_s);
    m_binder->bind(ui->cbTipoGomme, u"COD_TIPO_GOMME"_s);
    m_binder->bind(ui->cbMarche, u"COD_MARCA"_s);
    m_binder->bind(ui->cbCategoria, u"COD_CATEGORIA"_s);
    m_binder->bind(ui->teUbicazione, u"UBICAZIONE"_s);
    // The checkbox writes "1" when checked and "0" when not, the same value the newRecord handler
    // uses as the default.
    m_binder->bind(ui->cbRinforzato, u"RINFORZATO"_s, u"1"_s, u"0"_s);
    // The kit choice writes 'S' or 'N'; it shows the record's value.
    connect(ui->cbKitSoloGommeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        rovenzia::runGuarded([&] {
            if (!dtDettaglioMagazzino->isActive())
                return;
            if (!dtDettaglioMagazzino->isEditing())
                dtDettaglioMagazzino->edit();
            dtDettaglioMagazzino->fieldByName(u"FLG_COMPLETE"_s).setValue(id == 0 ? u"S"_s : u"N"_s);
        });
    });
    // The buttons are refreshed whenever the dataset opens, changes state or changes its current
    // values. They therefore follow record loads, cancels and the newRecord defaults.
    for (auto signal : {&db::DataSet::opened, &db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(dtDettaglioMagazzino, signal, this, &TfrmDettaglioArticoloMagazzino::showKitChoice);

    connectGuarded(ui->btnOk, this, &TfrmDettaglioArticoloMagazzino::btnOkClick);
    connectGuarded(ui->btnAnnulla, this, &TfrmDettaglioArticoloMagazzino::btnAnnullaClick);
}

void TfrmDettaglioArticoloMagazzino::showKitChoice()
{
    // A record counts as present when the dataset is open and either editing or positioned on a
    // row (recNo 0 or more). With no record, both buttons end up cleared.
    const bool hasRecord = dtDettaglioMagazzino->isActive()
                           && (dtDettaglioMagazzino->isEditing() || dtDettaglioMagazzino->recNo() >= 0);
    const QString kit = hasRecord ? dtDettaglioMagazzino->fieldByName(u"FLG_COMPLETE"_s).asString() : QString();
    // Exclusivity is lifted while setting because an exclusive group cannot leave both buttons
    // unchecked. For example, an empty or unknown FLG_COMPLETE must leave neither button checked.
    ui->cbKitSoloGommeButtons->setExclusive(false);
    ui->cbKitSoloGommeButtons->button(0)->setChecked(kit == u"S"_s);
    ui->cbKitSoloGommeButtons->button(1)->setChecked(kit == u"N"_s);
    ui->cbKitSoloGommeButtons->setExclusive(true);
}

void TfrmDettaglioArticoloMagazzino::ApriArticolo(int articleId)
{
    // Closing first lets the new parameter take effect when the dataset reopens.
    dtDettaglioMagazzino->close();
    dtDettaglioMagazzino->setParam(u"idMagazzino"_s, articleId);
    dtDettaglioMagazzino->open();
    // Reset on each call so that an earlier miss does not block the window for the next article.
    m_notFound = false;
    if (articleId == -1) {
        dtDettaglioMagazzino->insert();
        return;
    }
    // An existing key that yields no row is reported at once, and m_notFound then makes exec end
    // without showing the window.
    if (dtDettaglioMagazzino->recNo() < 0) {
        Dialogs::warning(kArticleNotFound, Dialogs::defaultCaption(), this);
        m_notFound = true;
    }
}

int TfrmDettaglioArticoloMagazzino::exec()
{
    // The result is set too, so result() reads Rejected just as it would after a shown and
    // cancelled dialog.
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
    // Width, aspect ratio, rim and tyre type must be chosen, while brand and category may stay
    // empty. The first empty box stops the save with a plain message.
    for (const LookupComboBox *box : {ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio, ui->cbTipoGomme}) {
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
    // With no pending edit there is nothing to cancel, and the window just closes as Rejected.
    if (dtDettaglioMagazzino->isEditing())
        dtDettaglioMagazzino->cancel();
    QDialog::reject();
}

void TfrmDettaglioArticoloMagazzino::reject()
{
    // Escape arrives here too, so it discards the edit like Chiudi does, without the question the
    // close box asks.
    btnAnnullaClick();
}

void TfrmDettaglioArticoloMagazzino::closeEvent(QCloseEvent *event)
{
    // Runs through runGuarded, as the button slots do through connectGuarded, because saving can
    // throw from post.
    rovenzia::runGuarded([&] { FormCloseQuery(event); });
}

void TfrmDettaglioArticoloMagazzino::FormCloseQuery(QCloseEvent *event)
{
    // The event is always ignored, so the window closes only through reject or accept below.
    // Choosing Cancel in the question, or a refused save, therefore keeps it open.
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
        // No throws the pending edit away before closing.
        dtDettaglioMagazzino->cancel();
        QDialog::reject();
    }
}

#include "moc_DettaglioArticoloMagazzinoU.cpp"
