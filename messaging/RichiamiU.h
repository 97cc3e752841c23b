#pragma once

#include "core/StockQuery.h"
#include "messaging/MessagingQuery.h"

#include <QDialog>
#include <QSet>
#include <memory>

class SendDialog;

namespace rovenzia {
class AppContext;
}

// The recall search: tyre sets with their customer's mobile number and
// e-mail address, filtered on the shared stock query; ticked customers go
// to the SMS or e-mail dialog, the list to a spreadsheet file. Nothing here
// writes to the database.
class TfrmRichiami : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRichiami(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRichiami() override;

    // The filters as the boxes hold them now; false (after its message) when
    // a tread-depth bound is not a number of at least 0.
    bool currentFilter(messaging::RecallFilter &filter);
    // Writes the whole list to an .xls file: sheet "Richiami", the headers in
    // row 1, one row per set below. Throws rovenzia::Error.
    void exportList(const QString &fileName);
    // The keys of the ticked sets.
    const QSet<int> &tickedSets() const { return m_ticked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;

    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnInviaSMSClick();
    void btnInvioEmailClick();
    void lblSelTuttiClick();
    void lblSelNessunoClick();
    void AdvgridStockDblClick();
    void btExportExcelClick();
    void btnCloseClick();

    void connectHandlers();
    void tickRow(int row, bool checked);
    void showDetail();
    // Runs the query with this text and these values; every tick goes.
    void openList(const stock::StockSql &query);
    void ImpostaSelezione(int value);
    // Lists the ticked sets' customers in the dialog, one line per
    // recipient, and shows it; says so when no ticked set has a contact, and
    // warns first when some have none.
    void handOff(SendDialog &dialog, const QString &contactField, const QString &noneText,
                 const QString &someMissingText);

    std::unique_ptr<Ui> ui;
    stock::StockSql m_query; // the list's text and values, for reopening it
    QSet<int> m_ticked;
};
