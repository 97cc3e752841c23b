#include "customers/RicercaStockU.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/TabOrder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::named;

void TfrmRicercaStock::setTyreSetEditor(TyreSetEditor editor)
{
    m_tyreSetEditor = std::move(editor);
}

bool TfrmRicercaStock::openTyreSetEditor(int tyreSetId)
{
    if (m_tyreSetEditor)
        return m_tyreSetEditor(this, tyreSetId);
    // -1 opens a new free stock set.
    TfrmDettaglioTrenoGomme editor(m_context, this);
    if (tyreSetId < 0)
        editor.ImpostaModoStock(true);
    editor.CaricaTreno(tyreSetId);
    return editor.exec() == QDialog::Accepted;
}

bool TfrmRicercaStock::editTyreSet(int tyreSetId)
{
    return openTyreSetEditor(tyreSetId);
}

TfrmRicercaStock::TfrmRicercaStock(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmRicercaStock"_s);
    setWindowTitle(u"Rovenzia - Gestione Stock"_s);
    setMinimumSize(1000, 600);

    qryStock = new db::DataSet(m_context.database(), this);
    qryStock->setObjectName(u"qryStock"_s);
    qryStock->setSql(stock::stockBaseSql());
    qryStock->setReadOnly(true);
    qryStock->setKeyFields({u"ID_TRENO_GOMMA"_s}); // a refresh comes back to the same set
    spEliminaGomme = new db::StoredProc(m_context.database(), u"ELIMINA_GOMME"_s);
    frDtsStock = std::make_unique<db::DataSetReportSource>(qryStock);

    buildWindow();
    FormCreate();

    rovenzia::centreOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmRicercaStock::~TfrmRicercaStock()
{
    frxReportStock.setDataSource(u"frDtsStock"_s, nullptr);
    delete spEliminaGomme;
}

void TfrmRicercaStock::buildWindow()
{
    gbParametri = named(new QGroupBox(u"Parametri di ricerca"_s, this), u"gbParametri"_s);
    auto *filters = new QGridLayout;

    // Three rows of filters, the buttons in two columns on the right.
    buildFilterBoxes(m_context, gbParametri, filters);
    filters->addWidget(cbStockMontate, 2, 4, 1, 2, Qt::AlignLeft);

    btnCerca = named(new QPushButton(u"Ricerca"_s, gbParametri), u"btnCerca"_s);
    btnReset = named(new QPushButton(u"Reset"_s, gbParametri), u"btnReset"_s);
    btnModifica = named(new QPushButton(u"Modifica"_s, gbParametri), u"btnModifica"_s);
    btnNuovo = named(new QPushButton(u"Nuovo treno"_s, gbParametri), u"btnNuovo"_s);
    btnElimina = named(new QPushButton(u"Elimina"_s, gbParametri), u"btnElimina"_s);
    btnStampa = named(new QPushButton(u"Stampa"_s, gbParametri), u"btnStampa"_s);
    cxButton1 = named(new QPushButton(u"Chiudi"_s, gbParametri), u"cxButton1"_s);
    for (QPushButton *b : {btnReset, btnModifica, btnNuovo, btnElimina, btnStampa, cxButton1})
        b->setAutoDefault(false);
    btnCerca->setDefault(true); // Enter searches
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnCerca, 0, 0);
    buttons->addWidget(btnReset, 0, 1);
    buttons->addWidget(btnModifica, 1, 0);
    buttons->addWidget(btnNuovo, 1, 1);
    buttons->addWidget(btnElimina, 2, 0);
    buttons->addWidget(btnStampa, 2, 1);
    buttons->addWidget(cxButton1, 3, 1);

    auto *top = new QHBoxLayout(gbParametri);
    top->addLayout(filters, 1);
    top->addSpacing(24);
    top->addLayout(buttons);

    AdvgridStock = named(new db::DataSetGrid(qryStock, this), u"AdvgridStock"_s);
    db::DataSetModel *model = AdvgridStock->dataModel();
    model->addColumn(u"TARGA"_s, u"Targa"_s);
    model->addColumn(u"CLIENTE"_s, u"Cliente"_s);
    model->addColumn(u"MARCA"_s, u"Marca"_s);
    model->addColumn(u"COD_LARGHEZZA"_s, u"Largh."_s);
    model->addColumn(u"COD_ALTEZZA"_s, u"Spalla"_s);
    model->addColumn(u"COD_RAGGIO"_s, u"R"_s);
    model->addColumn(u"CATEGORIA"_s, u"Categoria"_s);
    model->addColumn(u"COD_TIPO_GOMME"_s, u"Tipo"_s);
    model->addCheckColumn(u"FLG_COMPLETE"_s, u"Kit"_s);
    model->addCheckColumn(u"FLG_STOCK"_s, u"Stock"_s);
    model->addCheckColumn(u"FLG_MONTATE"_s, u"Montate"_s);
    model->addColumn(u"NUOVO_USATO"_s, u"Nuove/Usate"_s).alignment = Qt::AlignCenter;
    // The two dates show the day only.
    const auto dateOnly = [](const QVariant &v) {
        return v.isNull() ? QString() : locale_it::formatDate(v.toDateTime().date());
    };
    model->addColumn(u"DATA_USATO"_s, u"Data usato"_s).format = dateOnly;
    model->addColumn(u"UBICAZIONE"_s, u"Ubicazione"_s);
    model->addColumn(u"UBICAZIONE_2"_s, u"Ubi. 2"_s);
    model->addColumn(u"DATA_SMALTIMENTO"_s, u"Data smalt."_s).format = dateOnly;
    AdvgridStock->setColumnWidths({90, 200, 110, 55, 55, 45, 110, 50, 40, 45, 60, 85, 85, 85, 85, 85});
    AdvgridStock->setSpareWidthColumn(1);
    installSearchKeys(this, btnCerca, AdvgridStock, [this] { btnResetClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbParametri);
    layout->addWidget(AdvgridStock, 1);

    // Nothing leaves a slot: an error unwinding through Qt's signal code
    // would skip its clean-up.
    rovenzia::connectGuarded(btnCerca, this, &TfrmRicercaStock::btnCercaClick);
    rovenzia::connectGuarded(btnReset, this, &TfrmRicercaStock::btnResetClick);
    rovenzia::connectGuarded(btnNuovo, this, &TfrmRicercaStock::btnNuovoClick);
    rovenzia::connectGuarded(btnModifica, this, &TfrmRicercaStock::AdvgridStockDblClick);
    connect(AdvgridStock, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { AdvgridStockDblClick(); }); });
    rovenzia::connectGuarded(btnElimina, this, &TfrmRicercaStock::btnEliminaClick);
    rovenzia::connectGuarded(btnStampa, this, &TfrmRicercaStock::btnStampaClick);
    rovenzia::connectGuarded(cxButton1, this, &TfrmRicercaStock::cxButton1Click);
}

