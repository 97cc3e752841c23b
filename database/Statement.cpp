/*
 * Runs SQL through the Firebird OO API and turns fetched rows into RowStore's compact block
 * format. prepare parses `:name` parameters into `?` markers, prepares the text and reads both
 * metadata descriptions: describeOutput maps each result column to a FieldDef and an OutputSlot,
 * and describeInput gives each `?` a slot that points at one distinct name. For every execute or
 * openCursor, bindInput finds each name's value, picks a message layout for those values (a small
 * cache, most recent first) and fills the input buffer. Each fetched message then goes through
 * encodeFetched into the RowStore. m_transaction holds the cursor's or executing transaction while
 * blob outputs may still be read.
 */
#include "database/Statement.h"

#include "database/Database.h"
#include "database/Encoding.h"
#include "database/FbApi.h"
#include "platform/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace db {

using encoding::FbEpochJulian;
using encoding::readAt;
using encoding::writeAt;

namespace {

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;
// Upper bound, in bytes, of a VARYING parameter that roomFor rounds up and that a text parameter
// may reach before bindInput rejects it.
constexpr int MaxVarying = 32765;

int bytesPerChar(unsigned charset)
{
    // Only the low byte is matched against the charset ids.
    switch (charset & 0xFF) {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    default:
        return 1;
    }
}

bool isIdentChar(QChar c)
{
    // `$` counts as a name character, so `:A$B` is a single parameter named A$B.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Closes a blob when it goes out of scope on an error path; close() or
// cancel() on the normal path releases it.
class BlobHandle
{
public:
    explicit BlobHandle(IBlob *blob)
        : m_blob(blob)
    {
    }
    // cancel frees the interface when it succeeds; when it throws, release drops the reference
    // instead, so the blob is never leaked.
    ~BlobHandle()
    {
        if (!m_blob)
            return;
        fb::Status st;
        try {
            m_blob->cancel(&st);
        } catch (const FbException &) {
            m_blob->release();
        }
    }
    BlobHandle(const BlobHandle &) = delete;
    BlobHandle &operator=(const BlobHandle &) = delete;
    IBlob *operator->() const { return m_blob; }
    // After close the pointer is cleared, so the destructor has nothing left to cancel.
    void close(fb::Status &st)
    {
        m_blob->close(&st);
        m_blob = nullptr;
    }

private:
    IBlob *m_blob;
};

// Releases a reference-counted interface when it goes out of scope.
template <typename T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T *p)
        : m_p(p)
    {
    }
    ~Ref() { fb::release(m_p); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    void reset(T *p)
    {
        fb::release(m_p);
        m_p = p;
    }
    // Hands the pointer to the caller, who then owns the reference; the destructor releases
    // nothing.
    T *take()
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T *m_p = nullptr;
};

} // namespace

// Copies the text unchanged except for each `:name` outside literals, quoted names and comments,
// which becomes `?`; the upper-cased name is appended once per occurrence. Example: "select :id,
// ':x' from T where A = :Id" gives "select ?, ':x' from T where A = ?" with names [ID, ID].
ParsedSql parseNamedParameters(const QString &sql)
{
    ParsedSql result;
    result.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name runs to its closing quote (doubled quotes inside).
            qsizetype j = i + 1;
            // An unterminated quote ends with j == n, so mid takes the rest of the text and the
            // loop ends.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            result.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line comment is copied through its newline, or to the end of the text when there
            // is none.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n - 1;
            result.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = (j < 0) ? n - 1 : j + 1;
            result.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            result.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            result.sql += u'?';
            // j is one past the name; the loop's ++i puts i there again.
            i = j - 1;
        } else {
            result.sql += c;
        }
    }
    return result;
}

Statement::Statement(Database &database)
    : m_database(database)
{
}

Statement::~Statement()
{
    free();
}

