#include "sales/RicercaMagazzinoU.h"

#include "core/AppContext.h"
#include "core/TyreSizeRow.h"
#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/SearchKeys.h"
#include "platform/widgets/TabOrder.h"
#include "sales/DettaglioArticoloMagazzinoU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;
using rovenzia::named;

TfrmRicercaMagazzino::TfrmRicercaMagazzino(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    rovenzia::resetOnEscape(this, [this] { btnResetClick(); });
    setObjectName(u"frmRicercaMagazzino"_s);
    setWindowTitle(u"Rovenzia - Gestione Magazzino"_s);
    setMinimumSize(1000, 600);

    qryMagazzino = new db::DataSet(m_context.database(), this);
    qryMagazzino->setObjectName(u"qryMagazzino"_s);
    qryMagazzino->setReadOnly(true);
    spEliminaRigaMagazzino = new db::StoredProc(m_context.database(), u"ELIMINA_ARTICOLO_MAGAZZINO"_s);

    buildWindow();
    FormCreate();

    rovenzia::centreOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmRicercaMagazzino::~TfrmRicercaMagazzino()
{
    delete spEliminaRigaMagazzino;
}

void TfrmRicercaMagazzino::setArticleEditor(ArticleEditor editor)
{
    m_articleEditor = std::move(editor);
}

bool TfrmRicercaMagazzino::openArticleEditor(int articleId)
{
    if (m_articleEditor)
        return m_articleEditor(this, articleId);
    TfrmDettaglioArticoloMagazzino editor(m_context, this);
    editor.ApriArticolo(articleId);
    const bool ok = editor.exec() == QDialog::Accepted;
    return ok || !editor.articleFound();
}

void TfrmRicercaMagazzino::buildWindow()
{
    gbParametri = named(new QGroupBox(u"Parametri di ricerca"_s, this), u"gbParametri"_s);
    auto label = [this](const QString &text) { return new QLabel(text, gbParametri); };

    // Filter texts fit their columns: a longer text could never match.
    teCodArticolo = named(new QLineEdit(gbParametri), u"teCodArticolo"_s);
    teCodArticolo->setMaxLength(32);
    teRicercaLibera = named(new QLineEdit(gbParametri), u"teRicercaLibera"_s);
    teRicercaLibera->setMaxLength(32);
    teUbiDa = named(new QLineEdit(gbParametri), u"teUbiDa"_s);
    teUbiA = named(new QLineEdit(gbParametri), u"teUbiA"_s);
    // The code and the two locations share one width, enough for a depot
    // place such as "SCAFFALE 20 B"; the free search takes the rest.
    const int field = teUbiDa->fontMetrics().horizontalAdvance(u"SCAFFALE 20 B"_s) + 16;
    for (QLineEdit *edit : {teUbiDa, teUbiA}) {
        edit->setMaxLength(20);
        edit->setFixedWidth(field);
    }
    teCodArticolo->setMinimumWidth(field);
    teRicercaLibera->setMinimumWidth(150);

    cbTipoGomme = named(new LookupComboBox(gbParametri), u"cbTipoGomme"_s);
    cbTipoGomme->setLookup(m_context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                           {{u"COD_TIPO_GOMME"_s, u"Codice"_s, 60}, {u"DESCRIZIONE"_s, u"Descrizione"_s, 110}},
                           QSize(170, 250));
    cbMarca = named(new LookupComboBox(gbParametri), u"cbMarca"_s);
    cbMarca->setLookup(m_context.brands(), u"COD_MARCA"_s, {{u"DESCRIZIONE"_s, u"Marca"_s, 160}}, QSize(180, 300));
    cbLarghezza = named(new LookupComboBox(gbParametri), u"cbLarghezza"_s);
    cbLarghezza->setLookup(m_context.widths(), u"COD_LARGHEZZA"_s, {{u"VALORE"_s, u"Largh."_s, 70}}, QSize(90, 250));
    cbAltezza = named(new LookupComboBox(gbParametri), u"cbAltezza"_s);
    cbAltezza->setLookup(m_context.aspectRatios(), u"COD_ALTEZZA"_s, {{u"VALORE"_s, u"Spalla"_s, 70}}, QSize(90, 250));
    cbRaggio = named(new LookupComboBox(gbParametri), u"cbRaggio"_s);
    cbRaggio->setLookup(m_context.rims(), u"COD_RAGGIO"_s, {{u"VALORE"_s, u"Raggio"_s, 70}}, QSize(90, 250));
    for (LookupComboBox *box : {cbTipoGomme, cbMarca, cbLarghezza, cbAltezza, cbRaggio}) {
        box->setMinimumWidth(box == cbMarca ? field : box == cbTipoGomme ? 100 : 64);
        connect(box, &QComboBox::currentIndexChanged, this,
                rovenzia::guardedSlot(this, &TfrmRicercaMagazzino::lookupChosen));
    }

    cbKitSoloGomme = named(new QGroupBox(gbParametri), u"cbKitSoloGomme"_s);
    cbKitSoloGommeButtons = new QButtonGroup(cbKitSoloGomme);
    auto *kitRow = new QHBoxLayout(cbKitSoloGomme);
    kitRow->setContentsMargins(6, 2, 6, 2);
    const QStringList kitTexts{u"Tutto"_s, u"Kit"_s, u"Solo gomme"_s};
    for (int i = 0; i < kitTexts.size(); ++i) {
        auto *radio = named(new QRadioButton(kitTexts[i], cbKitSoloGomme), u"cbKitSoloGomme%1"_s.arg(i));
        cbKitSoloGommeButtons->addButton(radio, i);
        kitRow->addWidget(radio);
    }
    cbKitSoloGommeButtons->button(0)->setChecked(true);
    cbGiacenzaPos = named(new QCheckBox(u"Solo giacenza positiva"_s, gbParametri), u"cbGiacenzaPos"_s);

    auto *filters = new QGridLayout;
    filters->addWidget(label(u"Codice:"_s), 0, 0);
    filters->addWidget(teCodArticolo, 0, 1);
    filters->addWidget(label(u"Ricerca libera:"_s), 0, 2);
    filters->addWidget(teRicercaLibera, 0, 3);
    filters->addWidget(label(u"Tipo:"_s), 0, 4);
    filters->addWidget(cbTipoGomme, 0, 5);
    filters->addWidget(label(u"Marca:"_s), 1, 0);
    filters->addWidget(cbMarca, 1, 1);
    filters->addWidget(label(u"Misura"_s), 1, 2);
    filters->addLayout(rovenzia::tyreSizeRow(gbParametri, cbLarghezza, cbAltezza, cbRaggio), 1, 3, 1, 3);
    filters->addWidget(label(u"Ubicazione da:"_s), 2, 0);
    filters->addWidget(teUbiDa, 2, 1);
    filters->addWidget(label(u"a:"_s), 2, 2);
    filters->addWidget(teUbiA, 2, 3);
    auto *choices = new QHBoxLayout;
    choices->addWidget(cbKitSoloGomme);
    choices->addSpacing(16);
    choices->addWidget(cbGiacenzaPos);
    choices->addStretch();
    filters->addLayout(choices, 3, 0, 1, 6);
    filters->setColumnStretch(3, 1);

    btnCerca = named(new QPushButton(u"Ricerca"_s, gbParametri), u"btnCerca"_s);
    btnReset = named(new QPushButton(u"Reset"_s, gbParametri), u"btnReset"_s);
    btnNuovo = named(new QPushButton(u"Nuovo articolo"_s, gbParametri), u"btnNuovo"_s);
    btnModifica = named(new QPushButton(u"Modifica"_s, gbParametri), u"btnModifica"_s);
    btnElimina = named(new QPushButton(u"Elimina"_s, gbParametri), u"btnElimina"_s);
    cxButton1 = named(new QPushButton(u"Chiudi"_s, gbParametri), u"cxButton1"_s);
    for (QPushButton *b : {btnReset, btnNuovo, btnModifica, btnElimina, cxButton1})
        b->setAutoDefault(false);
    btnCerca->setDefault(true); // Enter searches
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnCerca, 0, 0);
    buttons->addWidget(btnReset, 0, 1);
    buttons->addWidget(btnNuovo, 1, 0);
    buttons->addWidget(btnModifica, 1, 1);
    buttons->addWidget(btnElimina, 2, 0);
    buttons->addWidget(cxButton1, 2, 1);

    auto *top = new QHBoxLayout(gbParametri);
    top->addLayout(filters, 1);
    top->addSpacing(24);
    top->addLayout(buttons);

    DBAdvGrid1 = named(new db::DataSetGrid(qryMagazzino, this), u"DBAdvGrid1"_s);
    DBAdvGrid1->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = DBAdvGrid1->dataModel();
    model->addColumn(u"COD_ARTICOLO"_s, u"Codice"_s);
    model->addColumn(u"COD_MARCA"_s, u"Marca"_s);
    model->addColumn(u"COD_LARGHEZZA"_s, u"Largh."_s);
    model->addColumn(u"COD_ALTEZZA"_s, u"Spalla"_s);
    model->addColumn(u"COD_RAGGIO"_s, u"R"_s);
    model->addColumn(u"COD_CATEGORIA"_s, u"Cat."_s);
    model->addColumn(u"COD_TIPO_GOMME"_s, u"Tipo"_s);
    model->addColumn(u"FLG_COMPLETE"_s, u"Kit"_s).alignment = Qt::AlignCenter;
    model->addColumn(u"DESCRIZIONE"_s, u"Descrizione"_s);
    db::DataSetModel::Column &price = model->addColumn(u"PREZZO_LISTINO"_s, u"Prezzo list."_s);
    price.alignment = Qt::AlignRight | Qt::AlignVCenter;
    model->addColumn(u"GIACENZA"_s, u"Giacenza"_s).alignment = Qt::AlignRight | Qt::AlignVCenter;
    model->addColumn(u"UBICAZIONE"_s, u"Ubicazione"_s);
    DBAdvGrid1->setColumnWidths({130, 90, 55, 55, 45, 60, 50, 40, 300, 90, 70, 120});
    DBAdvGrid1->setSpareWidthColumn(8);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbParametri);
    layout->addWidget(DBAdvGrid1, 1);

    connectGuarded(btnCerca, this, &TfrmRicercaMagazzino::btnCercaClick);
    connectGuarded(btnReset, this, &TfrmRicercaMagazzino::btnResetClick);
    connectGuarded(btnNuovo, this, &TfrmRicercaMagazzino::btnNuovoClick);
    connectGuarded(btnModifica, this, &TfrmRicercaMagazzino::gridMagazzinoDBTableView1DblClick);
    connect(DBAdvGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { gridMagazzinoDBTableView1DblClick(); }); });
    connectGuarded(btnElimina, this, &TfrmRicercaMagazzino::btnEliminaClick);
    connectGuarded(cxButton1, this, &TfrmRicercaMagazzino::cxButton1Click);
}

