#include "customers/RicercaStockU.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "core/cvUtils.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/RicercaStockUi.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Application.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmRicercaStock::TfrmRicercaStock(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>(this, context))
{
    ui->frame->installSearchKeys([this] { btnResetClick(); }, ui->btnCerca, ui->AdvgridStock);
    ui->frame->setEditor([this](QWidget *owner, int tyreSetId) {
        // -1 opens a new free stock set.
        TfrmDettaglioTrenoGomme editor(m_context, owner);
        if (tyreSetId < 0)
            editor.ImpostaModoStock(true);
        editor.CaricaTreno(tyreSetId);
        return int(editor.exec() == QDialog::Accepted);
    });
    connectHandlers();
    FormCreate();
    ui->frame->showMaximised();
}

TfrmRicercaStock::~TfrmRicercaStock() = default;

void TfrmRicercaStock::setTyreSetEditor(TyreSetEditor editor)
{
    ui->frame->replaceEditor(std::move(editor));
}

void TfrmRicercaStock::connectHandlers()
{
    // Nothing leaves a slot: an error unwinding through Qt's signal code
    // would skip its clean-up.
    connectGuarded(ui->btnCerca, this, &TfrmRicercaStock::btnCercaClick);
    connectGuarded(ui->btnReset, this, &TfrmRicercaStock::btnResetClick);
    connectGuarded(ui->btnNuovo, this, &TfrmRicercaStock::btnNuovoClick);
    connectGuarded(ui->btnModifica, this, &TfrmRicercaStock::AdvgridStockDblClick);
    connect(ui->AdvgridStock, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { AdvgridStockDblClick(); }); });
    connectGuarded(ui->btnElimina, this, &TfrmRicercaStock::btnEliminaClick);
    connectGuarded(ui->btnStampa, this, &TfrmRicercaStock::btnStampaClick);
    connectGuarded(ui->cxButton1, this, &TfrmRicercaStock::cxButton1Click);
}

void TfrmRicercaStock::FormCreate()
{
    ui->filters.cdsLookup = {};
    ui->frame->search(stock::stockBaseSql(), {});
}

stock::StockFilter TfrmRicercaStock::currentFilter() const
{
    return ui->filters.filterFromBoxes();
}

void TfrmRicercaStock::btnCercaClick()
{
    // A filter that cannot be searched is refused before the list is closed.
    const stock::StockSql query = stock::stockSearchSql(currentFilter());
    ui->frame->search(query.sql, query.params);
}

void TfrmRicercaStock::btnResetClick()
{
    ui->filters.resetFilterBoxes();
}

void TfrmRicercaStock::btnNuovoClick()
{
    ui->frame->openEditor(-1);
    // Whatever the editor's outcome: a set may have been saved before it closed.
    ui->frame->refresh();
}

void TfrmRicercaStock::AdvgridStockDblClick()
{
    const int tyreSetId = ui->frame->currentKey(u"ID_TRENO_GOMMA"_s);
    if (tyreSetId <= 0)
        return;
    if (ui->frame->openEditor(tyreSetId) != 0)
        ui->frame->refresh();
}

void TfrmRicercaStock::btnEliminaClick()
{
    ui->frame->deleteCurrent(u"Si vuole eliminare il treno gomme selezionato (inclusi eventuali movimenti)?"_s,
                             u"Rovenzia"_s);
}

void TfrmRicercaStock::btnStampaClick()
{
    // Read afresh at every print; a missing or damaged file is reported as
    // the label sheet's is. The preview prepares the report anew, reading the
    // list as it stands.
    ui->frxReportStock.loadRequiredFile(TemplatesFolder() + u"report.fr3"_s);
    ui->frxReportStock.setDataSource(u"frDtsStock"_s, ui->frDtsStock.get());
    ui->frxReportStock.showPreview(this);
}

void TfrmRicercaStock::cxButton1Click()
{
    accept();
}

#include "moc_RicercaStockU.cpp"
