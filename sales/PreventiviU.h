#pragma once

#include "sales/SalesQuery.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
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
class DatePicker;
} // namespace rovenzia

// The quote list: quote headers newest first, filtered by the search panel;
// a user who is not an administrator sees only their own quotes. New quotes,
// opening and deleting through the quote editor and ELIMINA_PREVENTIVO.
class TfrmPreventivi : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmPreventivi(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmPreventivi() override;

    // Shows the quote editor modally on a quote (-1: a new one) and gives
    // the key of the quote it showed when it closed (-1: none was saved).
    // Tests may replace it; an empty one restores it.
    using QuoteEditor = std::function<int(QWidget *owner, int quoteId)>;
    void setQuoteEditor(QuoteEditor editor);

    // The filters as the panel holds them now.
    sales::QuoteFilter currentFilter() const;

    // ---- operations
    void CostruisciRicerca();
    void ImpostaDate();
    void ApriSelezionato();

    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoClick();
    void btnEliminaClick();
    void btnChiudiClick();

    // ---- data
    db::DataSet *qryPreventivi = nullptr;
    db::DataSet *tbUtenti = nullptr; // code and name of the users for the user box
    db::StoredProc *spEliminaPreventivo = nullptr;
    // The codes chosen in the five lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_UTENTE;
    } cdsLookup;

    // ---- components (objectName = member name)
    QGroupBox *gbParametri = nullptr;
    QLineEdit *teNumPrev = nullptr;
    QLineEdit *teCodiceCliente = nullptr;
    QLineEdit *teRagioneSociale = nullptr;
    QLabel *lblUtente = nullptr;
    LookupComboBox *cbUtente = nullptr;
    rovenzia::DatePicker *teDataDa = nullptr;
    rovenzia::DatePicker *teDataA = nullptr;
    QLineEdit *teTarga = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QLineEdit *teCodArticolo = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnApri = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *btnChiudi = nullptr;
    db::DataSetGrid *gridClienti = nullptr;

protected:
private:
    void buildWindow();
    void lookupChosen();
    int openQuoteEditor(int quoteId);
    // Reads the list again and goes back to the quote with this key, or to
    // the same position when it is no longer listed.
    void refreshOn(int quoteId);

    QuoteEditor m_quoteEditor;
};
