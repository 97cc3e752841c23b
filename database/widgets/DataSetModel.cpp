/*
 * Presents a DataSet as a Qt table model, using the columns added through addColumn, or one column
 * per dataset field when none were added. m_rows counts the rows already announced to views, and
 * it can lag the dataset's recordCount. canFetchMore and fetchMore either announce rows the
 * dataset already holds or ask it for more, which come back through rowsAppended. Opening, closing
 * and reordering the dataset reset the model, while single inserts and removals are bracketed by
 * paired signals. m_announcing stays set while a begin/end pair is open, so fetchMore does nothing
 * then.
 */
#include "database/widgets/DataSetModel.h"

#include "database/widgets/FieldFormats.h"

#include "platform/Locale.h"

#include <QDate>
#include <QDateTime>

namespace db {

namespace {
// How many rows are requested from the dataset once every held row is already announced.
constexpr int FetchStep = 200;
}

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::opened, this, &DataSetModel::resetFromDataSet);
    connect(dataSet, &DataSet::closed, this, &DataSetModel::resetFromDataSet);
    connect(dataSet, &DataSet::rowsReordered, this, &DataSetModel::resetFromDataSet);
    connect(dataSet, &DataSet::rowsAppended, this, &DataSetModel::rowsArrived);
    connect(dataSet, &DataSet::rowAboutToBeInserted, this, &DataSetModel::rowAboutToBeInserted);
    connect(dataSet, &DataSet::rowInserted, this, &DataSetModel::rowInsertedInDataSet);
    connect(dataSet, &DataSet::rowAboutToBeRemoved, this, &DataSetModel::rowAboutToBeRemoved);
    connect(dataSet, &DataSet::rowRemoved, this, &DataSetModel::rowRemovedFromDataSet);
    connect(dataSet, &DataSet::rowChanged, this, &DataSetModel::rowChangedInDataSet);
    // Edits to the current record repaint its row, but only if that row is already announced.
    connect(dataSet, &DataSet::currentValuesChanged, this, [this] {
        if (m_dataSet && m_dataSet->recNo() >= 0 && m_dataSet->recNo() < m_rows)
            rowChangedInDataSet(m_dataSet->recNo());
    });
    // Rows the dataset already holds count as announced from the start.
    m_rows = dataSet->isActive() ? dataSet->recordCount() : 0;
}

DataSetModel::Column &DataSetModel::addColumn(const QString &field, const QString &title)
{
    // The first added column replaces the field-per-column layout, so the whole model is reset.
    beginResetModel();
    Column c;
    c.field = field.toUpper();
    c.title = title;
    m_columns.push_back(c);
    endResetModel();
    // This reference points into m_columns, and a later addColumn may reallocate it, so configure
    // the column before adding another.
    return m_columns.back();
}

DataSetModel::Column &DataSetModel::addCheckColumn(const QString &field, const QString &title,
                                                   const QString &checkedValue)
{
    Column &c = addColumn(field, title);
    c.checkBox = true;
    c.checkedValue = checkedValue;
    c.alignment = Qt::AlignCenter;
    return c;
}

QString DataSetModel::fieldAt(int column) const
{
    // With explicit columns, an out-of-range index gives an empty name instead of falling back to
    // the dataset's fields.
    if (!m_columns.empty())
        return column >= 0 && column < static_cast<int>(m_columns.size())
                   ? m_columns[static_cast<std::size_t>(column)].field
                   : QString();
    return m_dataSet ? m_dataSet->fieldName(column) : QString();
}

int DataSetModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (fieldAt(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.empty())
        return static_cast<int>(m_columns.size());
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldCount() : 0;
}

QString DataSetModel::displayText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return locale_it::formatDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A value whose time is exactly 00:00 is shown as a date alone.
        return dt.time() == QTime(0, 0) ? locale_it::formatDate(dt.date()) : locale_it::formatDateTime(dt, false);
    }
    case QMetaType::Double:
        return locale_it::generalDecimal(v.toDouble(), u',');
    default:
        return v.toString();
    }
}