// Closes any open cursor and frees the server-side statement, then forgets all metadata, so
// prepare can run again on the same object.
void Statement::free()
{
    closeCursor();
    fb::release(m_outMeta);
    if (m_statement) {
        fb::Status st;
        try {
            m_statement->free(&st);
            m_statement = nullptr;
        } catch (const FbException &) {
            // When free throws, the reference is still dropped so the object never keeps a
            // half-freed statement.
            m_statement->release();
            m_statement = nullptr;
        }
    }
    m_outputColumns.clear();
    m_slots.clear();
    clearInput();
}

// Drops every reference without asking the server to close or free anything, and forgets the
// transaction.
void Statement::abandon()
{
    fb::release(m_cursor);
    fb::release(m_outMeta);
    fb::release(m_statement);
    m_transaction = nullptr;
    m_outputColumns.clear();
    m_slots.clear();
    clearInput();
}

void Statement::clearInput()
{
    // Every cached input layout owns its metadata, which is released before the list is emptied.
    for (InputLayout &layout : m_inputLayouts)
        fb::release(layout.meta);
    m_inputLayouts.clear();
    fb::release(m_inputDesc);
    m_inputSlots.clear();
    m_inputNames.clear();
}

void Statement::prepare(const QString &sql, bool namedParameters)
{
    // A new prepare throws away the previous statement, its layouts and its parameter names.
    free();
    m_sql = sql;
    m_parsed = namedParameters ? parseNamedParameters(sql) : ParsedSql{sql, {}};
    IAttachment *att = m_database.attachment();
    ITransaction *tra = m_database.readTransaction();
    fb::Status st;
    const QByteArray text = m_parsed.sql.toUtf8();
    fb::guardedOn(m_database, [&] {
        // Prepared in the read transaction with dialect 3; output and input metadata are fetched
        // at the same time.
        m_statement = att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        const unsigned type = m_statement->getType(&st);
        // Both a plain select and a select for update count as select statements.
        m_isSelect = (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd);
        m_outMeta = m_statement->getOutputMetadata(&st);
        m_inputDesc = m_statement->getInputMetadata(&st);
    });
    // Output is described before input; describeInput uses m_parsed.names, which is already set
    // above.
    describeOutput();
    describeInput();
}

void Statement::describeInput()
{
    fb::Status st;
    fb::guardedOn(m_database, [&] {
        const unsigned n = m_inputDesc->getCount(&st);
        for (unsigned i = 0; i < n; ++i) {
            InputSlot slot{};
            // The low bit of a type is the nullability flag, so it is cleared to compare with the
            // SQL_* codes.
            slot.type = m_inputDesc->getType(&st, i) & ~1u;
            slot.charset = m_inputDesc->getCharSet(&st, i);
            slot.length = m_inputDesc->getLength(&st, i);
            slot.name = -1;
            // A `?` with no parsed name keeps -1, which bindInput rejects. A name that repeats
            // reuses its first index, so one value feeds every occurrence.
            if (i < static_cast<unsigned>(m_parsed.names.size())) {
                const QString &name = m_parsed.names[static_cast<int>(i)];
                slot.name = static_cast<int>(m_inputNames.indexOf(name));
                if (slot.name < 0) {
                    slot.name = static_cast<int>(m_inputNames.size());
                    m_inputNames.append(name);
                }
            }
            m_inputSlots.push_back(slot);
        }
    });
}

QStringList Statement::parameterNames() const
{
    return m_inputNames;
}

