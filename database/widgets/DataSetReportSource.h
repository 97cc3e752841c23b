#pragma once

#include "database/DataSet.h"
#include "platform/report/ReportDataSource.h"

#include <QHash>
#include <QPointer>

namespace db {

// A dataset as one named dataset of a report ("frDtsStock"): the rows as the
// dataset holds them (its SQL's filter and order, or the order of a header
// sort). The report reads every row, so fetchAll() fetches the rest of a
// lazily fetched dataset; the dataset stays open and keeps its current row.
class DataSetReportSource : public rovenzia::report::ReportDataSource
{
public:
    explicit DataSetReportSource(DataSet *dataSet);

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, const QString &fieldName) const override;
    void fetchAll() override;

private:
    int indexOf(const QString &fieldName) const;

    QPointer<DataSet> m_dataSet;
    mutable QHash<QString, int> m_indexes; // field name as the layout writes it
};

} // namespace db
