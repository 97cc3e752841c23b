#pragma once

#include "sales/SalesQuery.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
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

    // ---- handlers
    void FormCreate();
    void btnCercaClick();
    void btnResetClick();
    void btnNuovoClick();
    void gridMagazzinoDBTableView1DblClick();
    void btnEliminaClick();
    void cxButton1Click();

    // ---- data
    db::DataSet *qryMagazzino = nullptr;
    db::StoredProc *spEliminaRigaMagazzino = nullptr;
    // The filter buffer: the codes chosen in the five lookup boxes.
    struct LookupBuffer
    {
        QString COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_MARCA;
    } cdsLookup;

    // ---- components (objectName = member name)
    QGroupBox *gbParametri = nullptr;
    QLineEdit *teCodArticolo = nullptr;
    QLineEdit *teRicercaLibera = nullptr;
    LookupComboBox *cbTipoGomme = nullptr;
    QGroupBox *cbKitSoloGomme = nullptr;
    QButtonGroup *cbKitSoloGommeButtons = nullptr; // ids 0 "Tutto", 1 "Kit", 2 "Solo gomme"
    QCheckBox *cbGiacenzaPos = nullptr;
    LookupComboBox *cbMarca = nullptr;
    LookupComboBox *cbLarghezza = nullptr;
    LookupComboBox *cbAltezza = nullptr;
    LookupComboBox *cbRaggio = nullptr;
    QLineEdit *teUbiDa = nullptr;
    QLineEdit *teUbiA = nullptr;
    QPushButton *btnCerca = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnNuovo = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnElimina = nullptr;
    QPushButton *cxButton1 = nullptr;
    db::DataSetGrid *DBAdvGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void lookupChosen();
    bool openArticleEditor(int articleId);

    ArticleEditor m_articleEditor;
};