void Statement::describeOutput()
{
    fb::Status st;
    fb::guardedOn(m_database, [&] {
        const unsigned n = m_outMeta->getCount(&st);
        m_outputColumns.clear();
        m_slots.clear();
        for (unsigned i = 0; i < n; ++i) {
            FieldDef def;
            // The alias names the column in the FieldDef; the field name is used only when there
            // is no alias.
            def.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
            if (def.name.isEmpty())
                def.name = QString::fromUtf8(m_outMeta->getField(&st, i));
            def.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
            def.origin = QString::fromUtf8(m_outMeta->getField(&st, i));
            def.nullable = m_outMeta->isNullable(&st, i);
            OutputSlot slot{};
            slot.type = m_outMeta->getType(&st, i) & ~1u;
            slot.offset = m_outMeta->getOffset(&st, i);
            slot.nullOffset = m_outMeta->getNullOffset(&st, i);
            slot.length = m_outMeta->getLength(&st, i);
            slot.scale = m_outMeta->getScale(&st, i);
            const unsigned charset = m_outMeta->getCharSet(&st, i);
            switch (slot.type) {
            case SQL_VARYING:
            case SQL_TEXT:
                def.type = FieldType::String;
                // Length in bytes divided by the charset's width gives characters: a UTF8 column
                // of 40 bytes gives size 10.
                def.size = static_cast<int>(slot.length) / bytesPerChar(charset);
                def.fixedLength = slot.type == SQL_TEXT;
                break;
            case SQL_SHORT:
            case SQL_LONG:
                // A negative scale marks a NUMERIC/DECIMAL stored as an integer; encodeFetched
                // turns such values into doubles, so the field type is Float.
                def.type = slot.scale < 0 ? FieldType::Float : FieldType::Integer;
                break;
            case SQL_INT64:
                def.type = slot.scale < 0 ? FieldType::Float : FieldType::LargeInt;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                def.type = FieldType::Float;
                break;
            case SQL_TYPE_DATE:
                def.type = FieldType::Date;
                break;
            case SQL_TYPE_TIME:
                def.type = FieldType::Time;
                break;
            case SQL_TIMESTAMP:
                def.type = FieldType::DateTime;
                break;
            case SQL_BLOB:
                // Sub type 1 is text, and becomes a TextBlob; any other sub type stays a binary
                // Blob.
                slot.text = (m_outMeta->getSubType(&st, i) == 1);
                def.type = slot.text ? FieldType::TextBlob : FieldType::Blob;
                break;
            case SQL_BOOLEAN:
                def.type = FieldType::Boolean;
                break;
            default:
                throw DbError(QStringLiteral("Tipo di colonna non gestito (%1) per %2").arg(slot.type).arg(def.name));
            }
            def.scale = slot.scale;
            m_outputColumns.append(def);
            m_slots.push_back(slot);
        }
        // The output message buffer is zero-filled at the length the metadata asks for and reused
        // for every fetch.
        m_outBuffer.assign(m_outMeta->getMessageLength(&st), 0);
        // Widest encoded row without blobs: offsets, then at most 4 + length per column.
        m_maxRowSize = n * sizeof(std::uint32_t);
        // Each value gets 4 bytes of length prefix plus at least 8 bytes. Example: an INTEGER and
        // a 40-byte VARCHAR give 2*4 + (4+8) + (4+40) = 64 bytes.
        for (const OutputSlot &s : m_slots)
            m_maxRowSize += 4 + std::max<std::size_t>(s.length, 8);
    });
}

namespace {

// How a value travels; with its room, the signature of a message layout.
enum InputKind : unsigned { Described, Boolean, Int64, Double, Date, Time, Timestamp, Octets, Text };

// Most distinct input layouts kept per statement; the least recently used one is dropped when a
// new one is needed.
constexpr std::size_t MaxInputLayouts = 16;

// Room for a value of `bytes`: a power of two, so values of similar length
// share a message.
unsigned roomFor(qsizetype bytes)
{
    // Example: 100 bytes grows 32, 64, 128 and gets 128; an empty value gets 32. A value past
    // MaxVarying gets its exact size.
    const qsizetype needed = std::max<qsizetype>(bytes, 1);
    if (needed > MaxVarying)
        return static_cast<unsigned>(needed);
    unsigned room = 32;
    while (room < needed)
        room *= 2;
    return std::min<unsigned>(room, MaxVarying);
}

} // namespace

