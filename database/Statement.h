#pragma once

#include "database/RowStore.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace Firebird {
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

// One prepared statement in the shared transaction. Every value is bound as a
// parameter, never pasted into the SQL.
class Statement
{
public:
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

    // Runs a statement without a cursor; gives its outputs (RETURNING,
    // EXECUTE PROCEDURE) by name. Parameter names are matched ignoring case.
    QVariantMap execute(const QVariantMap &params);

    void openCursor(const QVariantMap &params, RowStore &rows);
    bool fetch(RowStore &rows); // appends one row; false at the end
    bool isCursorOpen() const { return m_cursor != nullptr; }
    void closeCursor();

private:
    struct Input;
    void bindInput(const QVariantMap &params, Input &input);
    void describeOutput();
    void encodeFetched(RowStore &rows);
    QByteArray readBlob(const unsigned char *quad);

    Database &m_database;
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

};

} // namespace db
