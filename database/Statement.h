#pragma once

#include "database/RowStore.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace Firebird {
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db {

class Database;
namespace fb {
class Status;
}

// SQL with ":NAME" parameters turned into "?" markers, literals, quoted
// names and comments skipped. `names` has one entry per marker (upper case).
struct ParsedSql
{
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParameters(const QString &sql);

// One prepared statement. Every value is bound as a parameter, never pasted
// into the SQL, and every parameter must be given a value (null included):
// one left out is a programming error that names it.
class Statement
{
public:
    // Where a cursor reads: the shared read-only transaction (a dataset's
    // cursor, which may stay open for long), or the open unit of work, whose
    // own changes it then sees (the cursor ends with the unit).
    enum class Reading { Shared, InWork };

    explicit Statement(Database &database);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // `namedParameters` off leaves ":" alone (PSQL blocks whose variables use it).
    void prepare(const QString &sql, bool namedParameters = true);
    bool isPrepared() const { return m_statement != nullptr; }
    void free();
    QString sql() const { return m_sql; }

    // Parameter names in the order of their first occurrence, upper case.
    QStringList parameterNames() const;
    bool returnsRows() const { return m_isSelect; }
    QVector<FieldDef> outputColumns() const { return m_outputColumns; }

    // Runs a statement without a cursor, in the open unit of work or in one
    // of its own committed at once; gives its outputs (RETURNING, EXECUTE
    // PROCEDURE) by name. Parameter names are matched ignoring case.
    QVariantMap execute(const QVariantMap &params);
    // Rows the last execute inserted, updated or deleted (asked of the
    // engine only when wanted: over a network it costs a round trip).
    quint64 affectedRows();

    void openCursor(const QVariantMap &params, RowStore &rows, Reading reading = Reading::Shared);
    bool fetch(RowStore &rows); // appends one row; false at the end
    bool isCursorOpen() const { return m_cursor != nullptr; }
    void closeCursor();
    // The connection went away under the statement: its handles are only
    // released; the next prepare starts afresh.
    void abandon();

private:
    struct BoundInput
    {
        Firebird::IMessageMetadata *meta;
        unsigned char *message; // null when there are no parameters
    };
    BoundInput bindInput(const QVariantMap &params, Firebird::ITransaction *transaction);
    void describeInput();
    void clearInput();
    void describeOutput();
    void encodeFetched(RowStore &rows);
    QByteArray readBlob(const unsigned char *quad);

    Database &m_database;
    Firebird::ITransaction *m_transaction = nullptr; // of the running execute or the open cursor
    QString m_sql;
    ParsedSql m_parsed;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    bool m_isSelect = false;
    QVector<FieldDef> m_outputColumns;
    struct OutputSlot
    {
        unsigned type;
        unsigned offset;
        unsigned nullOffset;
        unsigned length;
        int scale;
        bool text; // blob sub-type text
    };
    std::vector<OutputSlot> m_slots;
    std::vector<unsigned char> m_outBuffer;
    std::vector<char> m_scratch;
    std::size_t m_maxRowSize = 0;
    std::unique_ptr<fb::Status> m_fetchStatus; // reused: a status per row costs an allocation

    // The statement's own description of its parameters, read once.
    struct InputSlot
    {
        unsigned type;
        unsigned charset;
        unsigned length;
        int name; // into m_inputNames
    };
    Firebird::IMessageMetadata *m_inputDesc = nullptr;
    std::vector<InputSlot> m_inputSlots;
    QStringList m_inputNames; // unique, upper case
    // Messages built for the kinds and lengths of values seen so far: rows of
    // one import mostly share a few, so each is built once, not per row.
    struct InputLayout
    {
        std::vector<unsigned> signature;
        Firebird::IMessageMetadata *meta = nullptr;
        std::vector<unsigned> offsets; // value, null flag, per parameter
        unsigned length = 0;
    };
    std::vector<InputLayout> m_inputLayouts; // most recently used first
    std::vector<unsigned char> m_inputBuffer;
    std::vector<unsigned> m_kinds;          // per parameter, how its value is written
    std::vector<unsigned> m_signature;      // kind and room per parameter: the layout's key
    std::vector<const QVariant *> m_values; // per name
    std::vector<QByteArray> m_bytes;        // per parameter
};

} // namespace db
