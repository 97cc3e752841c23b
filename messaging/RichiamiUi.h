#pragma once

#include "core/StockFilterBoxes.h"
#include "messaging/RichiamiU.h"

#include <QHash>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class ListWindow;
}

// The recall search's widgets and dataset (objectName = member name).
struct TfrmRichiami::Ui
{
    // `ticked` says whether the set with this key is ticked; `tick` is
    // called when the user changes a row's "Sel." box.
    Ui(TfrmRichiami *window, rovenzia::AppContext &context, std::function<bool(int setId)> ticked,
       std::function<void(int row, bool checked)> tick);

    rovenzia::ListWindow *frame = nullptr; // qryStock
    db::DataSet *qryStock = nullptr;

    QGroupBox *gbParametri = nullptr;
    StockFilterBoxes filters;
    QGroupBox *cbSoloCellEmail = nullptr;
    QButtonGroup *cbSoloCellEmailButtons = nullptr; // ids 0 "Tutti", 1 "Solo Email", 2 "Solo cellulare"
    QLineEdit *teUsuraDa = nullptr;
    QLineEdit *teUsuraA = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnInviaSMS = nullptr;
    QPushButton *btnInvioEmail = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btExportExcel = nullptr;
    QLabel *lblSelTutti = nullptr;
    QLabel *lblSelNessuno = nullptr;
    db::DataSetGrid *AdvgridStock = nullptr;
    QGroupBox *gbDettagli = nullptr;

    QHash<QString, QLineEdit *> detailEdits; // field -> read-only box
    QRadioButton *detailKit = nullptr;
    QRadioButton *detailTyresOnly = nullptr;
    QCheckBox *detailStock = nullptr;
    QCheckBox *detailMounted = nullptr;

private:
    void buildFilterPanel(rovenzia::AppContext &context);
    QLayout *listButtons();
    void buildGrid(std::function<void(int row, bool checked)> tick);
    QLayout *tickLinks(QWidget *window);
    void buildDetailPanel(QWidget *window);
    void buildDetailStates();
};
