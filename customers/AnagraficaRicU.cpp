/*
 * The customer search window turns the filter edits and the tyre-type box into a CustomerFilter,
 * builds the SQL with customerSearchSql and the current m_orderBy, and runs it through the
 * ListWindow frame. A header click changes m_orderBy and runs the search again; the grid never
 * sorts its own rows. New and Modifica open TfrmAnagraficaDett modally and run the search again
 * when it is accepted. Delete runs the customerDeleteSql statements in one unit of work. In
 * choosing mode, a double click or Seleziona accepts the window, and SelezionaCliente reads the
 * current row through its friend access to ui.
 */
#include "customers/AnagraficaRicU.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "customers/AnagraficaDettU.h"
#include "customers/AnagraficaRicUi.h"
#include "customers/CustomerQuery.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmAnagraficaRic::TfrmAnagraficaRic(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>(this, context))
{
    // The frame's search keys trigger a click on btnReset, so the same guarded handler runs as for
    // the button itself.
    ui->frame->installSearchKeys([this] { ui->btnReset->click(); });
    connectHandlers();
    FormCreate();
}

TfrmAnagraficaRic::~TfrmAnagraficaRic() = default;

void TfrmAnagraficaRic::connectHandlers()
{
    // The list is ordered by the database, not by the grid.
    ui->gridClienti->setHeaderClickHandler(
        [this](int section) { rovenzia::runGuarded([&] { gridClientiCanSort(section); }); });
    ui->gridClienti->horizontalHeader()->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
    // Mouse moves over the grid's viewport reach eventFilter, which changes the cursor over the
    // Veicoli column.
    ui->gridClienti->viewport()->installEventFilter(this);
    connect(ui->gridClienti, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        rovenzia::RovenziaApplication::guarded([&] {
            gridClientiClickCell(index);
            return true;
        });
    });
    connect(ui->gridClienti, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        rovenzia::RovenziaApplication::guarded([&] {
            // What a double click does depends on the mode: it chooses a customer in choosing mode
            // and edits one otherwise.
            if (m_selectionMode)
                gridClientiSearchDblClick(index);
            else
                gridClientiDblClick(index);
            return true;
        });
    });
    connectGuarded(ui->btnCerca, this, &TfrmAnagraficaRic::btnCercaClick);
    connectGuarded(ui->btnReset, this, &TfrmAnagraficaRic::btnResetClick);
    connectGuarded(ui->btnNuovoCli, this, &TfrmAnagraficaRic::btnNuovoCliClick);
    connectGuarded(ui->btnModifica, this, &TfrmAnagraficaRic::btnModificaClick);
    connectGuarded(ui->btnElimina, this, &TfrmAnagraficaRic::btnEliminaClick);
    connectGuarded(ui->cxButton1, this, &TfrmAnagraficaRic::cxButton1Click);
    connectGuarded(ui->bbSeleziona, this, &TfrmAnagraficaRic::bbSelezionaClick);
}

void TfrmAnagraficaRic::FormCreate()
{
    // The tyre types must be open before fillTyreTypes fetches their rows.
    ui->tbTipiGomme->open();
    fillTyreTypes();
    // The first search is ordered by customer code; later header clicks replace this order.
    m_orderBy = customers::customerOrderBy(u"CODICE_CLIENTE"_s);
    // The search runs during construction, so the list is already filled when the window appears.
    EseguiRicerca();
}

void TfrmAnagraficaRic::fillTyreTypes()
{
    // The drop-down lists code and description; the box shows and keeps the code.
    QComboBox *box = ui->cbTipoGomme;
    db::DataSet *types = ui->tbTipiGomme;
    // Row 0 is blank and has no UserRole data, so currentData() on it gives an empty string, which
    // means no tyre-type filter.
    auto *model = new QStandardItemModel(0, 2, box);
    model->setHorizontalHeaderLabels({u"Codice"_s, u"Descrizione"_s});
    model->appendRow({new QStandardItem(), new QStandardItem()});
    types->fetchAll();
    for (int r = 0; r < types->recordCount(); ++r) {
        const QString code = types->valueAt(r, u"COD_TIPO_GOMME"_s).toString();
        auto *codeItem = new QStandardItem(code);
        // The code is also stored under UserRole, the role currentData() reads by default, so
        // EseguiRicerca gets the code and not the shown text.
        codeItem->setData(code, Qt::UserRole);
        model->appendRow({codeItem, new QStandardItem(types->valueAt(r, u"DESCRIZIONE"_s).toString())});
    }
    auto *view = new QTableView(box);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(260);
    box->setModel(model);
    box->setView(view);
    // The closed box shows column 0, the code.
    box->setModelColumn(0);
    // The blank row is selected, so the search starts with no tyre-type filter.
    box->setCurrentIndex(0);
}