void TfrmRicercaMagazzino::FormCreate()
{
    cdsLookup = {};
    qryMagazzino->setSql(sales::warehouseBaseSql());
    qryMagazzino->clearParams();
    qryMagazzino->open();
    const bool admin = m_context.login().isAdmin;
    btnNuovo->setEnabled(admin);
    btnModifica->setEnabled(admin);
}

void TfrmRicercaMagazzino::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    teCodArticolo->setFocus();
}

void TfrmRicercaMagazzino::lookupChosen()
{
    cdsLookup.COD_TIPO_GOMME = cbTipoGomme->key();
    cdsLookup.COD_LARGHEZZA = cbLarghezza->key();
    cdsLookup.COD_ALTEZZA = cbAltezza->key();
    cdsLookup.COD_RAGGIO = cbRaggio->key();
    cdsLookup.COD_MARCA = cbMarca->key();
}

sales::ArticleFilter TfrmRicercaMagazzino::currentFilter() const
{
    sales::ArticleFilter f;
    f.articleCode = teCodArticolo->text();
    f.freeSearch = teRicercaLibera->text();
    // A lookup filter compares the chosen code, not the text the box shows.
    f.brandCode = cdsLookup.COD_MARCA;
    f.tyreTypeCode = cdsLookup.COD_TIPO_GOMME;
    f.locationFrom = teUbiDa->text();
    f.locationTo = teUbiA->text();
    f.widthCode = cdsLookup.COD_LARGHEZZA;
    f.aspectRatioCode = cdsLookup.COD_ALTEZZA;
    f.rimCode = cdsLookup.COD_RAGGIO;
    switch (cbKitSoloGommeButtons->checkedId()) {
    case 1:
        f.kit = sales::ArticleFilter::Kit::KitOnly;
        break;
    case 2:
        f.kit = sales::ArticleFilter::Kit::TyresOnly;
        break;
    default:
        f.kit = sales::ArticleFilter::Kit::All;
        break;
    }
    f.inStockOnly = cbGiacenzaPos->isChecked();
    return f;
}

