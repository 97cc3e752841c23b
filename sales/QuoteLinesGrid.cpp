/*
 * Shows and edits a quote's lines over a db::DataSet. QuoteLinesModel maps sixteen columns to
 * fields through kFields. It computes the CALC_ columns from quantity, price, discount and the
 * stock callback, and it parses and checks typed numbers before writing them into the dataset. The
 * model resets on the dataset's structural signals and emits totalsChanged whenever sums may
 * change. QuoteLinesFooter paints those sums under their columns. QuoteLinesGrid joins the model,
 * the memo-capable delegate and the footer. It posts a line when the cursor leaves it and widens
 * columns to fit both the cells and the sums.
 */
#include "sales/QuoteLinesGrid.h"

#include "database/DataSet.h"
#include "database/widgets/FieldFormats.h"
#include "database/widgets/GridColumns.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "sales/SalesQuery.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// kFields and kTitles are indexed by the model's column numbers, so both tables must follow the
// column order exactly. The CALC_ names are not stored fields: value() computes them.
const char16_t *const kFields[QuoteLinesModel::ColumnCount] = {u"COD_ARTICOLO",        u"DESCRIZIONE",
                                                               u"COD_MARCA",           u"COD_LARGHEZZA",
                                                               u"COD_ALTEZZA",         u"COD_RAGGIO",
                                                               u"COD_CATEGORIA",       u"COD_TIPO_GOMME",
                                                               u"FLG_COMPLETE",        u"QUANTITA",
                                                               u"CALC_COLOR_DISP",     u"PREZZO_LISTINO",
                                                               u"CALC_TOTALE_LISTINO", u"SCONTO",
                                                               u"CALC_NETTO_RIGA",     u"NOTE"};
const char16_t *const kTitles[QuoteLinesModel::ColumnCount] = {u"Codice",       u"Descrizione", u"Marca",
                                                               u"Largh.",       u"Sp.",         u"R",
                                                               u"Cat.",         u"Tipo",        u"Kit",
                                                               u"Q.tà",         u"Disp.",       u"Prezzo list.",
                                                               u"Totale list.", u"Sconto",      u"Netto",
                                                               u"Note"};

// Only description, quantity, list price, discount and notes take typed input; flags and writeCell
// both rely on this.
bool isEditable(int column)
{
    using M = QuoteLinesModel;
    return column == M::Description || column == M::Quantity || column == M::ListPrice || column == M::Discount
           || column == M::Notes;
}

// Amounts are shown through db::cellText and sum as money in the footer.
bool isAmount(int column)
{
    using M = QuoteLinesModel;
    return column == M::ListPrice || column == M::ListTotal || column == M::Net;
}

// Numeric columns are right-aligned, parsed with typedNumber and compared by value in writeCell.
bool isNumber(int column)
{
    return isAmount(column) || column == QuoteLinesModel::Quantity || column == QuoteLinesModel::Discount;
}

// A number typed into a cell as the cells show them: decimal comma or point,
// points grouping thousands, a euro sign, blanks around. A refusal names the column.
QVariant typedNumber(const QString &text, int column)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    const std::optional<double> value = locale_it::parseDecimal(t);
    const bool whole = column == QuoteLinesModel::Quantity;
    // Quantity must be a whole number within int range. For example, "3,0" is stored as 3, while
    // "2,5" is refused with the message "Q.tà: valore non valido". Other numeric columns accept
    // any decimal.
    if (!value || (whole && (*value != std::trunc(*value) || std::abs(*value) > std::numeric_limits<int>::max())))
        throw rovenzia::Error(u"%1: valore non valido"_s.arg(QString::fromUtf16(kTitles[column])));
    return whole ? QVariant(static_cast<int>(*value)) : QVariant(*value);
}

// The notes open as a memo that drops below their cell.
class LineDelegate : public db::CellDelegate
{
public:
    using db::CellDelegate::CellDelegate;

