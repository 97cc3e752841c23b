#include "core/ConfigGrid.h"

#include "core/AppContext.h"
#include "database/widgets/DataSetModel.h"
#include "database/widgets/GridColumns.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int FetchStep = 200;

// A number typed in a grid cell as cells show numbers: decimal comma or
// point, points grouping thousands, blanks around. A refusal names the column.
QVariant numberFromText(const QString &text, const QString &column)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    const std::optional<double> value = locale_it::parseDecimal(t);
    if (!value)
        throw rovenzia::Error(u"%1: valore non valido"_s.arg(column));
    return *value;
}
// A cell's editor takes no more characters than its column holds.
class ConfigCellDelegate : public db::CellDelegate
{
public:
    using db::CellDelegate::CellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = db::CellDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        const auto *model = qobject_cast<const ConfigGridModel *>(index.model());
        if (line && model)
            if (const int size = model->textSize(index.column()); size > 0)
                line->setMaxLength(size);
        return editor;
    }
};
} // namespace

int ConfigGridModel::textSize(int column) const
{
    if (!m_dataSet || !m_dataSet->isActive() || column < 0 || column >= columnCount())
        return 0;
    const Column &col = m_columns[static_cast<std::size_t>(column)];
    const int idx = m_dataSet->fieldIndex(col.field);
    if (col.kind != Kind::Text || idx < 0 || m_dataSet->fieldDef(idx).type != db::FieldType::String)
        return 0;
    return m_dataSet->fieldDef(idx).size;
}

ConfigGridModel::ConfigGridModel(db::DataSet *dataSet, QObject *parent)
    : db::EditableRowsModel(dataSet, parent)
{
    using db::DataSet;
    connect(dataSet, &DataSet::opened, this, &ConfigGridModel::reset);
    connect(dataSet, &DataSet::closed, this, &ConfigGridModel::reset);
    connect(dataSet, &DataSet::rowsReordered, this, &ConfigGridModel::reset);
    connect(dataSet, &DataSet::rowsAppended, this, [this](int, int last) { rowsArrived(last); });
    connect(dataSet, &DataSet::stateChanged, this, &ConfigGridModel::stateChanged);
    connect(dataSet, &DataSet::rowInserted, this, &ConfigGridModel::rowInserted);
    connect(dataSet, &DataSet::rowRemoved, this, &ConfigGridModel::rowRemoved);
    connect(dataSet, &DataSet::rowChanged, this, &ConfigGridModel::rowChanged);
    connect(dataSet, &DataSet::currentValuesChanged, this, [this] { rowCellsChanged(currentRow()); });
    connect(dataSet, &DataSet::currentRowChanged, this, &ConfigGridModel::currentMoved);
    reset();
}

void ConfigGridModel::addColumn(const QString &field, const QString &title, Kind kind)
{
    beginResetModel();
    m_columns.push_back({field.toUpper(), title, kind});
    endResetModel();
    // Messages name the field by the header the user sees it under.
    if (m_dataSet)
        m_dataSet->setDisplayLabel(field, title);
}

int ConfigGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ConfigGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || !m_dataSet->isActive() || index.row() >= rowCount())
        return QVariant();
    const Column &col = m_columns[static_cast<std::size_t>(index.column())];
    const QVariant v = fieldValue(index.row(), col.field);
    switch (role) {
    case Qt::DisplayRole:
        if (col.kind == Kind::Flag)
            return QVariant();
        if (col.kind == Kind::Password) // a stored hash is never shown
            return v.toString().isEmpty() ? QString() : maskedPassword();
        return db::DataSetModel::displayText(v);
    case Qt::EditRole:
        if (col.kind == Kind::Flag)
            return QVariant();
        if (col.kind == Kind::Password)
            return QString(); // a new password is typed from scratch
        return db::DataSetModel::displayText(v);
    case Qt::CheckStateRole:
        if (col.kind == Kind::Flag)
            return v.toString() == u"S"_s ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col.kind == Kind::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (col.kind == Kind::Flag)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool ConfigGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Called from the view's editor slots: an error is shown here and the
    // cell keeps what the dataset holds.
    try {
        return writeCell(index, value, role);
    } catch (...) {
        rovenzia::RovenziaApplication::handleException(std::current_exception());
        emit valueRefused();
        return false;
    }
}

