/*
 * Serves a dataset's rows to a report by row number and field name. Field-name lookups are cached,
 * and the cache is cleared on each fetchAll().
 */
#include "database/widgets/DataSetReportSource.h"

namespace db {

DataSetReportSource::DataSetReportSource(DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

QStringList DataSetReportSource::fieldNames() const
{
    return m_dataSet ? m_dataSet->fieldNames() : QStringList();
}

int DataSetReportSource::rowCount() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
}

void DataSetReportSource::fetchAll()
{
    m_indexes.clear(); // the dataset may have been reopened with other fields
    if (m_dataSet && m_dataSet->isActive())
        m_dataSet->fetchAll();
}

int DataSetReportSource::indexOf(const QString &fieldName) const
{
    auto it = m_indexes.constFind(fieldName);
    if (it != m_indexes.cend())
        return *it;
    // Unknown names are cached too, as -1, so each later lookup of that name returns at once
    // without asking the dataset again.
    const int index = m_dataSet->fieldIndex(fieldName);
    m_indexes.insert(fieldName, index);
    return index;
}

QVariant DataSetReportSource::value(int row, const QString &fieldName) const
{
    // A closed dataset or an out-of-range row yields an invalid QVariant instead of failing.
    if (!m_dataSet || !m_dataSet->isActive() || row < 0 || row >= m_dataSet->recordCount())
        return QVariant();
    const int index = indexOf(fieldName);
    if (index < 0)
        return QVariant();
    return m_dataSet->valueAt(row, index);
}

} // namespace db
