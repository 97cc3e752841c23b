/*
 * The recall window lists tyre sets with customer contacts, lets the user tick sets and then hands
 * the ticked customers to the SMS or email dialog, or exports the list to an .xls file. Ticks are
 * held as set ids in m_ticked, not as row numbers, so they survive sorting and header filtering.
 * The grid reads them through a callback given to the Ui and changes them through tickRow. Every
 * list load goes through openList, which stores the query so that it can be run again after a set
 * is edited, and also clears the ticks. The detail boxes follow the current row through the data
 * set's open, close and row-change signals.
 */
#include "messaging/RichiamiU.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldFormats.h"
#include "messaging/InvioEmailU.h"
#include "messaging/InvioSmsU.h"
#include "messaging/RichiamiUi.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/Shell.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

namespace {

const QString IdField = u"ID_TRENO_GOMMA"_s;

} // namespace

// The two lambdas are the grid's only link to m_ticked: one answers whether a set id is ticked,
// the other toggles the tick for a grid row.
TfrmRichiami::TfrmRichiami(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , ui(std::make_unique<Ui>(
          this, context, [this](int setId) { return m_ticked.contains(setId); },
          [this](int row, bool checked) { tickRow(row, checked); }))
{
    ui->frame->installSearchKeys([this] { btnResetClick(); }, ui->btnCerca, ui->AdvgridStock);
    connectHandlers();
    FormCreate();
    ui->frame->showMaximised();
}

TfrmRichiami::~TfrmRichiami()
{
    // The list closes as the window's children go: the window must not follow it then.
    disconnect(ui->qryStock, nullptr, this, nullptr);
}

void TfrmRichiami::connectHandlers()
{
    // The filter on the viewport feeds eventFilter, which switches the cursor over the tick
    // column.
    ui->AdvgridStock->viewport()->installEventFilter(this);
    connectGuarded(ui->btnCerca, this, &TfrmRichiami::btnCercaClick);
    connectGuarded(ui->btnReset, this, &TfrmRichiami::btnResetClick);
    connectGuarded(ui->btnInviaSMS, this, &TfrmRichiami::btnInviaSMSClick);
    connectGuarded(ui->btnInvioEmail, this, &TfrmRichiami::btnInvioEmailClick);
    connectGuarded(ui->btExportExcel, this, &TfrmRichiami::btExportExcelClick);
    connectGuarded(ui->btnClose, this, &TfrmRichiami::btnCloseClick);
    connect(ui->lblSelTutti, &QLabel::linkActivated, this,
            [this] { rovenzia::runGuarded([this] { lblSelTuttiClick(); }); });
    connect(ui->lblSelNessuno, &QLabel::linkActivated, this,
            [this] { rovenzia::runGuarded([this] { lblSelNessunoClick(); }); });
    connect(ui->AdvgridStock, &db::DataSetGrid::recordActivated, this,
            [this] { rovenzia::runGuarded([this] { AdvgridStockDblClick(); }); });
    // Opening, closing and moving to another row all refresh the detail boxes, so they are emptied
    // when the list closes.
    for (auto signal : {&db::DataSet::opened, &db::DataSet::closed})
        connect(ui->qryStock, signal, this, rovenzia::guardedSlot(this, &TfrmRichiami::showDetail));
    connect(ui->qryStock, &db::DataSet::currentRowChanged, this,
            rovenzia::guardedSlot(this, &TfrmRichiami::showDetail));
}

void TfrmRichiami::tickRow(int row, bool checked)
{
    // The row is turned into its set id at once, so the tick stays with the set when rows are
    // reordered.
    const int id = ui->qryStock->valueAt(row, IdField).toInt();
    if (checked)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
}

void TfrmRichiami::showDetail()
{
    // Without an open list or a current row, every box is emptied and every flag unchecked.
    const bool onRow = ui->qryStock->isActive() && ui->qryStock->recNo() >= 0;
    for (auto it = ui->detailEdits.cbegin(); it != ui->detailEdits.cend(); ++it) {
        const QVariant value = onRow ? ui->qryStock->fieldByName(it.key()).value() : QVariant();
        it.value()->setText(db::boxText(it.key(), value));
        it.value()->setCursorPosition(0);
    }
    const auto flag = [&](const QString &fieldName) {
        return onRow ? ui->qryStock->fieldByName(fieldName).asString() : QString();
    };
    // Neither radio button for a value that is neither flag.
    const QString complete = flag(u"FLG_COMPLETE"_s);
    // Auto-exclusion is turned off first because an auto-exclusive button that is checked cannot
    // be unchecked by setChecked(false). Without this, a row whose flag is neither "S" nor "N"
    // would keep the previous row's choice.
    for (QRadioButton *b : {ui->detailKit, ui->detailTyresOnly})
        b->setAutoExclusive(false);
    ui->detailKit->setChecked(complete == u"S"_s);
    ui->detailTyresOnly->setChecked(complete == u"N"_s);
    for (QRadioButton *b : {ui->detailKit, ui->detailTyresOnly})
        b->setAutoExclusive(true);
    ui->detailStock->setChecked(flag(u"FLG_STOCK"_s) == u"S"_s);
    ui->detailMounted->setChecked(flag(u"FLG_MONTATE"_s) == u"S"_s);
}

void TfrmRichiami::FormCreate()
{
    // The window opens listing every tyre set.
    openList({stock::stockBaseSql(), {}});
}

void TfrmRichiami::openList(const stock::StockSql &query)
{
    // m_query is kept so that AdvgridStockDblClick can run the same search again after an edit.
    m_query = query;
    ui->qryStock->close();
    // Ids ticked in the previous list must not be carried over into a different result.
    m_ticked.clear();
    // A header drop-down reads its column without the joins it does not need.
    ui->frame->search(query.sql, query.params,
                      [sql = query.sql](const QStringList &fields) { return stock::stockLeanSql(sql, fields); });
}

bool TfrmRichiami::currentFilter(messaging::RecallFilter &filter)
{
    // The depth bounds are numbers, never SQL text: anything else stops the search.
    const messaging::WearBound from = messaging::parseWearBound(ui->teUsuraDa->text());
    // Both bounds are checked before the filter is touched, so on a false return the wear fields
    // of the filter are left as they were.
    if (!from.valid) {
        rovenzia::Dialogs::plain(u"< Livello usura da > : Valore non ammesso!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return false;
    }
    const messaging::WearBound to = messaging::parseWearBound(ui->teUsuraA->text());
    if (!to.valid) {
        rovenzia::Dialogs::plain(u"< Livello usura a > : Valore non ammesso!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return false;
    }
    filter.wearFrom = from.value;
    filter.wearTo = to.value;

    filter.stock = ui->filters.filterFromBoxes();
    static const messaging::RecallFilter::Contact contacts[] = {messaging::RecallFilter::Contact::All,
                                                                messaging::RecallFilter::Contact::EmailOnly,
                                                                messaging::RecallFilter::Contact::MobileOnly};
    // checkedId is -1 when no button is checked, and the max maps that to 0, which is All. Ids 1
    // and 2 select email-only and mobile-only.
    filter.contact = contacts[std::max(0, ui->cbSoloCellEmailButtons->checkedId())];
    return true;
}

void TfrmRichiami::btnCercaClick()
{
    messaging::RecallFilter filter;
    if (!currentFilter(filter))
        return; // the list stays as it was
    // Header filters from the previous list are dropped, so the new result shows unfiltered.
    ui->AdvgridStock->clearHeaderFilters();
    openList(messaging::recallSearchSql(filter));
}

void TfrmRichiami::btnResetClick()
{
    // Only the boxes are reset. The list stays as it is until the next search.
    ui->filters.resetFilterBoxes();
    ui->teUsuraDa->clear();
    ui->teUsuraA->clear();
    ui->cbSoloCellEmailButtons->button(0)->setChecked(true);
    ui->AdvgridStock->clearHeaderFilters();
}

void TfrmRichiami::ImpostaSelezione(int value)
{
    // Every row of the list, also those not fetched yet, but only those a
    // header filter shows; the current row stays.
    if (!ui->qryStock->isActive())
        return;
    // Clearing every tick at once is only right when no header filter hides rows. With a filter,
    // ticks on hidden rows must survive, so each visible row is visited instead.
    if (value == 0 && !ui->qryStock->isFiltered()) {
        m_ticked.clear();
    } else {
        ui->qryStock->fetchAll();
        const int idIndex = ui->qryStock->fieldIndex(IdField);
        m_ticked.reserve(ui->qryStock->recordCount());
        for (int row = 0; row < ui->qryStock->recordCount(); ++row) {
            const int id = ui->qryStock->valueAt(row, idIndex).toInt();
            if (value == 1)
                m_ticked.insert(id);
            else
                m_ticked.remove(id);
        }
    }
    // The ticks live outside the model, so the grid is told to repaint its cells.
    ui->AdvgridStock->dataModel()->cellsChanged();
}

void TfrmRichiami::lblSelTuttiClick()
{
    ImpostaSelezione(1);
}

void TfrmRichiami::lblSelNessunoClick()
{
    ImpostaSelezione(0);
}

void TfrmRichiami::handOff(SendDialog &dialog, const QString &contactField, const QString &noneText,
                           const QString &someMissingText)
{
    int lines = 0;
    int missing = 0;
    // With no open list or no ticks, lines stays 0 and the "none" message is shown.
    if (ui->qryStock->isActive() && !m_ticked.isEmpty()) {
        // Every ticked row shown, also those not fetched yet: a header
        // filter reopens the list, which then holds only its first rows.
        ui->qryStock->fetchAll();
        const int idIndex = ui->qryStock->fieldIndex(IdField);
        const int contactIndex = ui->qryStock->fieldIndex(contactField);
        const int customerIndex = ui->qryStock->fieldIndex(u"CLIENTE"_s);
        for (int row = 0; row < ui->qryStock->recordCount(); ++row) {
            if (!m_ticked.contains(ui->qryStock->valueAt(row, idIndex).toInt()))
                continue;
            const QString contact = ui->qryStock->valueAt(row, contactIndex).toString().trimmed();
            // Example: three ticked rows, one with a blank contact. Then missing is 1, the warning
            // appears, and the dialog still opens with the other two rows' contacts.
            if (contact.isEmpty())
                ++missing;
            else if (dialog.addRecipient(ui->qryStock->valueAt(row, customerIndex).toString(), contact))
                ++lines; // a customer with several ticked sets gets one message
        }
    }
    if (lines == 0) {
        rovenzia::Dialogs::plain(noneText, rovenzia::Dialogs::defaultCaption(), this);
        return;
    }
    if (missing > 0)
        rovenzia::Dialogs::plain(someMissingText, rovenzia::Dialogs::defaultCaption(), this);
    dialog.exec();
}

void TfrmRichiami::btnInviaSMSClick()
{
    // The dialog lives on the stack for the whole of handOff, including its modal exec.
    TfrmInvioSMS dialog(m_context, nullptr);
    handOff(dialog, u"CELLULARE"_s, u"Nessun numero di cellulare presente."_s,
            u"Attenzione: alcuni contatti selezionati non hanno numero di cellulare."_s);
}

void TfrmRichiami::btnInvioEmailClick()
{
    TfrmInvioEmail dialog(m_context, nullptr);
    handOff(dialog, u"EMAIL"_s, u"Nessun indirizzo email presente."_s,
            u"Attenzione: alcuni contatti selezionati non hanno indirizzo email."_s);
}

void TfrmRichiami::AdvgridStockDblClick()
{
    if (!ui->qryStock->isActive() || ui->qryStock->recNo() < 0)
        return;
    const int tyreSetId = ui->qryStock->fieldByName(IdField).asInteger();
    if (tyreSetId <= 0 || !m_context.openers().tyreSetEditor)
        return;
    // The row is noted before the editor runs, because openList reloads the list and resets the
    // position.
    const int row = ui->qryStock->recNo();
    if (!m_context.openers().tyreSetEditor(this, tyreSetId))
        return; // the list and its ticks stay
    // The same text and values again: the same filter, every tick cleared.
    openList(m_query);
    if (row > 0)
        ui->qryStock->setRecNo(row); // stays where the reopening left it when the row is gone
}

void TfrmRichiami::btExportExcelClick()
{
    // "Richiami 05_03_2025.xls": today as day/month/year, "/" made "_".
    const QString proposed = u"Richiami "_s + locale_it::formatDate(m_context.today()).replace(u'/', u'_') + u".xls"_s;
    QString fileName = rovenzia::Dialogs::saveFileName(this, u"Esporta in Excel"_s, proposed, u"Excel file (*.xls)"_s);
    if (fileName.isEmpty())
        return;
    // "elenco" becomes "elenco.xls", while "elenco.txt" is kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".xls"_s;
    {
        const rovenzia::WaitCursor wait;
        exportList(fileName);
    }
    // The file is already saved at this point, and a false return only means no program opened it.
    if (!rovenzia::openDocument(fileName))
        rovenzia::Dialogs::information(u"Nessun programma ha aperto il file. Il file è stato salvato in:\n%1"_s.arg(
                                           QDir::toNativeSeparators(fileName)),
                                       rovenzia::Dialogs::defaultCaption(), this);
}

void TfrmRichiami::exportList(const QString &fileName)
{
    // Every row of the list, each grid column but "Sel." from column A on:
    // numbers as numbers, dates as dates, the rest as text.
    if (!ui->qryStock->isActive())
        return;
    // Every row is fetched first, so the count and the export cover the whole result, not just the
    // fetched part.
    ui->qryStock->fetchAll();
    const int rows = ui->qryStock->recordCount();
    // One sheet row is taken by the titles, hence rows + 1 against the limit. The error names the
    // largest number of sets that fits.
    if (rows + 1 > rovenzia::Worksheet::MaxRows)
        throw rovenzia::Error(u"L'elenco contiene %1 treni gomme: un file Excel (.xls) ne può contenere al massimo %2. "
                              "Restringere la ricerca."_s.arg(rows)
                                  .arg(rovenzia::Worksheet::MaxRows - 1));
    const std::vector<db::DataSetModel::Column> &columns = ui->AdvgridStock->dataModel()->columns();
    rovenzia::Workbook book;
    rovenzia::Worksheet &sheet = book.addSheet(u"Richiami"_s);
    // Grid column 0, the tick column, is skipped, and grid column c goes to sheet column c - 1.
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const int column = static_cast<int>(c) - 1;
        sheet.setText(0, column, columns[c].title);
        const int field = ui->qryStock->fieldIndex(columns[c].field);
        for (int row = 0; row < rows; ++row) {
            const QVariant value = ui->qryStock->valueAt(row, field);
            // A null value leaves its cell empty instead of writing an empty text or a zero.
            if (value.isNull())
                continue;
            // Any type not listed here, for example a string or a bool, is written as text.
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
                sheet.setNumber(row + 1, column, value.toDouble());
                break;
            case QMetaType::QDate:
                sheet.setDate(row + 1, column, value.toDate());
                break;
            case QMetaType::QDateTime:
                sheet.setDateTime(row + 1, column, value.toDateTime());
                break;
            default:
                sheet.setText(row + 1, column, value.toString());
                break;
            }
        }
    }
    book.save(fileName); // a new file, an existing one replaced whole
}

void TfrmRichiami::btnCloseClick()
{
    accept();
}

bool TfrmRichiami::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse over the grid: the hand over a tick cell.
    if (watched == ui->AdvgridStock->viewport() && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QModelIndex cell = ui->AdvgridStock->indexAt(move->position().toPoint());
        // Only column 0 holds the tick cells, and outside any cell the normal arrow comes back.
        ui->AdvgridStock->viewport()->setCursor(cell.isValid() && cell.column() == 0 ? Qt::PointingHandCursor
                                                                                     : Qt::ArrowCursor);
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_RichiamiU.cpp"
