#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

enum class FieldType { String, Integer, LargeInt, Float, Date, Time, DateTime, Blob, TextBlob, Boolean };

struct FieldDef
{
    QString name;     // upper case as the database gives it (the alias)
    QString relation; // table the column comes from, when known
    QString origin;   // column name in that table
    FieldType type = FieldType::String;
    int size = 0;  // characters, for strings
    int scale = 0; // for scaled integers (NUMERIC), negative
    bool nullable = true;
    bool fixedLength = false; // CHAR: its trailing blanks are padding, not text
    bool isText() const { return type == FieldType::String || type == FieldType::TextBlob; }
};

// The fetched rows of a dataset, kept compact: every row is one block in a
// chunked arena (a table of offsets, then the values; strings as UTF-8),
// not one heap object per cell.
class RowStore
{
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    void setColumns(const QVector<FieldDef> &columns);
    const QVector<FieldDef> &columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    int columnIndex(const QString &name) const; // case-insensitive, -1 when missing

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    QVector<QVariant> rowValues(int row) const;
    // A date, time or date-time cell as its Julian day (0 for a time) and
    // milliseconds of the day, without building a QDateTime; false for null
    // and for other types. For passes over many rows.
    bool dateTimeParts(int row, int column, qint64 *julianDay, int *msecs) const;

    void appendRow(const QVector<QVariant> &values);
    void insertRow(int at, const QVector<QVariant> &values);
    void replaceRow(int row, const QVector<QVariant> &values);
    void removeRow(int row);
    void clear(); // rows only; shows every row again
    // Puts the rows in the given order (order[i] is the row that becomes row
    // i): the blocks stay where they are, only the row table changes. While
    // some rows are hidden the shown ones change places among themselves.
    void reorder(const std::vector<int> &order);

    // Hiding rows: the shown rows alone are the rows that everything above
    // addresses; the hidden ones wait aside, in their place in the whole
    // list. `shown` has one flag per row of the whole list.
    void setShown(const std::vector<char> &shown);
    void showAll();
    bool isFiltered() const { return m_filtered; }
    // One flag per row of the whole list (all set when nothing is hidden).
    std::vector<char> shownFlags() const;
    // A row's identity, which reordering and hiding keep.
    const void *rowKey(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    int rowOfKey(const void *key) const; // -1 when that row is not shown

    std::size_t memoryUsed() const
    {
        return m_chunks.size() * ChunkBytes + (m_rows.capacity() + m_all.capacity()) * sizeof(char *);
    }
    static constexpr std::size_t ChunkBytes = 1 << 20;
    // Freed chunks kept for the next result, at most (64 MiB).
    static constexpr std::size_t PooledChunksMax = 64;
    static std::size_t pooledChunks();

    // Fast path for the fetch loop: a row already encoded in the block format.
    void appendEncoded(const char *block, std::size_t size);

    // Encoding helpers for the block format.
    static void encodeRow(const QVector<FieldDef> &columns, const QVector<QVariant> &values, std::vector<char> &out);
    static constexpr std::uint32_t NullOffset = 0xFFFFFFFFu;

private:
    const char *store(const char *block, std::size_t size);

    QVector<FieldDef> m_columns;
    std::vector<const char *> m_rows; // the rows shown
    // While rows are hidden: the whole list, of which m_rows is a
    // subsequence in the same order.
    std::vector<const char *> m_all;
    bool m_filtered = false;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::size_t> m_chunkSizes;
    std::size_t m_chunkUsed = 0;
    std::size_t m_chunkSize = 0;
};

} // namespace db