    // Only the notes column gets a memo; every other column gets the standard editor for its data.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == QuoteLinesModel::Notes) {
            auto *memo = new QPlainTextEdit(parent);
            memo->setObjectName(u"memoNote"_s);
            return memo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A memo is recognised by its type, so the same check serves in setEditorData and
        // setModelData.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            memo->setPlainText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model shows a refused value's message itself. The value is read
        // here, not by the base class, so that the memo's text is taken whole.
        QVariant value;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            value = memo->toPlainText();
        else
            value = editor->property(editor->metaObject()->userProperty().name());
        model->setData(index, value);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        if (index.column() == QuoteLinesModel::Notes) {
            QRect r = option.rect;
            // The memo is four rows tall but at least 80 px, and at least 240 px wide. For
            // example, a 20 px by 150 px cell gives an 80 by 240 memo.
            r.setHeight(std::max(r.height() * 4, 80));
            r.setWidth(std::max(r.width(), 240));
            // Inside the list: a memo past its edge would be cut off there.
            const QRect room = editor->parentWidget()->rect();
            // The memo is first shrunk to the list's size, then shifted left or up so it fits
            // inside.
            r.setSize(r.size().boundedTo(room.size()));
            if (r.right() > room.right())
                r.moveRight(room.right());
            if (r.bottom() > room.bottom())
                r.moveBottom(room.bottom());
            editor->setGeometry(r);
            return;
        }
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }
};

} // namespace

// ---- model ------------------------------------------------------------------------

QuoteLinesModel::QuoteLinesModel(db::DataSet *lines, std::function<int(int)> stock, QObject *parent)
    : db::EditableRowsModel(lines, parent)
    , m_stock(std::move(stock))
{
    using db::DataSet;
    // Opening, closing, reordering, inserting, removing or appending lines rebuilds the whole
    // model, since row positions may shift.
    for (auto signal : {&DataSet::opened, &DataSet::closed, &DataSet::rowsReordered})
        connect(lines, signal, this, &QuoteLinesModel::reset);
    connect(lines, &DataSet::rowInserted, this, &QuoteLinesModel::reset);
    connect(lines, &DataSet::rowRemoved, this, &QuoteLinesModel::reset);
    connect(lines, &DataSet::rowsAppended, this, &QuoteLinesModel::reset);
    // m_insertRow records whether the dataset was in Insert mode at the last reset. Only a change
    // in that resets the model; other state changes do not.
    connect(lines, &DataSet::stateChanged, this, [this] {
        if (m_dataSet && (m_dataSet->state() == db::DataSetState::Insert) != m_insertRow)
            reset();
    });
    // A change to one line refreshes only that row's cells and the sums.
    connect(lines, &DataSet::rowChanged, this, [this](int row) {
        rowCellsChanged(row);
        emit totalsChanged();
    });
    // Values edited in the current record refresh that row in the same way.
    connect(lines, &DataSet::currentValuesChanged, this, [this] {
        rowCellsChanged(currentRow());
        emit totalsChanged();
    });
    reset();
}

QString QuoteLinesModel::fieldOf(int column)
{
    // An out-of-range column gives an empty field name.
    return column >= 0 && column < ColumnCount ? QString::fromUtf16(kFields[column]) : QString();
}

void QuoteLinesModel::reset()
{
    beginResetModel();
    // A quote has few lines: all of them are read at once.
    if (m_dataSet && m_dataSet->isActive())
        m_dataSet->fetchAll();
    m_insertRow = m_dataSet && m_dataSet->state() == db::DataSetState::Insert;
    endResetModel();
    emit totalsChanged();
}

int QuoteLinesModel::storedRows() const
{
    // An inactive or missing dataset counts as zero stored lines.
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
}

QVariant QuoteLinesModel::value(int row, const QString &field) const
{
    if (!m_dataSet || row < 0 || row >= rowCount())
        return QVariant();
    // The CALC_ fields are computed from the line. The stock column gives "ND" when the line is
    // unavailable and two blanks otherwise.
    if (field.startsWith(u"CALC_"_s)) {
        const LineValues values = line(row);
        if (field == u"CALC_TOTALE_LISTINO"_s)
            return values.listTotal;
        if (field == u"CALC_NETTO_RIGA"_s)
            return values.net;
        return values.unavailable ? u"ND"_s : u"  "_s;
    }
    return fieldValue(row, field);
}

LineValues QuoteLinesModel::line(int row) const
{
    // The stock callback receives ID_MAGAZZINO as an int; a null value becomes 0 through
    // QVariant::toInt.
    return lineValues(value(row, u"QUANTITA"_s), value(row, u"PREZZO_LISTINO"_s), value(row, u"SCONTO"_s),
                      m_stock(value(row, u"ID_MAGAZZINO"_s).toInt()));
}

// exceptRow leaves one line out of the sums, so otherLinesNet can check an edited line against all
// the others.
QuoteTotals QuoteLinesModel::totals(int exceptRow) const
{
    QuoteTotals sums;
    for (int row = 0; row < rowCount(); ++row)
        if (row != exceptRow)
            sums.add(line(row));
    return sums;
}