QString DataSetModel::shownText(const Column &column, const QVariant &value)
{
    // A column's own format callback takes precedence over cellText.
    if (column.checkBox)
        return QString();
    return column.format ? column.format(value) : cellText(column.field, value);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Rows the dataset holds but has not yet announced return nothing.
    if (!index.isValid() || !m_dataSet || index.row() >= m_rows)
        return QVariant();
    const QString field = fieldAt(index.column());
    const Column *col = m_columns.empty() ? nullptr : &m_columns[static_cast<std::size_t>(index.column())];
    // The styler is only asked for styling roles, and an invalid answer falls through to the
    // default handling below.
    if (m_styler && role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole) {
        const QVariant styled = m_styler(*m_dataSet, index.row(), field, role);
        if (styled.isValid())
            return styled;
    }
    const QVariant v = m_dataSet->valueAt(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        if (col && col->checkBox)
            return QVariant();
        return col ? shownText(*col, v) : cellText(field, v);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (col && col->checkBox)
            return isChecked(*col, v) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col)
            return QVariant::fromValue(col->alignment);
        // Without explicit columns, numeric values are right-aligned.
        return (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                   ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_columns.empty())
        return section < static_cast<int>(m_columns.size()) ? m_columns[static_cast<std::size_t>(section)].title
                                                            : QString();
    return fieldAt(section);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_columns.empty() && m_columns[static_cast<std::size_t>(index.column())].toggle)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows || m_columns.empty())
        return false;
    const Column &col = m_columns[static_cast<std::size_t>(index.column())];
    if (!col.toggle)
        return false;
    // The toggle callback makes the change, and only the check state is reported as changed.
    col.toggle(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void DataSetModel::cellsChanged()
{
    // Repaints every announced cell, and does nothing when there are no rows or columns.
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return false;
    // For example, with m_rows 200, recordCount 200 and allFetched false, the result is still
    // true.
    return m_rows < m_dataSet->recordCount() || !m_dataSet->allFetched();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    // Views may ask for more while a change is being announced: not then.
    if (parent.isValid() || !m_dataSet || m_announcing)
        return;
    // Held but unannounced rows are announced in one block: with m_rows 200 and recordCount 350,
    // rows 200 to 349 arrive.
    if (m_rows < m_dataSet->recordCount())
        rowsArrived(m_rows, m_dataSet->recordCount() - 1);
    else
        m_dataSet->fetchMore(FetchStep); // announces the rows through rowsAppended
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    const QString field = fieldAt(column);
    // The dataset does the sorting, and the model only passes the field and direction.
    if (!field.isEmpty())
        m_dataSet->sortRows(field, order == Qt::AscendingOrder);
}

void DataSetModel::resetFromDataSet()
{
    m_announcing = true;
    beginResetModel();
    // A closed or missing dataset leaves zero rows.
    m_rows = m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    endResetModel();
    m_announcing = false;
}

void DataSetModel::rowsArrived(int first, int last)
{
    Q_UNUSED(first);
    // Announcing always starts at m_rows, so `first` is ignored and any gap is filled. For
    // example, with m_rows 200 and last 399, rows 200 to 399 are inserted and m_rows becomes 400.
    if (!m_dataSet || last < m_rows)
        return;
    m_announcing = true;
    beginInsertRows(QModelIndex(), m_rows, last);
    m_rows = last + 1;
    endInsertRows();
    m_announcing = false;
}

void DataSetModel::rowAboutToBeInserted(int row)
{
    // row == m_rows is allowed, since it is an append right after the last announced row.
    m_pendingInsert = row <= m_rows; // a row past the announced ones arrives with the next fetch
    if (!m_pendingInsert)
        return;
    m_announcing = true;
    beginInsertRows(QModelIndex(), row, row);
}

void DataSetModel::rowInsertedInDataSet(int)
{
    if (!m_pendingInsert)
        return;
    // The count grows only between begin and end, so views always see a matching rowCount.
    ++m_rows;
    endInsertRows();
    m_announcing = false;
    m_pendingInsert = false;
}

void DataSetModel::rowAboutToBeRemoved(int row)
{
    // A row that was never announced is removed without telling the views.
    m_pendingRemove = row < m_rows;
    if (!m_pendingRemove)
        return;
    m_announcing = true;
    beginRemoveRows(QModelIndex(), row, row);
}

void DataSetModel::rowRemovedFromDataSet(int)
{
    if (!m_pendingRemove)
        return;
    --m_rows;
    endRemoveRows();
    m_announcing = false;
    m_pendingRemove = false;
}

void DataSetModel::rowChangedInDataSet(int row)
{
    // Changes to unannounced rows are ignored, because views do not know those rows yet.
    if (row < 0 || row >= m_rows)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace db

#include "moc_DataSetModel.cpp"
