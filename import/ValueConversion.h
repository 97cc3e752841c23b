#pragma once

#include <QString>
#include <QVariant>

// How the legacy import turns a source value, read as the source's own text,
// into the value our column stores. Nothing changes silently: a value that
// cannot be stored as it is comes back with the reason, and the row is refused.
namespace legacy {

// One source value as read: null, or its text up to the reader's bound.
struct SourceValue
{
    bool isNull = true;
    QString text;
    bool cut = false; // the value goes on past `text`
};

// What our column holds.
enum class TargetKind {
    Text,      // VARCHAR or a text blob
    Integer,   // INTEGER
    SmallInt,  // SMALLINT
    Key,       // an INTEGER primary key the source gives: never negative
    Double,    // DOUBLE PRECISION
    Timestamp, // TIMESTAMP: years 1 to 9999
};

struct Converted
{
    QVariant value;  // null for a null source value
    QString problem; // empty: stored as it is; otherwise why it cannot be
};

// Source values longer than this are not read whole: none of our columns
// holds one, and reading it would cost the import its time.
inline constexpr qsizetype MaxSourceChars = 64 * 1024;

Converted convertValue(const SourceValue &value, TargetKind kind);

// The error list's line for a refused value: the table, the row's key, the
// column, the reason and the value as text that cannot upset the list (control
// characters shown as marks, cut short).
QString refusedValueLine(const QString &table, const SourceValue &key, const QString &column, const SourceValue &value,
                         const QString &problem);

} // namespace legacy