void TfrmRicercaMagazzino::btnCercaClick()
{
    DBAdvGrid1->clearHeaderFilters();
    qryMagazzino->close();
    const sales::Query query = sales::warehouseSearchSql(currentFilter());
    qryMagazzino->setSql(query.sql);
    qryMagazzino->clearParams();
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        qryMagazzino->setParam(it.key(), it.value());
    qryMagazzino->open();
}

void TfrmRicercaMagazzino::btnResetClick()
{
    // "Codice:" and "Ricerca libera:" keep their text; the list keeps its rows.
    teUbiDa->clear();
    teUbiA->clear();
    for (LookupComboBox *box : {cbTipoGomme, cbMarca, cbLarghezza, cbAltezza, cbRaggio})
        box->clearChoice();
    cdsLookup = {};
    cbGiacenzaPos->setChecked(false);
    cbKitSoloGommeButtons->button(0)->setChecked(true);
    DBAdvGrid1->clearHeaderFilters();
}

void TfrmRicercaMagazzino::btnNuovoClick()
{
    // Checked here too: the button is only the visible half of the rule.
    if (!m_context.login().isAdmin)
        return;
    openArticleEditor(-1);
    // Whatever the outcome: the list is read again.
    db::RefreshDataSet(*qryMagazzino);
}

void TfrmRicercaMagazzino::gridMagazzinoDBTableView1DblClick()
{
    if (!m_context.login().isAdmin)
        return;
    if (!qryMagazzino->isActive() || qryMagazzino->recNo() < 0)
        return;
    const int articleId = qryMagazzino->fieldByName(u"ID_MAGAZZINO"_s).asInteger();
    if (articleId <= 0)
        return;
    if (openArticleEditor(articleId))
        db::RefreshDataSet(*qryMagazzino);
}

void TfrmRicercaMagazzino::btnEliminaClick()
{
    if (!qryMagazzino->isActive() || qryMagazzino->isEmpty() || qryMagazzino->recNo() < 0)
        return;
    if (rovenzia::Dialogs::question(u"Si vuole eliminare l'articolo selezionato?"_s, u"Rovenzia - Magazzino"_s,
                                    QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    spEliminaRigaMagazzino->setParam(u"IDMAGAZZINO"_s, qryMagazzino->fieldByName(u"ID_MAGAZZINO"_s).asInteger());
    spEliminaRigaMagazzino->execProc();
    db::RefreshDataSet(*qryMagazzino);
}

void TfrmRicercaMagazzino::cxButton1Click()
{
    accept();
}