QString QuoteLinesModel::footerText(int column) const
{
    // The sums are recomputed from every line on each call; only four columns show a value.
    const QuoteTotals sums = totals();
    switch (column) {
    case Quantity:
        return QString::number(sums.quantity);
    case ListPrice:
        return locale_it::money(sums.listPrice);
    case ListTotal:
        return locale_it::money(sums.listTotal);
    case Net:
        return locale_it::money(sums.net);
    default:
        return QString();
    }
}

double QuoteLinesModel::otherLinesNet(int row) const
{
    return totals(row).net;
}

int QuoteLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuoteLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant v = value(index.row(), fieldOf(column));
        // A null value shows as an empty cell in both the display and edit roles.
        if (v.isNull())
            return QString();
        // The editor starts from the stored value, not from the rounded text shown.
        if (isAmount(column) || column == Discount)
            return role == Qt::DisplayRole ? db::cellText(fieldOf(column), v)
                                           : locale_it::shortestDecimal(v.toDouble(), u',');
        return v.toString();
    }
    case Qt::TextAlignmentRole:
        if (isNumber(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (column == Available || column == Kit)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant();
    case Qt::BackgroundRole:
        // The stock mark: red for "ND", green when the stock covers the quantity.
        if (column == Available)
            return locale_it::colorFromWindows(value(index.row(), fieldOf(column)).toString() == u"ND"_s ? 255 : 32768);
        return QVariant();
    case Qt::ForegroundRole:
        if (column == Available)
            return QColor(Qt::white);
        return QVariant();
    default:
        return QVariant();
    }
}

bool QuoteLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Called from the view's editor slots: a refused value is shown here and
    // the cell's editor stays open on it.
    try {
        // writeCell signals a refusal by throwing. The catch reports it, emits valueRefused and
        // returns false.
        return writeCell(index, value, role);
    } catch (...) {
        rovenzia::RovenziaApplication::handleException(std::current_exception());
        emit valueRefused();
        return false;
    }
}

bool QuoteLinesModel::writeCell(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edit-role writes to an editable column of a line within the row count are accepted, and
    // only while the dataset is open.
    if (!index.isValid() || role != Qt::EditRole || !m_dataSet || !m_dataSet->isActive() || index.row() >= rowCount()
        || !isEditable(index.column()))
        return false;
    const int column = index.column();
    const QString text = value.toString();
    const QVariant stored = isNumber(column) ? typedNumber(text, column) : QVariant(text);
    // A cell left as it was (an editor closing as the cursor moves on)
    // starts no edit.
    const QVariant before = this->value(index.row(), fieldOf(column));
    // Numbers compare by null-ness and value, so "5" typed over 5.0 counts as unchanged; other
    // columns compare as text.
    const bool same = isNumber(column) ? (before.isNull() == stored.isNull() && before.toDouble() == stored.toDouble())
                                       : before.toString() == stored.toString();
    if (same)
        return true;
    // The line is checked with the new value in place and the net of the other lines, before
    // anything is written, so a refusal leaves the dataset untouched.
    if (isNumber(column)) {
        QVariant quantity = this->value(index.row(), u"QUANTITA"_s);
        QVariant price = this->value(index.row(), u"PREZZO_LISTINO"_s);
        QVariant discount = this->value(index.row(), u"SCONTO"_s);
        (column == Quantity ? quantity : column == ListPrice ? price : discount) = stored;
        checkLine(quantity, price, discount, otherLinesNet(index.row()));
    }
    // A stored line is made current before it is edited. A pending insert, or another current
    // record, is posted first. The insert row is written directly into the pending record.
    if (!isInsertRow(index.row())) {
        if (m_dataSet->state() == db::DataSetState::Insert || m_dataSet->recNo() != index.row()) {
            m_dataSet->post(); // the line being left
            m_dataSet->setRecNo(index.row());
        }
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
    }
    m_dataSet->fieldByName(fieldOf(column)).setValue(stored);
    // The whole row is refreshed, because the computed columns depend on the cell just written.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit totalsChanged();
    return true;
}

Qt::ItemFlags QuoteLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QuoteLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(kTitles[section]);
    // Other headers, such as the vertical row numbers, come from the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- footer -----------------------------------------------------------------------

