#pragma once

#include "core/StockQuery.h"
#include "database/widgets/DataSetReportSource.h"
#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class LookupComboBox;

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
class TfrmRicercaStock : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRicercaStock(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRicercaStock() override;

    // Opens the tyre-set editor modally on a set (-1: a new free stock set);
    // true when it closed with OK. Tests may replace it.
    using TyreSetEditor = std::function<bool(QWidget *owner, int idTreno)>;
    // Replaces the tyre-set editor (tests); an empty one restores it.
    void setTyreSetEditor(TyreSetEditor editor);

    // The filters as the boxes hold them now.
    stock::StockFilter CurrentFilter() const;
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
    // The filter buffer: the codes chosen in the four lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO;
    } cdsLookup;
    rovenzia::report::ReportEngine frxReportStock;
    std::unique_ptr<db::DataSetReportSource> frDtsStock;

    // ---- components (objectName = member name)
    QGroupBox *gbParametri = nullptr;
    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teRagioneSociale = nullptr;
    QLineEdit *teTarga = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QLineEdit *teUbiDa = nullptr;
    QLineEdit *teUbiA = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    QGroupBox *cbStockMontate = nullptr;
    QButtonGroup *cbStockMontateButtons = nullptr; // ids 0 "Tutte", 1 "A stock", 2 "Montate"
    QPushButton *btnCerca = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnReset = nullptr;
    db::DataSetGrid *AdvgridStock = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void lookupChosen();
    // The one place that opens the tyre-set editor.
    bool EditaTreno(int idTreno);

    QString m_baseSql; // every search starts again from it
    bool openTyreSetEditor(int idTreno);
    TyreSetEditor m_tyreSetEditor;
};
