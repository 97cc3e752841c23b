#pragma once

#include "sales/SalesQuery.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace rovenzia {
class AppContext;
}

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

private:
    struct Ui;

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

    void connectHandlers();
    void lookupChosen();

    std::unique_ptr<Ui> ui;
    // The codes chosen in the five lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_UTENTE;
    } cdsLookup;
};
