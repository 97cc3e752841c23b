/*
 * Builds the stock list window's widgets and data objects. A ListWindow frame supplies the list
 * dataset, which gets the base SQL, a key field and the ELIMINA_GOMME delete procedure; a report
 * source wraps that dataset for printing. The filter panel then gets the filter boxes, the
 * stock-mounted box and a grid of buttons, and the result grid gets its sixteen columns. The
 * destructor only unhooks the report from its data source.
 */
#include "customers/RicercaStockUi.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Locale.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::ListWindow;

TfrmRicercaStock::Ui::Ui(TfrmRicercaStock *window, rovenzia::AppContext &context)
{
    frame = new ListWindow(window, context.database(), u"frmRicercaStock"_s, u"Rovenzia - Gestione Stock"_s,
                           u"qryStock"_s);
    // The window is never shrunk below 1000 x 600.
    window->setMinimumSize(1000, 600);
    qryStock = frame->list();
    qryStock->setSql(stock::stockBaseSql());
    qryStock->setKeyFields({u"ID_TRENO_GOMMA"_s}); // a refresh comes back to the same set
    frame->setDeleteProcedure(u"ELIMINA_GOMME"_s, u"IDTRENO"_s, u"ID_TRENO_GOMMA"_s);
    // The report source reads the list dataset; the print handler hands it to the report under the
    // name "frDtsStock".
    frDtsStock = std::make_unique<db::DataSetReportSource>(qryStock);

    // gbParametri has to be set before buttonLayout runs, because every button is created with it
    // as parent.
    gbParametri = frame->filterPanel();
    // Three rows of filters, the buttons in two columns on the right.
    auto *grid = new QGridLayout;
    filters.buildFilterBoxes(context, gbParametri, grid);
    // The stock-mounted box sits on row 2, spanning columns 4 and 5, aligned to the left.
    grid->addWidget(filters.cbStockMontate, 2, 4, 1, 2, Qt::AlignLeft);
    // buttonLayout() runs here as an argument, so the buttons exist only from this point on.
    ListWindow::placeBesideFilters(gbParametri, grid, buttonLayout());
    // AdvgridStock is created here, and it must exist before the layout below adds it.
    buildGrid();

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(gbParametri);
    // The stretch factor of 1 gives the grid all the spare height; the filter panel keeps its own
    // height.
    layout->addWidget(AdvgridStock, 1);
}

TfrmRicercaStock::Ui::~Ui()
{
    // frDtsStock is declared after frxReportStock, so it is destroyed first. Detaching it here
    // keeps the report from holding a source that is already gone.
    frxReportStock.setDataSource(u"frDtsStock"_s, nullptr);
}

QLayout *TfrmRicercaStock::Ui::buttonLayout()
{
    btnCerca = ListWindow::searchButton(gbParametri);
    btnReset = ListWindow::resetButton(gbParametri);
    btnModifica = ListWindow::button(gbParametri, u"btnModifica"_s, u"Modifica"_s);
    btnNuovo = ListWindow::button(gbParametri, u"btnNuovo"_s, u"Nuovo treno"_s);
    btnElimina = ListWindow::button(gbParametri, u"btnElimina"_s, u"Elimina"_s);
    btnStampa = ListWindow::button(gbParametri, u"btnStampa"_s, u"Stampa"_s);
    cxButton1 = ListWindow::button(gbParametri, u"cxButton1"_s, u"Chiudi"_s);
    // Two columns, row by row; "Chiudi" alone on the right.
    auto *buttons = new QGridLayout;
    QPushButton *const order[] = {btnCerca, btnReset, btnModifica, btnNuovo, btnElimina, btnStampa};
    // Button i goes to row i / 2 and column i % 2. For example, i = 4 (Elimina) lands at row 2,
    // column 0, and i = 5 (Stampa) at row 2, column 1, which leaves row 3 free for Chiudi in
    // column 1.
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    buttons->addWidget(cxButton1, 3, 1);
    return buttons;
}

void TfrmRicercaStock::Ui::buildGrid()
{
    AdvgridStock = frame->grid(u"AdvgridStock"_s, false);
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
        // A null date shows as an empty cell; otherwise the time part of the datetime is dropped.
        return v.isNull() ? QString() : locale_it::formatDate(v.toDateTime().date());
    };
    model->addColumn(u"DATA_USATO"_s, u"Data usato"_s).format = dateOnly;
    model->addColumn(u"UBICAZIONE"_s, u"Ubicazione"_s);
    model->addColumn(u"UBICAZIONE_2"_s, u"Ubi. 2"_s);
    model->addColumn(u"DATA_SMALTIMENTO"_s, u"Data smalt."_s).format = dateOnly;
    // There are sixteen widths, one per column in the order the columns were added: Targa is 90
    // and Cliente is 200, through to Data smalt. at 85.
    AdvgridStock->setColumnWidths({90, 200, 110, 55, 55, 45, 110, 50, 40, 45, 60, 85, 85, 85, 85, 85});
    AdvgridStock->setSpareWidthColumn(1);
}
