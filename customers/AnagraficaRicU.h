#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QKeyEvent;
class QModelIndex;

namespace rovenzia {
class AppContext;
}

// Customer search: filters, the list ordered by a clicked header, and from
// the list new / edit / delete and the customer's vehicles. Also the modal
// chooser behind SelezionaCliente.
class TfrmAnagraficaRic : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmAnagraficaRic(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmAnagraficaRic() override;

    // Builds the SQL from the filters and reopens the list on its first row.
    void EseguiRicerca();
    // Opens the current customer in the detail window.
    void ModificaCliente();
    // Shows "Seleziona cliente" and makes a double click choose.
    void setChoosingMode();
    // In selection mode: a customer was chosen.
    bool customerChosen() const { return m_chosen; }
    // The order line of the search ("ORDER BY ...").
    QString orderBy() const { return m_orderBy; }

    // Grid columns by position.
    static constexpr int ColCompanyName = 1;
    static constexpr int ColVehicles = 9;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;
    friend bool SelezionaCliente(rovenzia::AppContext &context, QString &code, QString &companyName);

    // ---- handlers
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoCliClick();
    void btnModificaClick();
    void btnEliminaClick();
    void cxButton1Click();
    void bbSelezionaClick();
    void gridClientiDblClick(const QModelIndex &index);
    void gridClientiSearchDblClick(const QModelIndex &index);
    void gridClientiCanSort(int column);
    void gridClientiClickCell(const QModelIndex &index);

    void connectHandlers();
    void FormCreate();
    void fillTyreTypes();
    void deleteCustomer(const QString &code);
    void openVehicles(const QString &code);
    void showSortIndicator();
    bool codeKeyRefused(const QKeyEvent &key) const;

    std::unique_ptr<Ui> ui;
    QString m_orderBy;
    int m_sortColumn = ColCompanyName;
    bool m_sortAscending = true;
    bool m_selectionMode = false;
    bool m_chosen = false;
};

// Shows the customer search as a chooser. True when a customer was chosen
// ("Seleziona cliente" or a double click); then `codice` and
// `companyName` hold its code and company name, otherwise both are empty.
bool SelezionaCliente(rovenzia::AppContext &context, QString &code, QString &companyName);
