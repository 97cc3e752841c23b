/*
 * Keeps result rows as encoded blocks packed into large chunks, with the shown order held as a
 * vector of pointers into them. Each block starts with one 32-bit offset per column, NullOffset
 * for null, followed by the values: strings and blobs as a 32-bit length plus bytes, integers as
 * 64 bits, dates as days from the Firebird epoch, and times in tenths of a millisecond. Rows are
 * never freed one by one: an edit stores a new block and repoints the slot, and clear gives
 * standard-size chunks to a shared pool. While filtered, m_all holds every row and m_rows the
 * shown subset in the same relative order.
 */
#include "database/RowStore.h"

#include "database/Encoding.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace db {

static_assert(RowStore::PooledChunksMax * RowStore::ChunkBytes <= std::size_t(64) << 20,
              "the pool of freed chunks keeps at most 64 MiB");

namespace {
constexpr std::size_t ChunkSize = RowStore::ChunkBytes;

using encoding::FbEpochJulian;
using encoding::put;
using encoding::readAt;

// A 32-bit length prefix, then the raw bytes; value reads the same layout back.
void putBytes(std::vector<char> &out, const QByteArray &bytes)
{
    put<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.constData(), bytes.constData() + bytes.size());
}

// Freed chunks are kept for the next result: touching fresh pages costs far
// more than the copy itself on the machines we run on, and a list that is
// reopened (refresh, new search) needs the same amount again. The pool keeps
// at most RowStore::PooledChunksMax of them: a long list once scrolled to its
// end does not keep its memory for the rest of the run.
class ChunkPool
{
public:
    // A single pool for the whole process; its mutex lets stores on different threads take and
    // give chunks.
    static ChunkPool &instance()
    {
        static ChunkPool pool;
        return pool;
    }
    std::unique_ptr<char[]> take()
    {
        std::lock_guard lock(m_mutex);
        // An empty pool gives null, and store then allocates a fresh chunk.
        if (m_free.empty())
            return nullptr;
        auto chunk = std::move(m_free.back());
        m_free.pop_back();
        return chunk;
    }
    void give(std::unique_ptr<char[]> chunk)
    {
        std::lock_guard lock(m_mutex);
        // Past the cap the chunk is not kept; it is freed when the unique_ptr argument goes out of
        // scope.
        if (m_free.size() < RowStore::PooledChunksMax)
            m_free.push_back(std::move(chunk));
    }
    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_free.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<char[]>> m_free;
};

} // namespace

RowStore::RowStore() = default;

RowStore::~RowStore()
{
    clear();
}

void RowStore::setColumns(const QVector<FieldDef> &columns)
{
    // Clears first because the blocks already stored were encoded for the old column list.
    clear();
    m_columns = columns;
}

int RowStore::columnIndex(const QString &name) const
{
    // Case-insensitive; the first matching column wins, -1 when none matches.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool RowStore::isNull(int row, int column) const
{
    // No bounds check: row and column must be valid.
    const char *r = m_rows[static_cast<std::size_t>(row)];
    // Column c's offset sits at byte 4*c of the row block; offsets count from the block's start.
    return readAt<std::uint32_t>(r + sizeof(std::uint32_t) * static_cast<std::size_t>(column)) == NullOffset;
}

QVariant RowStore::value(int row, int column) const
{
    const char *r = m_rows[static_cast<std::size_t>(row)];
    const std::uint32_t off = readAt<std::uint32_t>(r + sizeof(std::uint32_t) * static_cast<std::size_t>(column));
    if (off == NullOffset)
        return QVariant();
    const char *p = r + off;
    switch (m_columns[column].type) {
    case FieldType::String:
    case FieldType::TextBlob: {
        const auto len = readAt<std::uint32_t>(p);
        return QString::fromUtf8(p + 4, static_cast<qsizetype>(len));
    }
    case FieldType::Blob: {
        const auto len = readAt<std::uint32_t>(p);
        return QByteArray(p + 4, static_cast<qsizetype>(len));
    }
    case FieldType::Integer:
        // Integer is stored as 64 bits like LargeInt and narrowed to int here.
        return static_cast<int>(readAt<qint64>(p));
    case FieldType::LargeInt:
        return readAt<qint64>(p);
    case FieldType::Float:
        return readAt<double>(p);
    case FieldType::Boolean:
        return *p != 0;
    case FieldType::Date:
        // Day numbers are relative to the Firebird epoch: a stored 0 gives Julian day 2400001.
        return QDate::fromJulianDay(readAt<qint32>(p) + FbEpochJulian);
    case FieldType::Time:
        // Stored in tenths of a millisecond: 10:00 is kept as 360000000 and divides back to
        // 36000000 ms.
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(readAt<quint32>(p) / 10));
    case FieldType::DateTime: {
        const auto d = readAt<qint32>(p);
        const auto t = readAt<quint32>(p + 4);
        return QDateTime(QDate::fromJulianDay(d + FbEpochJulian),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)));
    }
    }
    // Reached only for a type value outside the cases above.
    return QVariant();
}