bool ConfigGridModel::writeCell(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataSet || !m_dataSet->isActive() || index.row() >= rowCount())
        return false;
    const Column &col = m_columns[static_cast<std::size_t>(index.column())];
    if ((col.kind == Kind::Flag) != (role == Qt::CheckStateRole))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;

    QVariant stored;
    switch (col.kind) {
    case Kind::Flag:
        stored = value.toInt() == Qt::Checked ? u"S"_s : u"N"_s;
        break;
    case Kind::Password:
        if (value.toString().isEmpty())
            return false; // an empty entry keeps the password as it is
        stored = rovenzia::hashPassword(value.toString());
        break;
    case Kind::Number:
        stored = numberFromText(value.toString(), col.title);
        break;
    case Kind::Text:
        stored = value.toString();
        break;
    }

    if (!isInsertRow(index.row())) {
        if (m_dataSet->state() == db::DataSetState::Insert)
            m_dataSet->post();
        if (m_dataSet->recNo() != index.row())
            m_dataSet->setRecNo(index.row()); // posts the row being left
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
    }
    m_dataSet->fieldByName(col.field).setValue(stored);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ConfigGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_dataSet && !m_dataSet->isReadOnly()) {
        if (m_columns[static_cast<std::size_t>(index.column())].kind == Kind::Flag)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant ConfigGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return m_columns[static_cast<std::size_t>(section)].title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The fixed first column marks the current row.
    if (role == Qt::DisplayRole)
        return section == currentRow() ? (m_insertRow ? u"*"_s : u"\u25B8"_s) : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return QVariant();
}

bool ConfigGridModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive() || m_insertRow)
        return false;
    return m_rows < m_dataSet->recordCount() || !m_dataSet->allFetched();
}

void ConfigGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_dataSet)
        return;
    if (m_rows < m_dataSet->recordCount())
        rowsArrived(m_dataSet->recordCount() - 1);
    else
        m_dataSet->fetchMore(FetchStep);
}

void ConfigGridModel::reset()
{
    beginResetModel();
    m_rows = m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    m_insertRow = m_dataSet && m_dataSet->state() == db::DataSetState::Insert;
    m_lastCurrent = currentRow();
    endResetModel();
}

void ConfigGridModel::rowsArrived(int last)
{
    if (!m_dataSet || last < m_rows)
        return;
    if (m_insertRow) { // rows come before the insert row: start again
        reset();
        return;
    }
    beginInsertRows(QModelIndex(), m_rows, last);
    m_rows = last + 1;
    endInsertRows();
}

