/*
 * Warehouse search window: a frame held by the Ui runs the article query, opens the article editor
 * and deletes rows, while this class turns its filter widgets into a sales::ArticleFilter. Lookup
 * boxes copy their chosen keys into cdsLookup whenever one changes; currentFilter combines those
 * keys with the text fields, kit radio group and stock check box, and Cerca builds the SQL from
 * it. New and edit are for admin logins only, enforced by disabled buttons and again inside the
 * handlers.
 */
#include "sales/RicercaMagazzinoU.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/RicercaMagazzinoUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmRicercaMagazzino::TfrmRicercaMagazzino(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>(this, context))
{
    ui->frame->installSearchKeys([this] { btnResetClick(); });
    // The editor callback tells the frame whether to read the list again.
    ui->frame->setEditor([this](QWidget *owner, int articleId) {
        TfrmDettaglioArticoloMagazzino editor(m_context, owner);
        editor.ApriArticolo(articleId);
        const bool ok = editor.exec() == QDialog::Accepted;
        // Accepted gives 1; cancelled on an existing article gives 0; cancelled on an article not
        // found gives 1.
        return int(ok || !editor.articleFound());
    });
    connectHandlers();
    FormCreate();
    ui->frame->showMaximised();
}

TfrmRicercaMagazzino::~TfrmRicercaMagazzino() = default;

void TfrmRicercaMagazzino::setArticleEditor(ArticleEditor editor)
{
    // Replaces the callback set in the constructor; later openEditor calls use the new one.
    ui->frame->replaceEditor(std::move(editor));
}

void TfrmRicercaMagazzino::connectHandlers()
{
    // Any change in one of the five boxes rereads all five keys, so cdsLookup follows the boxes.
    for (LookupComboBox *box : {ui->cbTipoGomme, ui->cbMarca, ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio})
        connect(box, &QComboBox::currentIndexChanged, this,
                rovenzia::guardedSlot(this, &TfrmRicercaMagazzino::lookupChosen));
    connectGuarded(ui->btnCerca, this, &TfrmRicercaMagazzino::btnCercaClick);
    connectGuarded(ui->btnReset, this, &TfrmRicercaMagazzino::btnResetClick);
    connectGuarded(ui->btnNuovo, this, &TfrmRicercaMagazzino::btnNuovoClick);
    connectGuarded(ui->btnModifica, this, &TfrmRicercaMagazzino::gridMagazzinoDBTableView1DblClick);
    connect(ui->DBAdvGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { gridMagazzinoDBTableView1DblClick(); }); });
    connectGuarded(ui->btnElimina, this, &TfrmRicercaMagazzino::btnEliminaClick);
    connectGuarded(ui->cxButton1, this, &TfrmRicercaMagazzino::cxButton1Click);
}

void TfrmRicercaMagazzino::FormCreate()
{
    // No lookup keys at start; the first search uses the base SQL without parameters.
    cdsLookup = {};
    ui->frame->search(sales::warehouseBaseSql(), {});
    // Non-admins see New and Edit disabled; the handlers check the login again.
    const bool admin = m_context.login().isAdmin;
    ui->btnNuovo->setEnabled(admin);
    ui->btnModifica->setEnabled(admin);
}

void TfrmRicercaMagazzino::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, each time the window is shown.
    ui->teCodArticolo->setFocus();
}

void TfrmRicercaMagazzino::lookupChosen()
{
    cdsLookup.COD_TIPO_GOMME = ui->cbTipoGomme->key();
    cdsLookup.COD_LARGHEZZA = ui->cbLarghezza->key();
    cdsLookup.COD_ALTEZZA = ui->cbAltezza->key();
    cdsLookup.COD_RAGGIO = ui->cbRaggio->key();
    cdsLookup.COD_MARCA = ui->cbMarca->key();
}

sales::ArticleFilter TfrmRicercaMagazzino::currentFilter() const
{
    sales::ArticleFilter f;
    f.articleCode = ui->teCodArticolo->text();
    f.freeSearch = ui->teRicercaLibera->text();
    // A lookup filter compares the chosen code, not the text the box shows.
    f.brandCode = cdsLookup.COD_MARCA;
    f.tyreTypeCode = cdsLookup.COD_TIPO_GOMME;
    f.locationFrom = ui->teUbiDa->text();
    f.locationTo = ui->teUbiA->text();
    f.widthCode = cdsLookup.COD_LARGHEZZA;
    f.aspectRatioCode = cdsLookup.COD_ALTEZZA;
    f.rimCode = cdsLookup.COD_RAGGIO;
    static const sales::ArticleFilter::Kit kits[] = {sales::ArticleFilter::Kit::All, sales::ArticleFilter::Kit::KitOnly,
                                                     sales::ArticleFilter::Kit::TyresOnly};
    // checkedId is -1 when no button is checked; clamping turns that into 0, Kit::All. Ids 1 and 2
    // pick KitOnly and TyresOnly, so the group's ids must be 0 to 2.
    f.kit = kits[std::max(0, ui->cbKitSoloGommeButtons->checkedId())];
    f.inStockOnly = ui->cbGiacenzaPos->isChecked();
    return f;
}

void TfrmRicercaMagazzino::btnCercaClick()
{
    // Header filters left from the previous result are dropped and the query closed before the
    // frame runs the new SQL with its parameters.
    ui->DBAdvGrid1->clearHeaderFilters();
    ui->qryMagazzino->close();
    const sales::Query query = sales::warehouseSearchSql(currentFilter());
    ui->frame->search(query.sql, query.params);
}

void TfrmRicercaMagazzino::btnResetClick()
{
    // "Codice:" and "Ricerca libera:" keep their text; the list keeps its rows.
    ui->teUbiDa->clear();
    ui->teUbiA->clear();
    for (LookupComboBox *box : {ui->cbTipoGomme, ui->cbMarca, ui->cbLarghezza, ui->cbAltezza, ui->cbRaggio})
        box->clearChoice();
    cdsLookup = {};
    ui->cbGiacenzaPos->setChecked(false);
    // Id 0 stands for Kit::All in currentFilter's table.
    ui->cbKitSoloGommeButtons->button(0)->setChecked(true);
    ui->DBAdvGrid1->clearHeaderFilters();
}

void TfrmRicercaMagazzino::btnNuovoClick()
{
    // Checked here too: the button is only the visible half of the rule.
    if (!m_context.login().isAdmin)
        return;
    // Key -1 opens the editor on a new article.
    ui->frame->openEditor(-1);
    // Whatever the outcome: the list is read again.
    ui->frame->refresh();
}

void TfrmRicercaMagazzino::gridMagazzinoDBTableView1DblClick()
{
    if (!m_context.login().isAdmin)
        return;
    const int articleId = ui->frame->currentKey(u"ID_MAGAZZINO"_s);
    // No current row or no valid key: nothing to edit.
    if (articleId <= 0)
        return;
    // Refreshes only when the editor callback returned nonzero (accepted, or article not found).
    if (ui->frame->openEditor(articleId) != 0)
        ui->frame->refresh();
}

void TfrmRicercaMagazzino::btnEliminaClick()
{
    // The frame asks with this text and title before deleting the current row.
    ui->frame->deleteCurrent(u"Si vuole eliminare l'articolo selezionato?"_s, u"Rovenzia - Magazzino"_s);
}

void TfrmRicercaMagazzino::cxButton1Click()
{
    // Closes the window with Accepted.
    accept();
}

#include "moc_RicercaMagazzinoU.cpp"