// Returns the metadata and filled buffer for one run. A statement without parameters returns its
// described metadata and no buffer. Blob parameters are written as new blobs in `transaction`.
Statement::BoundInput Statement::bindInput(const QVariantMap &params, ITransaction *transaction)
{
    if (!m_statement)
        throw rovenzia::ProgrammingError(QStringLiteral("Statement executed before it was prepared"));
    const auto n = static_cast<unsigned>(m_inputSlots.size());

    // Values by name: the key as written, else ignoring case and a leading ':'.
    QHash<QString, QVariant> byName;
    bool byNameFilled = false;
    // One pointer per distinct name; it points into params or into byName, and both live until
    // this call returns.
    m_values.assign(static_cast<std::size_t>(m_inputNames.size()), nullptr);
    for (unsigned i = 0; i < n; ++i) {
        const int name = m_inputSlots[i].name;
        if (name < 0)
            throw rovenzia::ProgrammingError(QStringLiteral("Parameter %1 has no name in: %2").arg(i + 1).arg(m_sql));
        // A name already resolved for an earlier `?` is not looked up again.
        if (m_values[static_cast<std::size_t>(name)])
            continue;
        const QString &key = m_inputNames[name];
        const auto exact = params.constFind(key);
        if (exact != params.cend()) {
            m_values[static_cast<std::size_t>(name)] = &exact.value();
            continue;
        }
        // The case-folded copy of params is built only once, and only when some name has no exact
        // match. Example: a key ":id" matches parameter ID.
        if (!byNameFilled) {
            for (auto it = params.cbegin(); it != params.cend(); ++it) {
                QString upper = it.key().toUpper();
                if (upper.startsWith(u':'))
                    upper.remove(0, 1);
                byName.insert(upper, it.value());
            }
            byNameFilled = true;
        }
        const auto found = byName.constFind(key);
        if (found == byName.cend())
            throw rovenzia::ProgrammingError(QStringLiteral("Parameter %1 has no value in: %2").arg(key, m_sql));
        m_values[static_cast<std::size_t>(name)] = &found.value();
    }
    if (n == 0)
        return {m_inputDesc, nullptr};

    // How every value travels, and the layout that takes it: a value the
    // described field takes as it is (a null, a text that fits its column, a
    // double, date or time of the column's type) keeps that field, so rows
    // differing only in such values share one message.
    m_kinds.assign(n, Described);
    // Two entries per parameter, the kind and the room. Together they are the key under which a
    // built layout is looked up again.
    m_signature.assign(2 * std::size_t{n}, 0);
    m_bytes.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        const InputSlot &slot = m_inputSlots[i];
        const QVariant &v = *m_values[static_cast<std::size_t>(slot.name)];
        unsigned kind = Described;
        unsigned room = 0;
        if (v.isValid() && !v.isNull()) {
            // A blob parameter keeps kind Described: its bytes are kept here and written as a blob
            // when the buffer is filled.
            if (slot.type == SQL_BLOB) {
                m_bytes[i] = (v.typeId() == QMetaType::QByteArray) ? v.toByteArray() : v.toString().toUtf8();
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                    if (slot.type == SQL_BOOLEAN) {
                        kind = Boolean;
                        break;
                    }
                    // A bool for a non-boolean column travels as a 64-bit integer.
                    [[fallthrough]];
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::ULong:
                    kind = Int64;
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    kind = Double;
                    break;
                case QMetaType::QDate:
                    kind = Date;
                    break;
                case QMetaType::QTime:
                    kind = Time;
                    break;
                case QMetaType::QDateTime:
                    kind = Timestamp;
                    break;
                case QMetaType::QByteArray:
                    m_bytes[i] = v.toByteArray();
                    kind = Octets;
                    room = roomFor(m_bytes[i].size());
                    break;
                default:
                    m_bytes[i] = v.toString().toUtf8();
                    // The byte length is checked, not the character count, because the VARYING
                    // room is counted in bytes.
                    if (m_bytes[i].size() > MaxVarying)
                        throw DbError(
                            QStringLiteral("Testo troppo lungo per il parametro %1").arg(m_inputNames[slot.name]));
                    kind = Text;
                    room = roomFor(m_bytes[i].size());
                    break;
                }
            }
        }
        m_kinds[i] = kind;
        // Example: "abc" for a UTF8 VARCHAR of 20 bytes fits and stays Described with room 0. A
        // 30-byte text for the same column becomes (Text, 32) and needs a layout of its own.
        const bool asDescribed = (kind == Text && slot.type == SQL_VARYING && slot.charset != CharsetNone
                                  && m_bytes[i].size() <= static_cast<qsizetype>(slot.length))
                                 || (kind == Double && slot.type == SQL_DOUBLE)
                                 || (kind == Date && slot.type == SQL_TYPE_DATE)
                                 || (kind == Time && slot.type == SQL_TYPE_TIME)
                                 || (kind == Timestamp && slot.type == SQL_TIMESTAMP);
        m_signature[2 * i] = asDescribed ? unsigned{Described} : kind;
        m_signature[2 * i + 1] = asDescribed ? 0 : room;
    }

    fb::Status st;
    try {
        // The message for this signature: built once, then reused.
        auto layout = std::find_if(m_inputLayouts.begin(), m_inputLayouts.end(),
                                   [&](const InputLayout &l) { return l.signature == m_signature; });
        if (layout == m_inputLayouts.end()) {
            // The builder starts from the described metadata, so only the fields listed in the
            // signature are changed.
            Ref<IMetadataBuilder> builder(m_inputDesc->getBuilder(&st));
            for (unsigned i = 0; i < n; ++i) {
                const InputSlot &slot = m_inputSlots[i];
                const unsigned kind = m_signature[2 * i];
                const unsigned room = m_signature[2 * i + 1];
                if (kind == Described)
                    continue; // a null or a blob keeps the described type
                // The scale is cleared, so an Int64 or Double value is sent as it is and the
                // engine converts it to the column's scale.
                builder->setScale(&st, i, 0);
                switch (kind) {
                case Int64:
                    // The +1 sets the nullable bit, so any of these fields may also carry a null.
                    builder->setType(&st, i, SQL_INT64 + 1);
                    builder->setLength(&st, i, sizeof(ISC_INT64));
                    break;
                case Double:
                    builder->setType(&st, i, SQL_DOUBLE + 1);
                    builder->setLength(&st, i, sizeof(double));
                    break;
                case Date:
                    builder->setType(&st, i, SQL_TYPE_DATE + 1);
                    builder->setLength(&st, i, sizeof(ISC_DATE));
                    break;
                case Time:
                    builder->setType(&st, i, SQL_TYPE_TIME + 1);
                    builder->setLength(&st, i, sizeof(ISC_TIME));
                    break;
                case Timestamp:
                    builder->setType(&st, i, SQL_TIMESTAMP + 1);
                    builder->setLength(&st, i, sizeof(ISC_TIMESTAMP));
                    break;
                case Octets:
                    builder->setType(&st, i, SQL_VARYING + 1);
                    builder->setCharSet(&st, i, CharsetOctets);
                    builder->setLength(&st, i, room);
                    break;
                case Text:
                    builder->setType(&st, i, SQL_VARYING + 1);
                    // A text keeps the charset of a character column; for any other column type,
                    // or for a column without a charset, it is sent as UTF8.
                    builder->setCharSet(&st, i,
                                        (slot.type == SQL_VARYING || slot.type == SQL_TEXT)
                                                && slot.charset != CharsetNone
                                            ? slot.charset
                                            : CharsetUtf8);
                    builder->setLength(&st, i, room);
                    break;
                default: // Boolean keeps the described type
                    break;
                }
            }
            InputLayout built;
            built.signature = m_signature;
            built.meta = builder->getMetadata(&st);
            built.length = built.meta->getMessageLength(&st);
            built.offsets.resize(3 * std::size_t{n});
            // Three values per parameter are cached: value offset, null offset, and length.
            for (unsigned i = 0; i < n; ++i) {
                built.offsets[3 * i] = built.meta->getOffset(&st, i);
                built.offsets[3 * i + 1] = built.meta->getNullOffset(&st, i);
                built.offsets[3 * i + 2] = built.meta->getLength(&st, i);
            }
            if (m_inputLayouts.size() == MaxInputLayouts) {
                fb::release(m_inputLayouts.back().meta);
                m_inputLayouts.pop_back();
            }
            // The new layout goes to the front. The front is the one used below, and the back is
            // the one evicted when the cache is full.
            m_inputLayouts.insert(m_inputLayouts.begin(), std::move(built));
        } else if (layout != m_inputLayouts.begin()) {
            // A reused layout moves to the front, keeping the list in most-recently-used order.
            std::rotate(m_inputLayouts.begin(), layout, layout + 1);
        }
        const InputLayout &used = m_inputLayouts.front();

        if (m_inputBuffer.size() < used.length)
            m_inputBuffer.resize(used.length);
        unsigned char *buf = m_inputBuffer.data();
        for (unsigned i = 0; i < n; ++i) {
            const InputSlot &slot = m_inputSlots[i];
            const QVariant &v = *m_values[static_cast<std::size_t>(slot.name)];
            unsigned char *p = buf + used.offsets[3 * i];
            const bool null = !v.isValid() || v.isNull();
            writeAt<ISC_SHORT>(buf + used.offsets[3 * i + 1], null ? -1 : 0);
            if (null) {
                // The engine reads no value under a null flag; a null text's
                // length is cleared all the same, not its whole room.
                std::memset(p, 0, slot.type == SQL_VARYING ? 2 : used.offsets[3 * i + 2]);
                continue;
            }
            switch (m_kinds[i]) {
            case Octets:
            case Text:
                // A VARYING value is a 2-byte length followed by the bytes; room was sized to hold
                // them.
                writeAt<ISC_USHORT>(p, static_cast<ISC_USHORT>(m_bytes[i].size()));
                std::memcpy(p + 2, m_bytes[i].constData(), static_cast<std::size_t>(m_bytes[i].size()));
                break;
            case Int64:
                writeAt<ISC_INT64>(p, v.toLongLong());
                break;
            case Double:
                writeAt<double>(p, v.toDouble());
                break;
            case Boolean:
                *p = v.toBool() ? 1 : 0;
                break;
            case Date:
                // A date is sent as its count of days from the Firebird epoch, found by
                // subtracting that epoch's Julian day.
                writeAt<ISC_DATE>(p, static_cast<ISC_DATE>(v.toDate().toJulianDay() - FbEpochJulian));
                break;
            case Time:
                // ISC_TIME counts tenths of a millisecond, hence the factor of 10.
                writeAt<ISC_TIME>(p, static_cast<ISC_TIME>(v.toTime().msecsSinceStartOfDay()) * 10u);
                break;
            case Timestamp: {
                const QDateTime dt = v.toDateTime();
                writeAt<ISC_DATE>(p, static_cast<ISC_DATE>(dt.date().toJulianDay() - FbEpochJulian));
                writeAt<ISC_TIME>(p + 4, static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10u);
                break;
            }
            default: { // Described and not null: a blob
                ISC_QUAD id{};
                BlobHandle blob(m_database.attachment()->createBlob(&st, transaction, &id, 0, nullptr));
                const QByteArray &data = m_bytes[i];
                // The data is written in segments of at most 32000 bytes. If one throws,
                // BlobHandle cancels the half-written blob.
                for (qsizetype pos = 0; pos < data.size(); pos += 32000) {
                    const qsizetype len = std::min<qsizetype>(32000, data.size() - pos);
                    blob->putSegment(&st, static_cast<unsigned>(len), data.constData() + pos);
                }
                blob.close(st);
                // The field receives the new blob's id, which stays valid in the transaction that
                // created it.
                std::memcpy(p, &id, sizeof id);
                break;
            }
            }
        }
        return {used.meta, buf};
    } catch (const FbException &e) {
        fb::rethrowOn(m_database, e);
    }
}