// Gives the raw day and milliseconds without building QDate or QDateTime; a Time reports day 0,
// and a null or non-date column returns false leaving the outputs untouched.
bool RowStore::dateTimeParts(int row, int column, qint64 *julianDay, int *msecs) const
{
    const char *r = m_rows[static_cast<std::size_t>(row)];
    const std::uint32_t off = readAt<std::uint32_t>(r + sizeof(std::uint32_t) * static_cast<std::size_t>(column));
    if (off == NullOffset)
        return false;
    const char *p = r + off;
    switch (m_columns[column].type) {
    case FieldType::Date:
        *julianDay = readAt<qint32>(p) + FbEpochJulian;
        *msecs = 0;
        return true;
    case FieldType::Time:
        *julianDay = 0;
        *msecs = static_cast<int>(readAt<quint32>(p) / 10);
        return true;
    case FieldType::DateTime:
        *julianDay = readAt<qint32>(p) + FbEpochJulian;
        *msecs = static_cast<int>(readAt<quint32>(p + 4) / 10);
        return true;
    default:
        return false;
    }
}

QVector<QVariant> RowStore::rowValues(int row) const
{
    QVector<QVariant> values;
    values.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        values.append(value(row, c));
    return values;
}

// Values past the end of `values` read as null through QVector::value. The header is zero-filled
// first and each offset is written once its value is appended.
void RowStore::encodeRow(const QVector<FieldDef> &columns, const QVector<QVariant> &values, std::vector<char> &out)
{
    const std::size_t n = static_cast<std::size_t>(columns.size());
    out.assign(n * sizeof(std::uint32_t), '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const QVariant &v = values.value(static_cast<int>(i));
        std::uint32_t off = NullOffset;
        if (!v.isNull()) {
            // Taken before appending, so the offset points at the value's first byte.
            off = static_cast<std::uint32_t>(out.size());
            switch (columns[static_cast<int>(i)].type) {
            case FieldType::String:
            case FieldType::TextBlob:
                putBytes(out, v.toString().toUtf8());
                break;
            case FieldType::Blob:
                putBytes(out, v.toByteArray());
                break;
            case FieldType::Integer:
            case FieldType::LargeInt:
                put<qint64>(out, v.toLongLong());
                break;
            case FieldType::Float:
                put<double>(out, v.toDouble());
                break;
            case FieldType::Boolean:
                out.push_back(v.toBool() ? 1 : 0);
                break;
            case FieldType::Date:
                put<qint32>(out, static_cast<qint32>(v.toDate().toJulianDay() - FbEpochJulian));
                break;
            case FieldType::Time:
                put<quint32>(out, static_cast<quint32>(v.toTime().msecsSinceStartOfDay()) * 10u);
                break;
            case FieldType::DateTime: {
                const QDateTime dt = v.toDateTime();
                put<qint32>(out, static_cast<qint32>(dt.date().toJulianDay() - FbEpochJulian));
                put<quint32>(out, static_cast<quint32>(dt.time().msecsSinceStartOfDay()) * 10u);
                break;
            }
            }
        }
        // Written through out.data() after the append, so it lands in the buffer even if the
        // append reallocated it.
        std::memcpy(out.data() + i * sizeof(std::uint32_t), &off, sizeof off);
    }
}

const char *RowStore::store(const char *block, std::size_t size)
{
    // A new chunk starts when there is none or the block does not fit; a block larger than
    // ChunkSize gets a chunk of exactly its own size.
    if (m_chunks.empty() || m_chunkUsed + size > m_chunkSize) {
        m_chunkSize = std::max(ChunkSize, size);
        // Only standard-size chunks come from the pool, matching clear, which returns only those.
        std::unique_ptr<char[]> chunk = m_chunkSize == ChunkSize ? ChunkPool::instance().take() : nullptr;
        if (!chunk)
            chunk = std::make_unique_for_overwrite<char[]>(m_chunkSize);
        m_chunks.push_back(std::move(chunk));
        m_chunkSizes.push_back(m_chunkSize);
        m_chunkUsed = 0;
    }
    char *dst = m_chunks.back().get() + m_chunkUsed;
    std::memcpy(dst, block, size);
    // Advances by the size rounded up to a multiple of 8, e.g. 13 bytes take 16, so every block
    // starts on an 8-byte boundary.
    m_chunkUsed += (size + 7) & ~std::size_t(7);
    return dst;
}

void RowStore::appendEncoded(const char *block, std::size_t size)
{
    // A fetched row is added to both lists while filtered, so it is shown straight away.
    m_rows.push_back(store(block, size));
    if (m_filtered)
        m_all.push_back(m_rows.back());
}

