#pragma once

#include "core/StockQuery.h"

#include <QDialog>
#include <functional>
#include <memory>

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
    using TyreSetEditor = std::function<bool(QWidget *owner, int tyreSetId)>;
    // Replaces the tyre-set editor (tests); an empty one restores it.
    void setTyreSetEditor(TyreSetEditor editor);

    // The filters as the boxes hold them now.
    stock::StockFilter currentFilter() const;

private:
    struct Ui;

    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoClick();
    void AdvgridStockDblClick();
    void btnEliminaClick();
    void btnStampaClick();
    void cxButton1Click();

    void connectHandlers();

    std::unique_ptr<Ui> ui;
};