QVariantMap Statement::execute(const QVariantMap &params)
{
    // A statement on its own is a unit of its own; inside a unit it joins it
    // (a failed statement leaves nothing behind, so no savepoint is needed).
    UnitOfWork unit(m_database, UnitOfWork::Nesting::Join);
    // The work transaction is read after the unit is joined, so a statement outside any unit still
    // gets one.
    ITransaction *tra = m_database.workTransaction();
    const BoundInput input = bindInput(params, tra);
    fb::Status st;
    QVariantMap out;
    const bool hasOutput = !m_slots.empty();
    fb::guardedOn(m_database, [&] {
        m_statement->execute(&st, tra, input.meta, input.message, hasOutput ? m_outMeta : nullptr,
                             hasOutput ? m_outBuffer.data() : nullptr);
    });
    // A statement with output (such as RETURNING or a procedure's results) fills m_outBuffer with
    // one row. That row is encoded through a temporary RowStore and returned by column name.
    if (hasOutput) {
        // Blob outputs are read in the transaction that produced them.
        m_transaction = tra;
        RowStore rows;
        rows.setColumns(m_outputColumns);
        try {
            encodeFetched(rows);
        } catch (...) {
            m_transaction = nullptr;
            throw;
        }
        m_transaction = nullptr;
        for (int c = 0; c < m_outputColumns.size(); ++c)
            out.insert(m_outputColumns[c].name, rows.value(0, c));
    }
    // The unit is committed only when nothing above threw, so a failed statement's own unit is
    // rolled back.
    unit.commit();
    return out;
}

