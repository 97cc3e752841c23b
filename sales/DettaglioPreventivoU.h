#pragma once

#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace db {
class DataSet;
class DataSetReportSource;
class FieldBinder;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
}

namespace sales {
class QuoteLinesGrid;
}

// One price quote: the header with its number, date, owner, customer and
// vehicle, the lines drawn from warehouse articles with their totals and
// stock mark, saving, numbering and the printed quote.
class TfrmDettaglioPreventivo : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmDettaglioPreventivo(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmDettaglioPreventivo() override;

    // Opens the quote with this key, or starts a new one for -1.
    void ApriPreventivo(int id);
    // The key of the quote shown (-1 for a new quote not saved yet).
    int quoteId() const { return m_quoteId; }

    // ---- operations
    // Looks a customer up by code, else VAT number, else name; one match is
    // copied into the header, none or several open the chooser.
    void TrovaCliente(const QString &code, const QString &name, const QString &vatNumber);
    void ScegliCliente();
    void CaricaArticolo(int articleId);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;
    void FormCreate();
    void createDataSets();
    void bindFields();
    void connectHandlers();
    // ---- handlers
    void btnRefreshClick();
    void dsPreventivoStateChange();
    void btnLookupClienteClick();
    void btnNuovaRigaClick();
    void gridRighePrevDblClick();
    void btnEliminaRigaClick();
    void btnSalvaClick();
    void btnStampaClick();
    void btnAnnullaClick();
    void addComputedFields();
    void ImpostaCliente(db::DataSet &customer);
    void ImpostaArticolo(db::DataSet &article);
    void dtPreventivoCODICE_CLIENTEChange();
    void openLines();
    void rereadHeader();
    void checkQuoteStillSaved();
    int stockOf(int articleId) const;

    db::DataSet *dtPreventivo = nullptr;
    db::DataSet *dtRighePreventivo = nullptr;
    db::DataSet *qVeicoli = nullptr;
    db::DataSet *tbUtenti = nullptr;
    db::DataSet *qryCalc = nullptr;
    db::StoredProc *spNumeroPrev = nullptr;
    db::StoredProc *spAggiornaUltimoNumero = nullptr;
    rovenzia::report::ReportEngine frxReportPrev;
    std::unique_ptr<db::DataSetReportSource> frDtsPrev, frDtsRighePrev, frDtsConfig;
    std::unique_ptr<Ui> ui;
    db::FieldBinder *m_binder = nullptr;
    int m_quoteId = -1;
    QHash<int, int> m_stock;              // article key -> stock when the window opened
    QHash<QString, QString> m_brandNames; // for the printed lines
    QHash<QString, QString> m_tyreTypeNames;
    QHash<QString, QString> m_userNames;
};