QuoteLinesFooter::QuoteLinesFooter(QuoteLinesGrid *grid)
    : m_grid(grid)
{
    setObjectName(u"gridRighePrevFooter"_s);
    setAutoFillBackground(true);
    // The footer is filled with the button colour, setting it apart from the cells.
    setBackgroundRole(QPalette::Button);
    // The footer repaints when a sum changes, a column is resized or the grid scrolls sideways, so
    // each sum stays under its column.
    connect(grid->linesModel(), &QuoteLinesModel::totalsChanged, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize QuoteLinesFooter::sizeHint() const
{
    // The footer is one line of text high plus 8 px; the width is left to the layout.
    return {100, fontMetrics().height() + 8};
}

void QuoteLinesFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::ButtonText));
    // Each sum under its column, as the grid is scrolled now.
    const int offset = m_grid->viewport()->mapTo(m_grid, QPoint(0, 0)).x();
    for (int column = 0; column < QuoteLinesModel::ColumnCount; ++column) {
        const QString text = m_grid->linesModel()->footerText(column);
        // Columns with no sum, and hidden columns, are skipped.
        if (text.isEmpty() || m_grid->isColumnHidden(column))
            continue;
        const QRect cell(offset + m_grid->columnViewportPosition(column), 0, m_grid->columnWidth(column), height());
        // The text is inset 4 px on each side and right-aligned like the numbers above it.
        painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

// ---- grid -------------------------------------------------------------------------

QuoteLinesGrid::QuoteLinesGrid(db::DataSet *lines, std::function<int(int)> stock, QWidget *parent)
    : db::EditableGrid(parent)
    , m_lines(lines)
    , m_model(new QuoteLinesModel(lines, std::move(stock), this))
{
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    m_footer = new QuoteLinesFooter(this);
    setUpRows(8, 16);
    // Cells are edited as soon as the cursor is on them; a double click
    // belongs to the window (it chooses the line's article).
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    db::setSpareWidthColumn(*this, QuoteLinesModel::Description);

    // The slot is guarded, so a line refused when the cursor leaves it is reported instead of
    // escaping the signal.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            rovenzia::guardedSlot(
                [this](const QModelIndex &current, const QModelIndex &previous) { rowLeft(current, previous); }));
    // followDataSet moves the view onto the dataset's current line after a row change, a state
    // change or a model reset.
    connect(lines, &db::DataSet::currentRowChanged, this, &QuoteLinesGrid::followDataSet);
    connect(lines, &db::DataSet::stateChanged, this, &QuoteLinesGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuoteLinesGrid::followDataSet);
    // Queued, so the columns are measured after the view has taken in the new rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuoteLinesGrid::fitColumns, Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QuoteLinesGrid::fitColumns, Qt::QueuedConnection);
    // Queued, so fitSums reads totals only after the change that triggered it has finished.
    connect(m_model, &QuoteLinesModel::totalsChanged, this, &QuoteLinesGrid::fitSums, Qt::QueuedConnection);
}

void QuoteLinesGrid::rowLeft(const QModelIndex &current, const QModelIndex &previous)
{
    // Moves made while the view follows the dataset, moves within the same row, and moves to the
    // model's current row post nothing.
    if (isFollowing() || !current.isValid() || !m_lines->isActive())
        return;
    if (previous.isValid() && current.row() == previous.row())
        return;
    if (current.row() == m_model->currentRow())
        return;
    try {
        // Leaving a line posts it.
        m_lines->post();
        // A row beyond the stored lines, such as the insert row, does not change the dataset's
        // position.
        if (current.row() < m_lines->recordCount())
            m_lines->setRecNo(current.row());
    } catch (...) {
        // The refused line stays current; the handler shows why.
        QTimer::singleShot(0, this, &QuoteLinesGrid::followDataSet);
        throw;
    }
}

void QuoteLinesGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // The first show sizes the columns, since fitColumns skips any grid that is not visible.
    fitColumns();
}

void QuoteLinesGrid::fitColumns()
{
    // The rows shown size the columns (the first ones set them, later ones
    // only widen), also those of a quote opened later.
    if (!isVisible() || model()->rowCount() == 0)
        return;
    db::widenColumnsToContents(*this);
    fitSums();
}

void QuoteLinesGrid::fitSums()
{
    if (!isVisible())
        return;
    // The sums under the columns are their data too (bold, with the cell's
    // air): a total grown by a typed value is shown whole, never cut.
    QFont bold = m_footer->font();
    bold.setBold(true);
    const QFontMetrics sums(bold);
    for (int column = 0; column < QuoteLinesModel::ColumnCount; ++column) {
        // The bold sum's width plus 12 px of padding. Description is skipped because it already
        // takes the spare width.
        const int need = sums.horizontalAdvance(m_model->footerText(column)) + 12;
        if (!isColumnHidden(column) && column != QuoteLinesModel::Description)
            db::widenColumnTo(*this, column, need);
    }
}

} // namespace sales

#include "moc_QuoteLinesGrid.cpp"
