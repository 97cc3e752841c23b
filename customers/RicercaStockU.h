#pragma once

#include "core/StockFilterBoxes.h"
#include "database/widgets/DataSetReportSource.h"
#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
}

// The stock list: every tyre set, mounted, stored, free and used, with its
// vehicle and customer; filters, the tyre-set editor for new and existing
// sets, delete through ELIMINA_GOMME, and the printed list.
class TfrmRicercaStock : public QDialog, public StockFilterBoxes
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRicercaStock(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRicercaStock() override;

    // Opens the tyre-set editor modally on a set (-1: a new free stock set);
    // true when it closed with OK. Tests may replace it.
    using TyreSetEditor = std::function<bool(QWidget *owner, int tyreSetId)>;
    // Replaces the tyre-set editor (tests); an empty one restores it.
    void setTyreSetEditor(TyreSetEditor editor);

    // The filters as the boxes hold them now.
    stock::StockFilter currentFilter() const;
    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoClick();
    void AdvgridStockDblClick();
    void btnEliminaClick();
    void btnStampaClick();
    void cxButton1Click();

    // ---- data
    db::DataSet *qryStock = nullptr;
    db::StoredProc *spEliminaGomme = nullptr;
    rovenzia::report::ReportEngine frxReportStock;
    std::unique_ptr<db::DataSetReportSource> frDtsStock;

    // ---- components (objectName = member name)
    QGroupBox *gbParametri = nullptr;
    // (and the filter boxes, StockFilterBoxes)
    QPushButton *btnCerca = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnReset = nullptr;
    db::DataSetGrid *AdvgridStock = nullptr;

private:
    void buildWindow();
    // The one place that opens the tyre-set editor.
    bool editTyreSet(int tyreSetId);

    QString m_baseSql; // every search starts again from it
    bool openTyreSetEditor(int tyreSetId);
    TyreSetEditor m_tyreSetEditor;
};