void ConfigGridModel::stateChanged()
{
    if (!m_dataSet)
        return;
    const bool inserting = m_dataSet->state() == db::DataSetState::Insert;
    if (inserting && !m_insertRow) {
        // The dataset appends: every row is fetched, the new one goes last.
        if (m_rows != m_dataSet->recordCount()) {
            reset();
        } else {
            beginInsertRows(QModelIndex(), m_rows, m_rows);
            m_insertRow = true;
            endInsertRows();
        }
    } else if (!inserting && m_insertRow) { // cancelled
        beginRemoveRows(QModelIndex(), m_rows, m_rows);
        m_insertRow = false;
        endRemoveRows();
    }
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

void ConfigGridModel::rowInserted(int row)
{
    if (m_insertRow && row == m_rows) {
        // The posted insert row becomes a row of the dataset where it stands.
        m_insertRow = false;
        ++m_rows;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    if (m_insertRow || row > m_rows) {
        reset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void ConfigGridModel::rowRemoved(int row)
{
    if (row >= m_rows)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void ConfigGridModel::rowChanged(int row)
{
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ConfigGridModel::currentMoved()
{
    const int now = currentRow();
    if (now == m_lastCurrent)
        return;
    const int a = std::min(now, m_lastCurrent), b = std::max(now, m_lastCurrent);
    m_lastCurrent = now;
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, std::max(0, a), std::min(rowCount() - 1, b));
}

// ---------------------------------------------------------------------------

ConfigGrid::ConfigGrid(db::DataSet *dataSet, QWidget *parent)
    : db::EditableGrid(parent)
    , m_model(new ConfigGridModel(dataSet, this))
{
    setModel(m_model);
    setItemDelegate(new ConfigCellDelegate(this));
    setUpRows(6, 20);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);

    // Leaving a row posts it (the dataset posts when its current row moves).
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (isFollowing() || !current.isValid() || !this->dataSet())
                    return;
                if (previous.isValid() && current.row() == previous.row())
                    return;
                db::DataSet *ds = this->dataSet();
                const int datasetRows = m_model->rowCount() - (ds->state() == db::DataSetState::Insert ? 1 : 0);
                if (current.row() >= datasetRows)
                    return; // the insert row itself
                try {
                    if (ds->state() == db::DataSetState::Insert)
                        ds->post();
                    ds->setRecNo(current.row());
                } catch (...) {
                    // Nothing leaves a slot: the handler shows why, and the
                    // refused row becomes current again once the click is over.
                    rovenzia::RovenziaApplication::handleException(std::current_exception());
                    QTimer::singleShot(0, this, &ConfigGrid::followDataSet);
                }
            });
    connect(dataSet, &db::DataSet::currentRowChanged, this, &ConfigGrid::followDataSet);
    connect(dataSet, &db::DataSet::stateChanged, this, &ConfigGrid::followDataSet);
    connect(dataSet, &db::DataSet::updateRecordRequested, this, &ConfigGrid::commitOpenEditor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ConfigGrid::followDataSet);
}

bool ConfigGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened)
        m_editing = index;
    return opened;
}

void ConfigGrid::commitData(QWidget *editor)
{
    const QScopedValueRollback<bool> committing(m_committing, true);
    QTableView::commitData(editor);
}

void ConfigGrid::addRecordControl(QWidget *control)
{
    m_recordControls.append(control);
}

bool ConfigGrid::isRecordControl(const QWidget *widget) const
{
    for (const QPointer<QWidget> &control : m_recordControls)
        if (control && widget && (control == widget || control->isAncestorOf(widget)))
            return true;
    return false;
}

bool ConfigGrid::tabStaysInRow(bool next) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return true; // no row yet: Tab enters the grid's first cell
    const QHeaderView *header = horizontalHeader();
    const int step = next ? 1 : -1;
    for (int visual = header->visualIndex(current.column()) + step; visual >= 0 && visual < header->count();
         visual += step)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return true;
    return false;
}

void ConfigGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in a row's last cell (Shift+Tab in its first): the input is
    // written and the grid is left as by a Tab without an editor, rather
    // than an editor opened on the next row, or on the first row after the
    // last.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && !tabStaysInRow(next)) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

bool ConfigGrid::focusNextPrevChild(bool next)
{
    const bool moved = tabStaysInRow(next) ? QTableView::focusNextPrevChild(next) : QWidget::focusNextPrevChild(next);
    // Tab out of the grid leaves the row as a move to another row does: its
    // input is posted, unless the focus goes to a control of the same
    // record. A refused post keeps the user on the row.
    db::DataSet *ds = dataSet();
    if (ds && ds->isEditing() && !hasFocus() && !isAncestorOf(QApplication::focusWidget())
        && !isRecordControl(QApplication::focusWidget())
        && !rovenzia::RovenziaApplication::guarded([ds] {
               ds->postPendingEdit();
               return true;
           }))
        setFocus(next ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return moved;
}

void ConfigGrid::commitOpenEditor()
{
    if (m_committing || state() != EditingState || !m_editing.isValid())
        return;
    QWidget *editor = indexWidget(m_editing);
    if (!editor)
        return;
    // A button that takes no focus ("+", "Registra" on a tool bar) leaves the
    // editor open: its text is the user's input all the same.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ConfigGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // The rows first shown size the columns, once.
    if (!m_columnsFitted && model()->rowCount() > 0) {
        m_columnsFitted = true;
        db::widenColumnsToContents(*this);
    }
}

#include "moc_ConfigGrid.cpp"