quint64 Statement::affectedRows()
{
    // Before prepare there is nothing to count, and 0 is returned.
    if (!m_statement)
        return 0;
    fb::Status st;
    return fb::guardedOn(m_database, [&] { return m_statement->getAffectedRecords(&st); });
}

void Statement::openCursor(const QVariantMap &params, RowStore &rows, Reading reading)
{
    closeCursor();
    ITransaction *tra = nullptr;
    // InWork reads inside the open unit of work and sees its uncommitted changes; any other
    // reading uses the read transaction.
    if (reading == Reading::InWork) {
        tra = m_database.workTransaction();
        if (!tra)
            throw rovenzia::ProgrammingError(QStringLiteral("A cursor in the unit of work needs an open unit"));
    } else {
        tra = m_database.readTransaction();
    }
    const BoundInput input = bindInput(params, tra);
    // The columns are set before the cursor opens, so the rows passed in match this statement's
    // output before the first fetch.
    rows.setColumns(m_outputColumns);
    fb::Status st;
    fb::guardedOn(m_database,
                  [&] { m_cursor = m_statement->openCursor(&st, tra, input.meta, input.message, m_outMeta, 0); });
    // The transaction is kept until closeCursor, so blob columns met during fetch are read in it.
    m_transaction = tra;
}

