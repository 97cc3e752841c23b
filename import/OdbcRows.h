#pragma once

#include "import/ValueConversion.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace legacy {

// One forward-only result of the source read through ODBC's own calls on a
// connection Qt opened. Every value comes as text, at most a given number of
// characters of it: Qt's driver reads a long value in pieces the size of its
// column, which the SQLite driver answers by converting the whole value
// again for every piece (minutes for a few megabytes), and it turns what it
// cannot convert (a date of year -5000, a number "abc") into something else
// or into null without a word. The text is what the source holds.
class OdbcRows
{
public:
    // `connection` is the ODBC connection handle of an open QODBC connection;
    // it must outlive this object. Throws rovenzia::Error with the driver's message.
    OdbcRows(void *connection, const QString &sql);
    ~OdbcRows();
    OdbcRows(const OdbcRows &) = delete;
    OdbcRows &operator=(const OdbcRows &) = delete;

    int columnCount() const { return static_cast<int>(m_names.size()); }
    const QStringList &columnNames() const { return m_names; }

    // The next row; false at the end. Throws rovenzia::Error.
    bool next();
    // The row's values, each at most `maxChars` characters.
    std::vector<SourceValue> values(qsizetype maxChars);

private:
    void *m_statement = nullptr;
    QStringList m_names;
    std::vector<char16_t> m_buffer;
};

// The ODBC connection handle under a QODBC connection's name, or null.
void *odbcConnectionHandle(const QString &qtConnectionName);

} // namespace legacy