void TfrmAnagraficaRic::EseguiRicerca()
{
    customers::CustomerFilter filter;
    filter.code = ui->teCodiceCliente->text();
    filter.companyName = ui->teRagioneSociale->text();
    filter.address = ui->teIndirizzo->text();
    filter.town = ui->teLocalita->text();
    filter.plate = ui->teTarga->text();
    filter.tyreTypeCode = ui->cbTipoGomme->currentData().toString();
    const customers::CustomerSearch query = customers::customerSearchSql(filter, m_orderBy);
    ui->frame->search(query.sql, query.params);
}

void TfrmAnagraficaRic::btnCercaClick()
{
    EseguiRicerca();
}

void TfrmAnagraficaRic::btnResetClick()
{
    // Reset only clears the filters. The list changes when Cerca is pressed.
    for (QLineEdit *e : {ui->teCodiceCliente, ui->teRagioneSociale, ui->teIndirizzo, ui->teLocalita, ui->teTarga})
        e->clear();
    ui->cbTipoGomme->setCurrentIndex(0);
}

void TfrmAnagraficaRic::btnNuovoCliClick()
{
    TfrmAnagraficaDett detail(m_context, this);
    detail.ApriCliente(QString());
    if (detail.exec() != QDialog::Accepted)
        return;
    // Searching first puts the new customer in the result, if it matches, before locate looks for
    // it.
    EseguiRicerca();
    // The code the customer was posted with; a customer outside the current
    // filters leaves the list on its first row.
    ui->qryClienti->locate(u"CODICE_CLIENTE"_s, detail.savedCode(), Qt::CaseInsensitive);
}

void TfrmAnagraficaRic::ModificaCliente()
{
    // Does nothing when there is no open list or no current row.
    if (!ui->qryClienti->isActive() || ui->qryClienti->recNo() < 0)
        return;
    const QString code = ui->qryClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    if (code.isEmpty())
        return;
    TfrmAnagraficaDett detail(m_context, this);
    detail.ApriCliente(code);
    // The list is reloaded only when the detail window was accepted.
    if (detail.exec() == QDialog::Accepted)
        EseguiRicerca();
}

void TfrmAnagraficaRic::btnModificaClick()
{
    ModificaCliente();
}

void TfrmAnagraficaRic::btnEliminaClick()
{
    if (!ui->qryClienti->isActive() || ui->qryClienti->recNo() < 0)
        return;
    const auto answer = rovenzia::Dialogs::question(
        u"Si vuole eliminare il cliente selezionato, tutti i veicoli e \nle gomme a lui collegate (inclusi eventuali movimenti)?"_s,
        u"Rovenzia"_s, QMessageBox::Warning, this);
    if (answer != QMessageBox::Yes)
        return;
    // The code of the current row; after the commit the frame reloads the list.
    deleteCustomer(ui->qryClienti->fieldByName(u"CODICE_CLIENTE"_s).asString());
    ui->frame->refresh();
}

void TfrmAnagraficaRic::deleteCustomer(const QString &code)
{
    db::Database &database = m_context.database();
    // All four or none: a failure part-way takes back the deletes already run.
    db::UnitOfWork unit(database);
    // Each delete statement gets the same codCli parameter.
    for (const QString &sql : customers::customerDeleteSql())
        database.execute(sql, {{u"codCli"_s, code}});
    unit.commit();
}

void TfrmAnagraficaRic::cxButton1Click()
{
    // Chiudi never counts as a choice, even in choosing mode.
    m_chosen = false;
    reject();
}

void TfrmAnagraficaRic::setChoosingMode()
{
    m_selectionMode = true;
    // bbSeleziona is hidden until choosing mode is turned on.
    ui->bbSeleziona->setVisible(true);
}