void TfrmRicercaStock::FormCreate()
{
    cdsLookup = {};
    m_baseSql = stock::stockBaseSql();
    qryStock->setSql(m_baseSql);
    qryStock->clearParams();
    qryStock->open();
}

stock::StockFilter TfrmRicercaStock::currentFilter() const
{
    return filterFromBoxes();
}

void TfrmRicercaStock::btnCercaClick()
{
    // A filter that cannot be searched is refused before the list is closed.
    const stock::StockSql query = stock::stockSearchSql(currentFilter());
    qryStock->close();
    qryStock->setSql(query.sql);
    qryStock->clearParams();
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        qryStock->setParam(it.key(), it.value());
    qryStock->open();
}

void TfrmRicercaStock::btnResetClick()
{
    resetFilterBoxes();
}

void TfrmRicercaStock::btnNuovoClick()
{
    editTyreSet(-1);
    // Whatever the editor's outcome: a set may have been saved before it closed.
    RefreshDataSet(*qryStock);
}

void TfrmRicercaStock::AdvgridStockDblClick()
{
    if (!qryStock->isActive() || qryStock->recNo() < 0)
        return;
    const int tyreSetId = qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    if (tyreSetId <= 0)
        return;
    if (editTyreSet(tyreSetId))
        RefreshDataSet(*qryStock);
}

void TfrmRicercaStock::btnEliminaClick()
{
    if (!qryStock->isActive() || qryStock->isEmpty() || qryStock->recNo() < 0)
        return;
    if (rovenzia::Dialogs::question(u"Si vuole eliminare il treno gomme selezionato (inclusi eventuali movimenti)?"_s,
                                    u"Rovenzia"_s, QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    spEliminaGomme->setParam(u"IDTRENO"_s, qryStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger());
    spEliminaGomme->execProc();
    RefreshDataSet(*qryStock);
}

void TfrmRicercaStock::btnStampaClick()
{
    // Read afresh at every print; a missing or damaged file is reported as
    // the label sheet's is. The preview prepares the report anew, reading the
    // list as it stands.
    frxReportStock.loadRequiredFile(TemplatesFolder() + u"report.fr3"_s);
    frxReportStock.setDataSource(u"frDtsStock"_s, frDtsStock.get());
    frxReportStock.showPreview(this);
}

void TfrmRicercaStock::cxButton1Click()
{
    accept();
}