bool Statement::fetch(RowStore &rows)
{
    if (!m_cursor)
        return false;
    // The status object is made on first use and reused for every later fetch of this statement.
    if (!m_fetchStatus)
        m_fetchStatus = std::make_unique<fb::Status>();
    const int result = fb::guardedOn(m_database,
                                     [&] { return m_cursor->fetchNext(m_fetchStatus.get(), m_outBuffer.data()); });
    // Any result other than a row (including end of data) closes the cursor. Every later fetch
    // then returns false because m_cursor is null.
    if (result != IStatus::RESULT_OK) {
        closeCursor();
        return false;
    }
    encodeFetched(rows);
    return true;
}

void Statement::closeCursor()
{
    m_transaction = nullptr;
    if (!m_cursor)
        return;
    fb::Status st;
    try {
        // On success close frees the cursor. If it throws, the reference is still released, so the
        // cursor is never left half closed.
        m_cursor->close(&st);
        m_cursor = nullptr;
    } catch (const FbException &) {
        m_cursor->release();
        m_cursor = nullptr;
    }
}

QByteArray Statement::readBlob(const unsigned char *quadBytes)
{
    ISC_QUAD id;
    std::memcpy(&id, quadBytes, sizeof id);
    fb::Status st;
    QByteArray data;
    // A blob id is valid in the transaction that fetched it: the cursor's.
    BlobHandle blob(m_database.attachment()->openBlob(&st, m_transaction, &id, 0, nullptr));
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        // RESULT_SEGMENT means the buffer held only part of a segment; the loop keeps reading
        // until another result ends it.
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            data.append(buf, static_cast<qsizetype>(got));
        else
            break;
    }
    blob.close(st);
    return data;
}