void TfrmAnagraficaRic::bbSelezionaClick()
{
    m_chosen = true;
    accept();
}

void TfrmAnagraficaRic::gridClientiDblClick(const QModelIndex &index)
{
    if (index.isValid() && index.column() == ColVehicles)
        return; // the click has opened the vehicles
    ModificaCliente();
}

void TfrmAnagraficaRic::gridClientiSearchDblClick(const QModelIndex &index)
{
    if (index.isValid() && index.column() == ColVehicles)
        return;
    // In choosing mode a double click on any column other than Veicoli chooses the current
    // customer.
    m_chosen = true;
    accept();
}

void TfrmAnagraficaRic::showSortIndicator()
{
    ui->gridClienti->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                          m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmAnagraficaRic::gridClientiCanSort(int column)
{
    const QString field = ui->gridClienti->dataModel()->fieldAt(column);
    // "Veicoli" shows no database field: nothing to order by.
    if (field.isEmpty() || column == ColVehicles) {
        // The header click may have moved the indicator, so it is put back on the current column
        // and direction.
        showSortIndicator();
        return;
    }
    // A new column starts ascending, and the same column flips direction. Clicking company name
    // twice gives ascending first, then descending.
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortAscending = true;
    } else {
        m_sortAscending = !m_sortAscending;
    }
    m_orderBy = customers::customerOrderBy(field, m_sortAscending);
    showSortIndicator();
    EseguiRicerca();
}

void TfrmAnagraficaRic::gridClientiClickCell(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != ColVehicles)
        return;
    // The code is taken from the clicked row by its index, not from the current record.
    const QString code = ui->qryClienti->valueAt(index.row(), u"CODICE_CLIENTE"_s).toString();
    if (!code.isEmpty())
        openVehicles(code);
}

void TfrmAnagraficaRic::openVehicles(const QString &code)
{
    TfrmVeicoliCliente vehicles(m_context, this);
    vehicles.CaricaVeicoli(code);
    vehicles.exec();
}

bool TfrmAnagraficaRic::codeKeyRefused(const QKeyEvent &key) const
{
    const int k = key.key();
    const bool dialogKey = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab
                           || k == Qt::Key_Backtab || k == Qt::Key_Backspace;
    const QString text = key.text();
    // Digit means exactly one character from 0 to 9. A key such as an arrow has empty text and is
    // let through.
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    // Only digits; control characters (the clipboard shortcuts among them) are refused too.
    const bool controlChar = (key.modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z;
    // Worked cases: "5" passes; "a" is refused; Ctrl+V is refused both as a control character and
    // as Paste; Backspace, Tab and Enter always pass.
    return !dialogKey
           && (controlChar || key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut)
               || (!text.isEmpty() && !digit));
}

bool TfrmAnagraficaRic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->teCodiceCliente && event->type() == QEvent::KeyPress) {
        // A refused key is swallowed with a beep; an accepted one goes on to the edit.
        if (!codeKeyRefused(*static_cast<QKeyEvent *>(event)))
            return false;
        QApplication::beep();
        return true;
    }
    // The cursor changes on a mouse move, and the event still continues to the base filter.
    if (watched == ui->gridClienti->viewport() && event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = ui->gridClienti->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == ColVehicles)
            ui->gridClienti->viewport()->setCursor(Qt::PointingHandCursor);
        else
            ui->gridClienti->viewport()->unsetCursor();
    }
    return QDialog::eventFilter(watched, event);
}

bool SelezionaCliente(rovenzia::AppContext &context, QString &code, QString &companyName)
{
    // Both outputs are cleared first, so a false result leaves them empty.
    code.clear();
    companyName.clear();
    TfrmAnagraficaRic window(context, nullptr);
    window.setChoosingMode();
    window.exec();
    if (!window.customerChosen())
        return false;
    db::DataSet *ds = window.ui->qryClienti;
    // When a choice was made but no row is current, the function still returns true with both
    // strings empty.
    if (ds->isActive() && ds->recNo() >= 0) {
        code = ds->fieldByName(u"CODICE_CLIENTE"_s).asString();
        companyName = ds->fieldByName(u"RAGIONE_SOCIALE"_s).asString();
    }
    return true;
}

#include "moc_AnagraficaRicU.cpp"
