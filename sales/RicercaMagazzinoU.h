#pragma once

#include "sales/SalesQuery.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace rovenzia {
class AppContext;
}

// The warehouse: the articles for sale with their stock and list price;
// filters, the article editor for new and existing articles (administrators
// only), delete through ELIMINA_ARTICOLO_MAGAZZINO.
class TfrmRicercaMagazzino : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRicercaMagazzino(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRicercaMagazzino() override;

    // Opens the article editor modally on an article (-1: a new one); true
    // when the list must be read again: the editor closed with OK, or the
    // article was gone. Tests may replace it; an empty one restores it.
    using ArticleEditor = std::function<bool(QWidget *owner, int articleId)>;
    void setArticleEditor(ArticleEditor editor);

    // The filters as the boxes hold them now.
    sales::ArticleFilter currentFilter() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;

    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoClick();
    void gridMagazzinoDBTableView1DblClick();
    void btnEliminaClick();
    void cxButton1Click();

    void connectHandlers();
    void lookupChosen();

    std::unique_ptr<Ui> ui;
    // The filter buffer: the codes chosen in the five lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_MARCA;
    } cdsLookup;
};
