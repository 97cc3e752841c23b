#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace rovenzia {

class Workbook;

// One sheet of a Workbook. Rows and columns count from 0 (row 0 is the
// spreadsheet's row 1, column 0 its column A). Setting a cell twice keeps the
// last value; a cell never set stays empty.
class Worksheet
{
public:
    // What one sheet of an Excel 97-2003 file can hold.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    // Longest text of one cell; longer text is cut there.
    static constexpr int MaxTextLength = 32767;

    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    const QString &name() const { return m_name; }

    void setNumber(int row, int column, double value);
    // Empty text leaves the cell empty.
    void setText(int row, int column, const QString &text);
    // Shown as dd/mm/yyyy; an invalid (null) date leaves the cell empty.
    void setDate(int row, int column, QDate date);
    // Shown as dd/mm/yyyy hh:mm; the date and time as given, no zone conversion.
    void setDateTime(int row, int column, const QDateTime &dateTime);

private:
    friend class Workbook;
    enum class Kind : quint8 { Number, Date, DateTime, Text };
    struct Cell
    {
        quint16 column;
        Kind kind;
        double number; // the value, or the date's serial day number
        int text;      // index into the workbook's shared strings
    };

    Worksheet(Workbook &book, const QString &name);
    void checkPosition(int row, int column) const;
    void put(int row, int column, Kind kind, double number, int text = -1);
    void writeDate(int row, int column, QDate date, double fraction, Kind kind, const QString &shownWhenTooOld);

    Workbook &m_book;
    QString m_name;
    std::vector<std::vector<Cell>> m_rows; // each row's cells ordered by column
};

// An Excel 97-2003 (.xls) workbook built in memory: BIFF8 records in an OLE2
// compound file. Text goes to the shared string table in UTF-16, numbers are
// numbers and dates are serial day numbers under a date format, so a
// spreadsheet program sorts and computes with them.
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Names are 1 to 31 characters without : \ / ? * [ ] and unique without
    // regard to case (what the file format allows).
    Worksheet &addSheet(const QString &name);
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }

    // The whole .xls file.
    QByteArray toXls() const;

    // Writes the file in one piece: into a temporary beside it, renamed over
    // the target only when complete, so a failure leaves no partial file and
    // an existing file untouched. Throws rovenzia::Error.
    void save(const QString &fileName) const;

private:
    friend class Worksheet;
    int internString(const QString &text);
    QByteArray workbookStream() const;

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
};

} // namespace rovenzia
