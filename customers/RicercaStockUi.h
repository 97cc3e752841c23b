/*
 * Holds the stock list window's widgets and data objects. The raw pointers are null until the Ui
 * constructor fills them and are owned by their Qt parents. The report engine and the report
 * source are owned here, and their declaration order fixes their teardown.
 */
#pragma once

#include "core/StockFilterBoxes.h"
#include "customers/RicercaStockU.h"
#include "database/widgets/DataSetReportSource.h"
#include "platform/report/ReportEngine.h"

#include <memory>

class QGroupBox;
class QLayout;
class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class ListWindow;
}

// The stock list's widgets, datasets and report (objectName = member name).
struct TfrmRicercaStock::Ui
{
    Ui(TfrmRicercaStock *window, rovenzia::AppContext &context);
    ~Ui();

    rovenzia::ListWindow *frame = nullptr; // qryStock and ELIMINA_GOMME
    db::DataSet *qryStock = nullptr;
    rovenzia::report::ReportEngine frxReportStock;
    // Declared after frxReportStock, so it is destroyed first; the destructor detaches it from the
    // report beforehand.
    std::unique_ptr<db::DataSetReportSource> frDtsStock;

    QGroupBox *gbParametri = nullptr;
    StockFilterBoxes filters;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnReset = nullptr;
    db::DataSetGrid *AdvgridStock = nullptr;

private:
    // Creates the buttons, so it must run only after gbParametri is set.
    QLayout *buttonLayout();
    void buildGrid();
};