// Builds one block: an offset table with one uint32 per column (NullOffset for a null), then the
// values. Example: "ab" and 7 give offsets 8 and 14, then a 4-byte length 2, "ab", and 7 as 8
// bytes, for a block of 22 bytes.
void Statement::encodeFetched(RowStore &rows)
{
    // The hot path of every fetch: one pass over the message buffer into a
    // scratch block sized for the widest row, then one copy into the store.
    const std::size_t n = m_slots.size();
    std::vector<char> &out = m_scratch;
    if (out.size() < m_maxRowSize)
        out.resize(m_maxRowSize);
    char *base = out.data();
    std::size_t pos = n * sizeof(std::uint32_t);
    const unsigned char *buf = m_outBuffer.data();
    auto putRaw = [&](const void *src, std::size_t len) {
        std::memcpy(base + pos, src, len);
        pos += len;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const OutputSlot &s = m_slots[i];
        std::uint32_t off = RowStore::NullOffset;
        // A null flag of 0 means the column has a value; any other flag leaves the offset at
        // NullOffset and writes nothing.
        if (readAt<ISC_SHORT>(buf + s.nullOffset) == 0) {
            off = static_cast<std::uint32_t>(pos);
            const unsigned char *p = buf + s.offset;
            switch (s.type) {
            case SQL_VARYING: {
                const std::uint32_t len = readAt<ISC_USHORT>(p);
                putRaw(&len, 4);
                putRaw(p + 2, len);
                break;
            }
            case SQL_TEXT: {
                std::uint32_t len = s.length;
                // Trailing blanks of a CHAR value are padding and are dropped: "AB  " is stored
                // with length 2.
                while (len > 0 && p[len - 1] == ' ')
                    --len;
                putRaw(&len, 4);
                putRaw(p, len);
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                const qint64 raw = s.type == SQL_SHORT  ? readAt<ISC_SHORT>(p)
                                   : s.type == SQL_LONG ? readAt<ISC_LONG>(p)
                                                        : readAt<ISC_INT64>(p);
                if (s.scale < 0) {
                    // A scaled integer becomes a double: 12345 with scale -2 gives 123.45.
                    const double d = static_cast<double>(raw) / std::pow(10.0, -s.scale);
                    putRaw(&d, 8);
                } else {
                    putRaw(&raw, 8);
                }
                break;
            }
            case SQL_FLOAT: {
                const double d = static_cast<double>(readAt<float>(p));
                putRaw(&d, 8);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
            case SQL_TIMESTAMP:
                // A timestamp is copied raw, its 4-byte date followed by its 4-byte time, as
                // dateTimeParts reads it back.
                putRaw(p, 8);
                break;
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
                putRaw(p, 4);
                break;
            case SQL_BOOLEAN:
                base[pos++] = *p ? 1 : 0;
                break;
            case SQL_BLOB: {
                const QByteArray data = fb::guardedOn(m_database, [&] { return readBlob(p); });
                const auto len = static_cast<std::uint32_t>(data.size());
                // A blob can exceed the scratch block. The block grows enough to keep m_maxRowSize
                // spare for the columns after it, and base is taken again because the resize may
                // move the data.
                if (out.size() < pos + 4 + len + m_maxRowSize) {
                    out.resize(pos + 4 + len + m_maxRowSize);
                    base = out.data();
                }
                putRaw(&len, 4);
                putRaw(data.constData(), len);
                break;
            }
            default:
                off = RowStore::NullOffset;
                break;
            }
        }
        // Each value's offset is written into the table only after the value, since pos is known
        // only then.
        std::memcpy(base + i * sizeof(std::uint32_t), &off, sizeof off);
    }
    // Only the bytes written are copied into the store; the scratch block is kept for the next
    // row.
    rows.appendEncoded(base, pos);
}

} // namespace db
