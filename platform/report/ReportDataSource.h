#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace rovenzia::report {

// One named dataset of a report ("frDtsStock", "frDtsPrev", ...), as the
// report engine sees it: a table of rows read by row number and field name.
//
// The engine calls fetchAll() once when it prepares the report, then asks
// rowCount() and reads values in row order (page by page, possibly more than
// once: the page count is measured first, and the preview re-reads the rows of
// the page it shows). Rows are numbered from 0. The engine does not own the
// source; it must outlive the report's preparation, preview and output.
//
// Values: null or invalid for an empty field; QString for text, int/qlonglong
// or double for numbers, QDate/QDateTime for dates, QByteArray for blobs
// (pictures). An unknown field name gives an invalid QVariant.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    // Names of the fields, for the layout author and for checks.
    virtual QStringList fieldNames() const = 0;

    // Number of rows; valid after fetchAll().
    virtual int rowCount() const = 0;

    virtual QVariant value(int row, const QString &fieldName) const = 0;

    // Called before the rows are counted: a lazily fetched dataset reads all
    // of its rows here. Nothing to do for a source that already holds them.
    virtual void fetchAll() {}
};

} // namespace rovenzia::report