void RowStore::appendRow(const QVector<QVariant> &values)
{
    insertRow(rowCount(), values);
}

void RowStore::insertRow(int at, const QVector<QVariant> &values)
{
    std::vector<char> block;
    encodeRow(m_columns, values, block);
    const char *row = store(block.data(), block.size());
    // Finding the block currently at `at` in m_all keeps m_all and m_rows in the same relative
    // order, which shownFlags and reorder rely on.
    if (m_filtered) // before the shown row it goes before, or after every row
        m_all.insert(static_cast<std::size_t>(at) < m_rows.size()
                         ? std::find(m_all.begin(), m_all.end(), m_rows[static_cast<std::size_t>(at)])
                         : m_all.end(),
                     row);
    m_rows.insert(m_rows.begin() + at, row);
}

void RowStore::replaceRow(int row, const QVector<QVariant> &values)
{
    std::vector<char> block;
    encodeRow(m_columns, values, block);
    // The old block stays in its chunk until clear; only the slot in both lists is repointed,
    // found in m_all by its pointer.
    const char *stored = store(block.data(), block.size());
    const char *&slot = m_rows[static_cast<std::size_t>(row)];
    if (m_filtered)
        *std::find(m_all.begin(), m_all.end(), slot) = stored;
    slot = stored;
}

void RowStore::removeRow(int row)
{
    // The block's memory stays in its chunk; only the pointers are removed.
    if (m_filtered)
        m_all.erase(std::find(m_all.begin(), m_all.end(), m_rows[static_cast<std::size_t>(row)]));
    m_rows.erase(m_rows.begin() + row);
}

std::size_t RowStore::pooledChunks()
{
    return ChunkPool::instance().size();
}

// order[i] is the current index of the row that goes to position i, so it must name each shown row
// once. Example: m_all A B C with A and C shown, order {1,0} makes m_rows C A and m_all C B A;
// hidden rows keep their places.
void RowStore::reorder(const std::vector<int> &order)
{
    std::vector<const char *> rows;
    rows.reserve(order.size());
    for (int i : order)
        rows.push_back(m_rows[static_cast<std::size_t>(i)]);
    if (m_filtered) {
        // The shown rows' places in the whole list take them in the new order.
        const std::vector<char> shown = shownFlags();
        std::size_t next = 0;
        for (std::size_t i = 0; i < m_all.size(); ++i)
            if (shown[i])
                m_all[i] = rows[next++];
    }
    m_rows.swap(rows);
}

void RowStore::setShown(const std::vector<char> &shown)
{
    // The first filter saves the whole list; later ones filter it again from m_all, not from the
    // rows shown now.
    if (!m_filtered) {
        m_all = m_rows;
        m_filtered = true;
    }
    std::vector<const char *> rows;
    // The reserve counts only flags equal to 1, but any non-zero flag shows its row; flags past
    // the end of `shown` leave those rows hidden.
    rows.reserve(static_cast<std::size_t>(std::count(shown.begin(), shown.end(), 1)));
    for (std::size_t i = 0; i < m_all.size() && i < shown.size(); ++i)
        if (shown[i])
            rows.push_back(m_all[i]);
    m_rows.swap(rows);
}

void RowStore::showAll()
{
    if (!m_filtered)
        return;
    // Rows inserted, replaced or removed while filtered are already reflected in m_all, so they
    // survive the return to the full list.
    m_rows.swap(m_all);
    m_all = {};
    m_filtered = false;
}

std::vector<char> RowStore::shownFlags() const
{
    if (!m_filtered)
        return std::vector<char>(m_rows.size(), 1);
    std::vector<char> flags(m_all.size(), 0);
    std::size_t next = 0;
    // A single pass works because m_rows is a subsequence of m_all in the same order and each
    // block has its own address.
    for (std::size_t i = 0; i < m_all.size() && next < m_rows.size(); ++i)
        if (m_all[i] == m_rows[next]) {
            flags[i] = 1;
            ++next;
        }
    return flags;
}

// The key is a row's block pointer; the linear search gives -1 when that row is hidden or removed.
int RowStore::rowOfKey(const void *key) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), key);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

void RowStore::clear()
{
    m_rows.clear();
    m_all = {};
    m_filtered = false;
    // Only ChunkSize chunks go back to the pool; larger ones are freed here, and every row pointer
    // handed out before becomes invalid.
    for (std::size_t i = 0; i < m_chunks.size(); ++i)
        if (m_chunkSizes[i] == ChunkSize)
            ChunkPool::instance().give(std::move(m_chunks[i]));
    m_chunks.clear();
    m_chunkSizes.clear();
    m_chunkUsed = 0;
    m_chunkSize = 0;
}

} // namespace db
