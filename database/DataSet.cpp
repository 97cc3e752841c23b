#include "database/DataSet.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/Statement.h"
#include "platform/Errors.h"
#include "platform/Locale.h"

#include <QCollator>
#include <QScopedValueRollback>
#include <algorithm>

namespace db {

namespace {
constexpr int FetchChunk = 1000;

// Brings a value to the column's type before it enters the edit buffer: invalid or null give null;
// blank text for a number gives null, other text is parsed by the Italian locale helpers; a date
// into a text column is formatted as a date.
QVariant convertTo(FieldType type, int size, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::TextBlob: {
        QString s = v.typeId() == QMetaType::QDate ? locale_it::formatDate(v.toDate()) : v.toString();
        // Only String columns with a known size are cut: "ABCDEFG" into a String of size 5 becomes
        // "ABCDE"; TextBlob is never cut.
        if (type == FieldType::String && size > 0 && s.size() > size)
            s.truncate(size);
        return s;
    }
    case FieldType::Integer:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            return s.trimmed().isEmpty() ? QVariant() : QVariant(locale_it::integerFromText(s));
        }
        return v.toInt();
    case FieldType::LargeInt:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            return s.trimmed().isEmpty() ? QVariant() : QVariant(locale_it::largeIntegerFromText(s));
        }
        return v.toLongLong();
    case FieldType::Float:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            return s.trimmed().isEmpty() ? QVariant() : QVariant(locale_it::decimalFromText(s));
        }
        return v.toDouble();
    case FieldType::Date:
        return v.toDate();
    case FieldType::Time:
        return v.toTime();
    case FieldType::DateTime:
        // A plain date put into a DateTime column becomes midnight of that day.
        return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay()) : QVariant(v.toDateTime());
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::Boolean:
        return v.toBool();
    }
    // Reached only for a type outside the switch: the value passes through unchanged.
    return v;
}

// The statement's column of that name, in any case; null when it has none.
const FieldDef *columnNamed(const QVector<FieldDef> &fields, const QString &name)
{
    const auto found = std::find_if(fields.cbegin(), fields.cend(),
                                    [&](const FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    return found == fields.cend() ? nullptr : &*found;
}

// Quotes an identifier and doubles any quote inside it, so a"b becomes "a""b"; the quoting also
// keeps the name's exact case.
QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Blank means invalid, null, or an empty string; spaces alone are not blank here (checkRequired
// tests those separately).
bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Null sorts before every value and two nulls are equal; when a is text both sides compare as
// locale-aware text; otherwise QVariant::compare, where an unordered pair counts as equal.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString());
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}
} // namespace

// ---- Field ------------------------------------------------------------------

QString Field::name() const
{
    // A Field is only a dataset pointer and a column index: every accessor reads through the
    // dataset, so it always reflects the current record and edit buffer.
    return m_dataSet->fieldName(m_index);
}
FieldType Field::type() const
{
    return m_dataSet->fieldDef(m_index).type;
}
int Field::size() const
{
    return m_dataSet->fieldDef(m_index).size;
}
bool Field::isRequired() const
{
    // Required names are kept upper-case in the dataset, and the test ignores case.
    return m_dataSet->m_required.contains(name(), Qt::CaseInsensitive);
}
void Field::setRequired(bool required)
{
    // removeAll before append keeps one entry per name, so setting the same field required twice
    // does not duplicate it.
    const QString n = name().toUpper();
    m_dataSet->m_required.removeAll(n);
    if (required)
        m_dataSet->m_required.append(n);
}
bool Field::isCalculated() const
{
    // Calculated fields are numbered after the stored columns: with 5 columns, the first
    // calculated field has index 5.
    return m_index >= m_dataSet->m_rows.columnCount();
}
bool Field::isNull() const
{
    return value().isNull();
}
QVariant Field::value() const
{
    return m_dataSet->currentValue(m_index);
}
QVariant Field::oldValue() const
{
    // The value as read applies only during an edit or insert and within the buffer; in browse
    // mode it is the current value.
    if (m_dataSet->isEditing() && m_index < m_dataSet->m_oldValues.size())
        return m_dataSet->m_oldValues[m_index];
    return value();
}
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return locale_it::generalDecimal(v.toDouble());
    if (v.typeId() == QMetaType::QDate)
        return locale_it::formatDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? locale_it::formatDate(dt.date()) : locale_it::formatDateTime(dt);
    }
    return v.toString();
}
int Field::asInteger() const
{
    return value().toInt();
}
double Field::asFloat() const
{
    return value().toDouble();
}
QDate Field::asDate() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}
QByteArray Field::asBytes() const
{
    return value().toByteArray();
}
void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(m_index, value);
}

// ---- DataSet ------------------------------------------------------------------

DataSet::DataSet(Database &database, QObject *parent)
    : QObject(parent)
    , m_database(&database)
{
    // Registering lets the database reach this dataset later, through databaseDestroyed, when the
    // database goes first.
    m_database->registerDataSet(this);
}

DataSet::~DataSet()
{
    // A dataset being destroyed notifies nobody: its receivers may be half
    // destroyed themselves (a window's widgets go before its datasets).
    blockSignals(true);
    try {
        // Any edit is dropped, not posted, and errors are swallowed, since a destructor must not
        // throw.
        closeWithoutPosting();
    } catch (...) {
    }
    // m_database is null here when databaseDestroyed already ran.
    if (m_database)
        m_database->unregisterDataSet(this);
}

Database &DataSet::database() const
{
    return db();
}

Database &DataSet::db() const
{
    // Every database access goes through this check, so a dataset that outlived its database fails
    // with a clear programming error.
    if (!m_database)
        throw rovenzia::ProgrammingError(
            QStringLiteral("Dataset %1 used after its database was destroyed").arg(objectName()));
    return *m_database;
}

void DataSet::databaseDestroyed()
{
    // The statement is abandoned, not closed, then all rows, the edit buffer and the database
    // pointer are dropped; later use throws from db().
    if (m_select)
        m_select->abandon();
    m_select.reset();
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_current = -1;
    m_editValues.clear();
    m_oldValues.clear();
    m_database = nullptr;
}

void DataSet::setSql(const QString &selectSql)
{
    // close posts a pending edit first; clearing m_leanSql and the statement makes the next open
    // prepare the new SQL.
    close();
    m_selectSql = selectSql;
    m_leanSql = nullptr;
    m_select.reset();
}

void DataSet::setTableName(const QString &table)
{
    // The table is both read and written; keys and SQL are cleared so ensureSelect rebuilds
    // "select * from TABLE order by key" on the next open.
    close();
    m_table = table.toUpper();
    m_updateTable = m_table;
    m_keyFields.clear();
    m_selectSql.clear();
    m_select.reset();
}

void DataSet::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    // Names are stored upper-case; the dataset is not closed, so this only affects later posts and
    // deletes.
    m_updateTable = table.toUpper();
    m_keyFields.clear();
    for (const QString &k : keyFields)
        m_keyFields.append(k.toUpper());
}

void DataSet::setKeyFields(const QStringList &keyFields)
{
    m_keyFields.clear();
    for (const QString &k : keyFields)
        m_keyFields.append(k.toUpper());
}

QStringList DataSet::keyFields()
{
    // Key fields are looked up lazily, on first need.
    loadKeyFields();
    return m_keyFields;
}

void DataSet::loadKeyFields()
{
    // Nothing to look up without an update table, and keys set by hand or already loaded are kept.
    if (m_updateTable.isEmpty() || !m_keyFields.isEmpty())
        return;
    // The primary key, or else the first unique index (the older tables have
    // only a unique index named PK_...).
    static const QString keySql = QStringLiteral(
        "select trim(s.RDB$FIELD_NAME) from RDB$INDICES i "
        "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "left join RDB$RELATION_CONSTRAINTS c on c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "where i.RDB$RELATION_NAME = :T and i.RDB$UNIQUE_FLAG = 1 "
        "order by case when c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' then 0 else 1 end, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION");
    Statement st(db());
    st.prepare(keySql);
    RowStore rows;
    st.openCursor({{QStringLiteral("T"), m_updateTable}}, rows);
    while (st.fetch(rows)) {
    }
    // Keep only the columns of the first index listed.
    static const QString indexSql = QStringLiteral(
        "select first 1 trim(i.RDB$INDEX_NAME) from RDB$INDICES i "
        "left join RDB$RELATION_CONSTRAINTS c on c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "where i.RDB$RELATION_NAME = :T and i.RDB$UNIQUE_FLAG = 1 "
        "order by case when c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' then 0 else 1 end, i.RDB$INDEX_NAME");
    // The chosen index: the primary key when there is one, otherwise the unique index whose name
    // sorts first.
    Statement first(db());
    first.prepare(indexSql);
    RowStore idx;
    first.openCursor({{QStringLiteral("T"), m_updateTable}}, idx);
    // A table with no unique index leaves the keys empty, and a later post of an edit or a delete
    // throws that the table has no key.
    if (!first.fetch(idx))
        return;
    // Only the first row was wanted, so the cursor is closed before the next statement.
    first.closeCursor();
    Statement segs(db());
    segs.prepare(QStringLiteral(
        "select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = :I order by RDB$FIELD_POSITION"));
    RowStore segRows;
    // The index's columns in key order: a key on (A, B) gives ["A", "B"].
    segs.openCursor({{QStringLiteral("I"), idx.value(0, 0)}}, segRows);
    while (segs.fetch(segRows)) {
    }
    for (int r = 0; r < segRows.rowCount(); ++r)
        m_keyFields.append(segRows.value(r, 0).toString());
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // Names are stored upper-case without a leading colon, so ":code" and "CODE" set the same
    // parameter.
    QString key = name.toUpper();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    m_params.insert(key, value);
}

QVariant DataSet::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

QStringList DataSet::paramNames() const
{
    // Parameter names come from the SQL text itself, not from what has been set.
    return parseNamedParameters(m_selectSql).names;
}

void DataSet::setMaster(DataSet *master)
{
    // Only one master at a time: every connection from the old master to this dataset is dropped
    // first.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (master) {
        // The detail reloads whenever the master moves or opens, and closes with it.
        connect(master, &DataSet::currentRowChanged, this, &DataSet::masterMoved);
        connect(master, &DataSet::opened, this, &DataSet::masterMoved);
        connect(master, &DataSet::closed, this, &DataSet::close);
    }
}

void DataSet::masterMoved()
{
    // An inactive detail stays closed, and one being edited keeps its rows and edit rather than
    // reloading under it.
    if (isActive() && !isEditing()) {
        close();
        open();
    }
}

void DataSet::ensureSelect()
{
    if (m_selectSql.isEmpty() && !m_table.isEmpty()) {
        loadKeyFields();
        m_selectSql = QStringLiteral("select * from ") + m_table;
        if (!m_keyFields.isEmpty())
            m_selectSql += QStringLiteral(" order by ") + m_keyFields.join(QStringLiteral(", "));
    }
    if (!m_select)
        m_select = std::make_unique<Statement>(db());
    // Prepared once per statement object; setSql, setTableName and setFilters reset m_select, so
    // the next call prepares again.
    if (!m_select->isPrepared()) {
        m_select->prepare(m_selectSql);
        if (!m_conditions.empty()) {
            // The plain statement names the conditions' fields; the cursor
            // reads the narrowed one, whose columns are the same.
            QVariantMap unused;
            m_select->prepare(narrowedSql(m_selectSql, QStringLiteral("*"), m_conditions, unused));
        }
    }
}

QVariantMap DataSet::boundParams() const
{
    // Starts from the parameters set by hand; with a master, its field values replace any
    // parameter of the same name.
    QVariantMap params = m_params;
    if (m_master) {
        // Parameters named like the master's fields take its current values;
        // with no master record they are null.
        const bool masterRow = m_master->isActive() && m_master->recNo() >= 0;
        for (const QString &name : parseNamedParameters(m_selectSql).names) {
            // With a master current on CODICE_CLIENTE = "C01", the parameter :CODICE_CLIENTE gets
            // "C01"; a name the master lacks keeps its set value, or null when none was set.
            const int i = masterRow ? m_master->fieldIndex(name) : -1;
            if (i >= 0)
                params.insert(name, m_master->valueAt(m_master->recNo(), i));
            else if (!params.contains(name))
                params.insert(name, QVariant());
        }
    }
    return params;
}

QString DataSet::narrowedSql(const QString &selectSql, const QString &columns,
                             const std::vector<FieldCondition> &conditions, QVariantMap &params) const
{
    // Wraps the statement as a derived table and adds one clause per condition, putting each
    // compared value into params.
    static const QString Alias = QStringLiteral("NARROWED_ROWS");
    // The columns come from the prepared select, so ensureSelect must have run first.
    const QVector<FieldDef> fields = m_select->outputColumns();
    QStringList lines{QStringLiteral("select %1 from (").arg(columns), selectSql, QStringLiteral(") ") + Alias,
                      QStringLiteral("where (1=1)")};
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        const FieldCondition &condition = conditions[c];
        const FieldDef *def = columnNamed(fields, condition.field);
        if (!def)
            throw rovenzia::ProgrammingError(
                QStringLiteral("Cannot filter %1 on %2: no such column").arg(objectName(), condition.field));
        const QString column = Alias + u'.' + quotedName(def->name);
        // The engine compares text without its trailing blanks, as a grid
        // shows it: "B12 " is "B12", and '' is '  '.
        QStringList equal;
        for (qsizetype v = 0; v < condition.values.size(); ++v) {
            // Condition 0 with two values gives the parameters NARROWED_0_0 and NARROWED_0_1 and
            // the test "col = :NARROWED_0_0 or col = :NARROWED_0_1".
            const QString name = QStringLiteral("NARROWED_%1_%2").arg(c).arg(v);
            params.insert(name, condition.values[v]);
            equal.append(QStringLiteral("%1 = :%2").arg(column, name));
        }
        // An empty value list matches no value: plain it selects nothing, or only nulls with
        // orNull; negated without orNull it selects every row.
        const QString any = equal.isEmpty() ? QStringLiteral("1=0") : equal.join(QStringLiteral(" or "));
        QString test;
        // The four cases match FieldCondition::accepts: nulls pass exactly when orNull is set for
        // a plain condition, or is not set for a negated one.
        if (!condition.negated)
            test = condition.orNull ? QStringLiteral("%1 is null or %2").arg(column, any) : any;
        else if (condition.orNull)
            test = QStringLiteral("%1 is not null and not (%2)").arg(column, any);
        else
            test = QStringLiteral("%1 is null or not (%2)").arg(column, any);
        lines.append(QStringLiteral("   and (%1)").arg(test));
    }
    return lines.join(u'\n');
}

bool DataSet::FieldCondition::accepts(const QVariant &value) const
{
    // The client-side twin of the narrowed SQL, used to test whether the current row still passes
    // new conditions.
    bool in = false;
    if (value.isNull() || !value.isValid()) {
        in = orNull;
    } else {
        for (const QVariant &v : values) {
            // A null among the values never matches anything; only orNull lets null rows in.
            if (v.isNull())
                continue;
            if (value.typeId() == QMetaType::QString || v.typeId() == QMetaType::QString) {
                // As the engine compares text: trailing blanks do not count.
                QString a = value.toString(), b = v.toString();
                while (a.endsWith(u' '))
                    a.chop(1);
                while (b.endsWith(u' '))
                    b.chop(1);
                in = a == b;
            } else {
                in = compareValues(value, v) == 0;
            }
            if (in)
                break;
        }
    }
    return negated ? !in : in;
}

void DataSet::setFilters(std::vector<FieldCondition> conditions, RowFilter rowFilter)
{
    // Unchanged conditions need no new query: only the row filter is replaced, client-side.
    if (conditions == m_conditions) {
        setRowFilter(std::move(rowFilter));
        return;
    }
    // Narrowing in the database is allowed only on read-only datasets.
    if (!conditions.empty() && !m_readOnly)
        throw rovenzia::ProgrammingError(
            QStringLiteral("Dataset %1 is not read-only: the database cannot narrow it").arg(objectName()));
    // A closed dataset just keeps the new filters; the next open applies them.
    if (!isActive()) {
        m_conditions = std::move(conditions);
        m_rowFilter = std::move(rowFilter);
        m_select.reset();
        return;
    }
    // The edit is posted first, so the current record's values are the ones tested and located.
    postPendingEdit();
    // The current record is found again by its key, or by all its values,
    // when it passes the new filters.
    QStringList names;
    QVariantList values;
    if (m_current >= 0 && m_current < m_rows.rowCount()) {
        // The current row is tested against both the new row filter and the new conditions; a row
        // that would vanish is not looked for.
        bool passes = !rowFilter || rowFilter(*this, m_current);
        for (const FieldCondition &condition : conditions) {
            const int i = m_rows.columnIndex(condition.field);
            passes = passes && i >= 0 && condition.accepts(m_rows.value(m_current, i));
        }
        if (passes) {
            names = keyFields();
            // Without a key, every non-blob column identifies the record.
            if (names.isEmpty())
                for (const FieldDef &f : m_rows.columns())
                    if (f.type != FieldType::Blob && f.type != FieldType::TextBlob)
                        names.append(f.name);
            for (const QString &name : names)
                values.append(m_rows.value(m_current, m_rows.columnIndex(name)));
        }
    }
    // Already posted above, so the close drops nothing.
    closeWithoutPosting();
    m_conditions = std::move(conditions);
    m_rowFilter = std::move(rowFilter);
    m_select.reset();
    open();
    // When the current record was dropped by the filters, open leaves the first row current.
    if (!names.isEmpty())
        locate(names, values);
}

QVariantList DataSet::distinctValues(const QString &fieldName, const std::vector<FieldCondition> &conditions)
{
    // A separate statement runs the query, so the dataset's own cursor, rows and current record
    // are not touched.
    ensureSelect();
    QVariantMap params = boundParams();
    const QVector<FieldDef> fields = m_select->outputColumns();
    const FieldDef *def = columnNamed(fields, fieldName);
    if (!def)
        throw rovenzia::ProgrammingError(
            QStringLiteral("Cannot list %1 of %2: no such column").arg(fieldName, objectName()));
    // The fields the lean statement must give: this one and the conditions'.
    QStringList needed{def->name};
    for (const FieldCondition &condition : conditions)
        if (const FieldDef *other = columnNamed(fields, condition.field); other && !needed.contains(other->name))
            needed.append(other->name);
    // m_leanSql, when set, gives a cheaper statement with only the needed columns; otherwise the
    // full SQL is narrowed.
    const QString selectSql = m_leanSql ? m_leanSql(needed) : m_selectSql;
    Statement statement(db());
    statement.prepare(narrowedSql(selectSql, QStringLiteral("distinct ") + quotedName(def->name), conditions, params));
    RowStore rows;
    statement.openCursor(params, rows);
    while (statement.fetch(rows)) {
    }
    QVariantList values;
    values.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row)
        values.append(rows.value(row, 0));
    return values;
}

void DataSet::open()
{
    if (isActive())
        return;
    ensureSelect();
    QVariantMap params = boundParams();
    if (!m_conditions.empty())
        narrowedSql(m_selectSql, QString(), m_conditions, params); // the values of the conditions' parameters
    m_select->openCursor(params, m_rows);
    m_state = DataSetState::Browse;
    m_current = -1;
    // Only one row is fetched at open; the rest come on demand.
    fetchMore(1);
    if (!m_sortField.isEmpty()) {
        // The order the user chose outlives a reopen, as long as the
        // statement still gives its field.
        const int idx = fieldIndex(m_sortField);
        if (idx >= 0)
            applySort(idx, m_sortAscending);
        else
            m_sortField.clear();
    }
    // So does a row filter.
    applyRowFilter();
    // After sorting and filtering, the first row is current, or -1 when no row is shown.
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_current < 0;
    emit opened();
    emit stateChanged();
    emit currentRowChanged(m_current);
}

void DataSet::close()
{
    if (!isActive())
        return;
    // The pending edit is posted first; if the post throws, the dataset stays open with its edit.
    postPendingEdit();
    closeWithoutPosting();
}

void DataSet::closeWithoutPosting()
{
    if (!isActive())
        return;
    // Closing drops any edit buffer without writing it.
    if (m_select)
        m_select->closeCursor();
    m_rows.clear();
    m_state = DataSetState::Inactive;
    m_current = -1;
    m_eof = m_bof = true;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    emit closed();
    emit stateChanged();
}

void DataSet::addPendingInput(QObject *owner, std::function<void()> handOver)
{
    // Pairs a control with a callback that hands its typed but unsent input to the dataset;
    // takePendingInput runs them before a post.
    m_pendingInput.emplace_back(owner, std::move(handOver));
}

void DataSet::takePendingInput()
{
    // Entries whose owner tests false are dropped, so their callbacks never run.
    std::erase_if(m_pendingInput, [](const auto &input) { return !input.first; });
    const auto inputs = m_pendingInput; // a hand-over may add or drop controls
    for (const auto &[owner, handOver] : inputs)
        if (owner)
            handOver();
}

void DataSet::updateRecord()
{
    // The flag blocks re-entry: a handler that triggers updateRecord again while answering the
    // request is ignored.
    if (m_updatingRecord || !isActive())
        return;
    const QScopedValueRollback<bool> updating(m_updatingRecord, true);
    emit updateRecordRequested();
}

void DataSet::postPendingEdit()
{
    // Views are asked to push their values, then typed input is taken; a modified edit is posted,
    // an untouched one is cancelled without touching the database.
    updateRecord();
    if (!isEditing())
        return;
    takePendingInput();
    if (m_modified)
        post();
    else
        cancel();
}

bool DataSet::allFetched() const
{
    // Everything is fetched when there is no statement or its cursor is closed.
    return !m_select || !m_select->isCursorOpen();
}

int DataSet::fetchMore(int count)
{
    if (allFetched())
        return 0;
    const int before = m_rows.rowCount();
    for (int i = 0; i < count; ++i)
        if (!m_select->fetch(m_rows))
            break;
    const int after = m_rows.rowCount();
    // The range is inclusive: 10 rows before and 3 fetched emits (10, 12).
    if (after > before)
        emit rowsAppended(before, after - 1);
    return after - before;
}

void DataSet::fetchAll()
{
    while (fetchMore(FetchChunk) > 0) {
    }
}

bool DataSet::isEmpty()
{
    // A new record being inserted makes the dataset non-empty even when no row is stored.
    return m_rows.rowCount() == 0 && !(m_state == DataSetState::Insert);
}

void DataSet::setCurrent(int row)
{
    // Leaving an insert posts it first; a new row stored at `at` pushes later rows down, so with
    // at = 3 a move to row 5 lands on what is now row 6.
    if (m_state == DataSetState::Insert) {
        const int at = m_insertAt;
        // Read before posting: an insert with no change is cancelled, adds no row and shifts
        // nothing.
        const bool inserted = m_modified;
        postPendingEdit();
        if (inserted && row >= at)
            ++row; // the rows from the new one on moved down by one
    }
    // Moving to the current row does nothing, and no signal is sent.
    if (row == m_current)
        return;
    postPendingEdit();
    m_current = row;
    emit currentRowChanged(m_current);
}

bool DataSet::setRecNo(int row)
{
    if (!isActive() || row < 0)
        return false;
    // Fetches at least a chunk, or as many as still needed, until the row exists or the cursor
    // runs out.
    while (row >= m_rows.rowCount() && fetchMore(std::max(FetchChunk, row - m_rows.rowCount() + 1)) > 0) {
    }
    if (row >= m_rows.rowCount())
        return false;
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

void DataSet::first()
{
    if (!isActive())
        return;
    if (m_rows.rowCount() > 0)
        setCurrent(0);
    // bof is set even on an empty dataset; eof only when there are no rows.
    m_bof = true;
    m_eof = m_rows.rowCount() == 0;
}

void DataSet::last()
{
    if (!isActive())
        return;
    // The last row is known only after every row is fetched.
    fetchAll();
    if (m_rows.rowCount() > 0)
        setCurrent(m_rows.rowCount() - 1);
    m_eof = true;
    m_bof = m_rows.rowCount() == 0;
}

void DataSet::next()
{
    if (!isActive())
        return;
    if (m_current + 1 >= m_rows.rowCount())
        fetchMore(FetchChunk);
    if (m_current + 1 < m_rows.rowCount()) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // Past the last row the edit is still posted and eof set, but the current row stays where
        // it is.
        postPendingEdit();
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (!isActive())
        return;
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_eof = false;
        m_bof = false;
    } else {
        // At the first row, prior only sets bof.
        m_bof = true;
    }
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs)
{
    const int idx = fieldIndex(fieldName);
    if (idx < 0 || !isActive())
        return false;
    // Scans from the top, fetching chunks as needed; the first match becomes current, and a full
    // pass without one returns false.
    for (int row = 0;; ++row) {
        if (row >= m_rows.rowCount() && fetchMore(FetchChunk) == 0)
            return false;
        const QVariant v = valueAt(row, idx);
        // Text compares as text with the given case rule and a null matches only a null; other
        // values go through compareValues.
        const bool same = (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                              ? v.toString().compare(value.toString(), cs) == 0 && v.isNull() == value.isNull()
                              : compareValues(v, value) == 0;
        if (same) {
            m_bof = m_eof = false;
            setCurrent(row);
            return true;
        }
    }
}

bool DataSet::locate(const QStringList &fieldNames, const QVariantList &values)
{
    // One value per field is needed; any unknown field fails the search.
    if (!isActive() || fieldNames.isEmpty() || fieldNames.size() != values.size())
        return false;
    QList<int> indexes;
    for (const QString &name : fieldNames) {
        const int idx = fieldIndex(name);
        if (idx < 0)
            return false;
        indexes.append(idx);
    }
    for (int row = 0;; ++row) {
        if (row >= m_rows.rowCount() && fetchMore(FetchChunk) == 0)
            return false;
        bool same = true;
        for (qsizetype i = 0; i < indexes.size() && same; ++i) {
            const QVariant v = valueAt(row, indexes[i]);
            // A null matches only a null; non-null values match through compareValues.
            same = v.isNull() == values[i].isNull() && (v.isNull() || compareValues(v, values[i]) == 0);
        }
        if (same) {
            m_bof = m_eof = false;
            setCurrent(row);
            return true;
        }
    }
}

void DataSet::sortRows(const QString &fieldName, bool ascending)
{
    const int idx = fieldIndex(fieldName);
    // An unknown field throws even on a closed dataset; a closed one just does nothing else.
    if (idx < 0)
        throw rovenzia::ProgrammingError(
            QStringLiteral("Cannot sort %1 on %2: no such field").arg(objectName(), fieldName));
    if (!isActive())
        return;
    postPendingEdit();
    // Remembered upper-case so that open applies the same order after a reopen.
    m_sortField = fieldName.toUpper();
    m_sortAscending = ascending;
    applySort(idx, ascending);
    emit rowsReordered();
    emit currentRowChanged(m_current);
}

void DataSet::applySort(int idx, bool ascending)
{
    // Sorting needs every row, so the rest of the cursor is fetched first.
    fetchAll();
    // The current record is remembered by its row key, which survives reordering, not by its
    // index.
    const void *current = m_current >= 0 && m_current < m_rows.rowCount() ? m_rows.rowKey(m_current) : nullptr;
    // The hidden rows are sorted too: they come back in order when the
    // filter goes.
    const std::vector<char> shown = m_rows.isFiltered() ? m_rows.shownFlags() : std::vector<char>();
    // All rows take part in the sort; the saved flags hide them again afterwards.
    m_rows.showAll();
    const int n = m_rows.rowCount();
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Only the sort column is read; the rows themselves just change places.
    const FieldType type = fieldDef(idx).type;
    const bool text = type == FieldType::String || type == FieldType::TextBlob;
    std::vector<QVariant> keys(static_cast<std::size_t>(n));
    std::vector<QCollatorSortKey> textKeys;
    std::vector<bool> nulls(static_cast<std::size_t>(n));
    // For text, one collation key is built per row, so the sort compares precomputed keys.
    if (text) {
        // Italian order whatever the machine's locale: case and accents
        // only break ties.
        QCollator collator(QLocale(QLocale::Italian, QLocale::Italy));
        textKeys.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const QVariant v = valueAt(i, idx);
            nulls[static_cast<std::size_t>(i)] = v.isNull();
            textKeys.push_back(collator.sortKey(v.toString()));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            keys[static_cast<std::size_t>(i)] = valueAt(i, idx);
            nulls[static_cast<std::size_t>(i)] = keys[static_cast<std::size_t>(i)].isNull();
        }
    }
    // The stable sort keeps equal keys in fetched order; nulls come first ascending and last
    // descending: [3, null, 1] gives null, 1, 3 or 3, 1, null.
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const auto a = static_cast<std::size_t>(ia), b = static_cast<std::size_t>(ib);
        int c;
        if (nulls[a] || nulls[b])
            c = nulls[a] == nulls[b] ? 0 : (nulls[a] ? -1 : 1);
        else if (text)
            c = textKeys[a].compare(textKeys[b]);
        else
            c = compareValues(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });
    // New position i takes old row order[i].
    m_rows.reorder(order);
    if (!shown.empty()) {
        std::vector<char> stillShown(shown.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            stillShown[i] = shown[static_cast<std::size_t>(order[i])];
        m_rows.setShown(stillShown);
    }
    // The current record stays current.
    m_current = current ? m_rows.rowOfKey(current) : -1;
}

void DataSet::applyRowFilter()
{
    // Every row is shown first, so the filter sees all of them and no filter means nothing hidden.
    m_rows.showAll();
    if (!m_rowFilter || !isActive())
        return;
    // A row filter needs all rows, so the cursor is drained.
    fetchAll();
    std::vector<char> shown(static_cast<std::size_t>(m_rows.rowCount()));
    for (int row = 0; row < m_rows.rowCount(); ++row)
        shown[static_cast<std::size_t>(row)] = m_rowFilter(*this, row) ? 1 : 0;
    m_rows.setShown(shown);
}

void DataSet::setRowFilter(RowFilter filter)
{
    if (isActive())
        postPendingEdit();
    m_rowFilter = std::move(filter);
    if (!isActive())
        return;
    // The current record is remembered by its row key before the filter changes which rows are
    // shown.
    const void *current = m_current >= 0 && m_current < m_rows.rowCount() ? m_rows.rowKey(m_current) : nullptr;
    applyRowFilter();
    const int row = current ? m_rows.rowOfKey(current) : -1;
    // A current record now hidden gives way to the first shown row, or -1 when none shows.
    m_current = row >= 0 ? row : (m_rows.rowCount() > 0 ? 0 : -1);
    m_bof = m_current <= 0;
    m_eof = m_current < 0;
    emit rowsReordered();
    emit currentRowChanged(m_current);
}

// Visits every row, hidden ones included, after posting any edit and fetching all rows.
void DataSet::forEachRow(const std::function<void(int row)> &visit)
{
    if (!isActive())
        return;
    postPendingEdit();
    fetchAll();
    if (!m_rows.isFiltered()) {
        for (int row = 0; row < m_rows.rowCount(); ++row)
            visit(row);
        return;
    }
    // Rehide puts the saved shown flags back when it goes out of scope, even when visit throws.
    struct Rehide
    {
        RowStore &rows;
        std::vector<char> shown;
        ~Rehide() { rows.setShown(shown); }
    } rehide{m_rows, m_rows.shownFlags()};
    m_rows.showAll();
    for (int row = 0; row < m_rows.rowCount(); ++row)
        visit(row);
}

int DataSet::fieldIndex(const QString &name) const
{
    // Stored columns are searched first, then calculated fields by name regardless of case.
    const int i = m_rows.columnIndex(name);
    if (i >= 0)
        return i;
    for (std::size_t c = 0; c < m_calculated.size(); ++c)
        if (m_calculated[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_rows.columnCount() + static_cast<int>(c);
    return -1;
}

QString DataSet::fieldName(int index) const
{
    return fieldDef(index).name;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names.append(fieldName(i));
    return names;
}

FieldDef DataSet::fieldDef(int index) const
{
    // An index below the column count is a stored column; any other is a calculated field.
    if (index < m_rows.columnCount())
        return m_rows.columns()[index];
    FieldDef def;
    // A calculated field's definition carries only its name and type.
    const Calculated &c = m_calculated[static_cast<std::size_t>(index - m_rows.columnCount())];
    def.name = c.name;
    def.type = c.type;
    return def;
}

Field DataSet::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw rovenzia::ProgrammingError(
            QStringLiteral("Field %1 does not exist in %2 (%3)")
                .arg(name, objectName(), isActive() ? m_selectSql : QStringLiteral("closed")));
    return Field(this, i);
}

QVariant DataSet::valueAt(int row, int index) const
{
    // Any index outside the stored and calculated fields reads as null.
    if (index < 0 || index >= fieldCount())
        return QVariant();
    if (index >= m_rows.columnCount()) {
        const Calculated &c = m_calculated[static_cast<std::size_t>(index - m_rows.columnCount())];
        // A calculated field without a calculator reads as null.
        return c.calculator ? c.calculator(*this, row) : QVariant();
    }
    // The record being edited shows its edit buffer; a new record being
    // inserted has no row of its own yet.
    if (m_state == DataSetState::Edit && row == m_current && index < m_editValues.size())
        return m_editValues[index];
    if (row < 0 || row >= m_rows.rowCount())
        return QVariant();
    return m_rows.value(row, index);
}

// Gives a date-time as Julian day and milliseconds since midnight; the edited current row and rows
// outside the store go through valueAt, stored rows are read by the store itself.
bool DataSet::dateTimePartsAt(int row, int index, qint64 *julianDay, int *msecs) const
{
    if (index < 0 || index >= m_rows.columnCount())
        return false;
    if ((isEditing() && row == m_current) || row < 0 || row >= m_rows.rowCount()) {
        const QVariant v = valueAt(row, index);
        if (v.isNull())
            return false;
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (!dt.isValid())
            return false;
        *julianDay = dt.date().toJulianDay();
        *msecs = dt.time().msecsSinceStartOfDay();
        return true;
    }
    return m_rows.dateTimeParts(row, index, julianDay, msecs);
}

QVariant DataSet::valueAt(int row, const QString &fieldName) const
{
    return valueAt(row, fieldIndex(fieldName));
}

QVariant DataSet::currentValue(int index) const
{
    // While editing, the buffer is the current record, even for an insert with no stored row.
    if (isEditing() && index < m_editValues.size())
        return m_editValues[index];
    if (index >= m_rows.columnCount())
        return valueAt(m_current, index);
    if (m_current < 0 || m_current >= m_rows.rowCount())
        return QVariant();
    return m_rows.value(m_current, index);
}

void DataSet::addCalculatedField(const QString &name, FieldType type, Calculator calculator)
{
    m_calculated.push_back({name.toUpper(), type, std::move(calculator)});
}

void DataSet::setRequiredFields(const QStringList &names)
{
    m_required.clear();
    for (const QString &n : names)
        m_required.append(n.toUpper());
}

void DataSet::setDisplayLabel(const QString &fieldName, const QString &label)
{
    m_labels.insert(fieldName.toUpper(), label);
}

QString DataSet::displayLabel(const QString &fieldName) const
{
    return m_labels.value(fieldName.toUpper(), fieldName);
}

void DataSet::setFieldValue(int index, const QVariant &value)
{
    // Only stored columns can be written: calculated fields and bad indexes throw.
    if (index < 0 || index >= m_rows.columnCount())
        throw rovenzia::ProgrammingError(QStringLiteral("Field %1 of %2 cannot be written")
                                             .arg(index < 0 ? QString() : fieldName(index), objectName()));
    // Writing needs edit or insert mode.
    if (!isEditing())
        throw rovenzia::ProgrammingError(
            QStringLiteral("%1.%2 written outside edit or insert").arg(objectName(), fieldName(index)));
    const FieldDef &def = m_rows.columns()[index];
    // The value is converted first, so "12" into an Integer that holds 12 is no change: no signal
    // and no modified flag; the null check keeps a null apart from a value that compares equal to
    // it.
    const QVariant v = convertTo(def.type, def.size, value);
    if (v == m_editValues[index] && v.isNull() == m_editValues[index].isNull())
        return;
    m_editValues[index] = v;
    m_changed[index] = true;
    m_modified = true;
    emit fieldChanged(def.name);
    emit currentValuesChanged();
}

void DataSet::insert()
{
    if (!isActive())
        open();
    postPendingEdit();
    // The new record goes before the current row, or at the end when there is none.
    beginInsert(m_current < 0 ? m_rows.rowCount() : m_current);
}

void DataSet::append()
{
    if (!isActive())
        open();
    // The pending edit is posted while its row is still current.
    postPendingEdit();
    // Every row is fetched so the new one lands after the real last row.
    fetchAll();
    beginInsert(m_rows.rowCount());
}

void DataSet::beginInsert(int at)
{
    // Read-only datasets refuse new records.
    if (m_readOnly)
        throw rovenzia::ProgrammingError(QStringLiteral("Insert into the read-only dataset %1").arg(objectName()));
    m_insertAt = at;
    // The buffer starts all null, one entry per stored column.
    m_editValues = QVector<QVariant>(m_rows.columnCount());
    m_oldValues = m_editValues;
    m_changed = QVector<bool>(m_rows.columnCount(), false);
    m_modified = false;
    m_state = DataSetState::Insert;
    // Handlers of newRecord may fill defaults; m_modified is reset after them so defaults alone
    // leave the record untouched and postPendingEdit cancels it.
    emit newRecord();
    m_modified = false; // defaults are no edit of the user's
    emit stateChanged();
    // -1: the new record has no row of its own yet.
    emit currentRowChanged(-1);
    emit currentValuesChanged();
}

void DataSet::edit()
{
    // Already editing: the buffer is kept as it is.
    if (isEditing())
        return;
    if (!isActive() || m_current < 0)
        throw DbError(QStringLiteral("Nessun record da modificare"));
    if (m_readOnly)
        throw rovenzia::ProgrammingError(QStringLiteral("Edit of the read-only dataset %1").arg(objectName()));
    // The buffer starts as a copy of the row, and the copy as read feeds the OLD_ parameters.
    m_editValues = m_rows.rowValues(m_current);
    m_oldValues = m_editValues;
    m_changed = QVector<bool>(m_rows.columnCount(), false);
    m_modified = false;
    m_state = DataSetState::Edit;
    emit stateChanged();
}

void DataSet::checkRequired() const
{
    // A required name that the statement does not give is skipped.
    for (const QString &name : m_required) {
        const int i = m_rows.columnIndex(name);
        if (i < 0)
            continue;
        const QVariant &v = m_editValues[i];
        // Blanks alone are no value: a code cleared by hand is as missing as
        // one never typed.
        if (isBlank(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            throw DbError(QStringLiteral("Il campo %1 deve avere un valore").arg(displayLabel(name)));
    }
}

// Each column goes in twice: TARGA with the edited value and OLD_TARGA with the value as read.
QVariantMap DataSet::updateParams() const
{
    QVariantMap p;
    for (int i = 0; i < m_rows.columnCount(); ++i) {
        const QString name = m_rows.columns()[i].name;
        p.insert(name, m_editValues[i]);
        p.insert(QStringLiteral("OLD_") + name, m_oldValues[i]);
    }
    return p;
}

QString DataSet::originOf(int index) const
{
    const FieldDef &d = m_rows.columns()[index];
    // The base-table column behind an output column, or the output name when the statement gives
    // none.
    return d.origin.isEmpty() ? d.name : d.origin;
}

bool DataSet::belongsToUpdateTable(int index) const
{
    const FieldDef &d = m_rows.columns()[index];
    // Only columns that come from the update table are written; computed or joined columns never
    // are.
    return !d.origin.isEmpty() && d.relation.compare(m_updateTable, Qt::CaseInsensitive) == 0;
}

QString DataSet::generatedInsert() const
{
    QStringList cols, values, returning;
    for (int i = 0; i < m_rows.columnCount(); ++i) {
        if (!belongsToUpdateTable(i))
            continue;
        // Every table column is returned, even those left out of the insert, so database-assigned
        // values come back.
        returning.append(originOf(i));
        if (m_editValues[i].isNull())
            continue; // defaults and key triggers apply
        cols.append(originOf(i));
        values.append(u':' + m_rows.columns()[i].name);
    }
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(m_updateTable, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // With every table column null, the row is inserted with defaults only.
    if (cols.isEmpty())
        sql = QStringLiteral("insert into %1 default values").arg(m_updateTable);
    if (!returning.isEmpty())
        sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    return sql;
}

// The condition that `column` still holds the value the dataset read into
// the parameter `param`, nulls alike. A time the dataset reads to the
// millisecond matches a stored value with finer fractions (typed elsewhere).
QString DataSet::stillAsRead(int index) const
{
    const QString column = originOf(index);
    const QString param = QStringLiteral(":OLD_") + m_rows.columns()[index].name;
    const FieldType type = m_rows.columns()[index].type;
    if (type != FieldType::DateTime && type != FieldType::Time)
        return QStringLiteral("%1 is not distinct from %2").arg(column, param);
    const QString sqlType = type == FieldType::Time ? QStringLiteral("time") : QStringLiteral("timestamp");
    // A time read as 10:00:00.123 matches a stored 10:00:00.1234, which lies in [.123, .124).
    return QStringLiteral("(%1 is not distinct from %2 or (%1 >= %2 and %1 < dateadd(millisecond, 1, cast(%2 as %3))))")
        .arg(column, param, sqlType);
}

QString DataSet::generatedModify() const
{
    QStringList sets, where, written;
    // The key is found by its values as read, so an edit that changes the key still reaches the
    // old row.
    for (const QString &k : m_keyFields) {
        const int i = m_rows.columnIndex(k);
        where.append(k + QStringLiteral(" = :OLD_") + (i >= 0 ? m_rows.columns()[i].name : k));
    }
    // Each column written must still hold what was read: a change committed
    // elsewhere meanwhile is refused, not overwritten. Other columns are
    // neither written nor compared, so changes to them merge.
    for (int i = 0; i < m_rows.columnCount(); ++i) {
        if (!belongsToUpdateTable(i) || !m_changed[i])
            continue;
        sets.append(originOf(i) + QStringLiteral(" = :") + m_rows.columns()[i].name);
        written.append(originOf(i));
        // Key columns are already compared by the key clause, so they are not compared twice.
        if (!m_keyFields.contains(originOf(i), Qt::CaseInsensitive))
            where.append(stillAsRead(i));
    }
    // No changed table column: nothing to write, and post just stores the buffer.
    if (sets.isEmpty())
        return QString();
    return QStringLiteral("update %1 set %2 where %3 returning %4")
        .arg(m_updateTable, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")),
             written.join(QStringLiteral(", ")));
}

QString DataSet::generatedDelete() const
{
    QStringList where;
    for (const QString &k : m_keyFields) {
        const int i = m_rows.columnIndex(k);
        where.append(k + QStringLiteral(" = :OLD_") + (i >= 0 ? m_rows.columns()[i].name : k));
    }
    return QStringLiteral("delete from %1 where %2").arg(m_updateTable, where.join(QStringLiteral(" and ")));
}

quint64 DataSet::runUpdate(const QString &sql, bool isInsert)
{
    Statement st(db());
    st.prepare(sql);
    const QVariantMap out = st.execute(updateParams()); // committed at once, or with the open unit
    if (!isInsert) {
        // 0 rows means the row was not found as read; the caller throws.
        const quint64 affected = st.affectedRows();
        // What the row holds now (a trigger may have reworded a value) is
        // what the next update compares with.
        if (affected == 1)
            for (int i = 0; i < m_rows.columnCount(); ++i)
                if (belongsToUpdateTable(i) && m_changed.value(i) && out.contains(originOf(i)))
                    m_editValues[i] = out.value(originOf(i));
        return affected;
    }
    // Values the database assigned (keys, defaults) come back through RETURNING.
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        const int i = m_rows.columnIndex(it.key());
        if (i >= 0)
            m_editValues[i] = it.value();
    }
    // An insert that did not throw counts as one row.
    return 1;
}

void DataSet::post()
{
    // Post order: views push values, typed input is taken, the veto runs, required fields are
    // checked, then the SQL runs and the row store is updated.
    updateRecord();
    if (!isEditing())
        return;
    takePendingInput();
    if (m_beforePost && !m_beforePost(*this))
        throw rovenzia::SilentAbort(); // the veto has told the user why
    if (!isEditing())
        return; // the veto posted or dropped the edit itself
    // Required fields are checked after the veto, before any SQL runs.
    checkRequired();
    const bool inserting = m_state == DataSetState::Insert;
    const bool generated = !m_updateTable.isEmpty();
    if (generated)
        loadKeyFields();
    // Insert or modify SQL set by hand takes precedence over generated SQL.
    QString sql = inserting ? m_insertSql : m_modifySql;
    if (sql.isEmpty()) {
        if (!generated)
            throw rovenzia::ProgrammingError(QStringLiteral("Dataset %1 has no update statements").arg(objectName()));
        if (!inserting && m_keyFields.isEmpty())
            throw rovenzia::ProgrammingError(QStringLiteral("Table %1 has no key: cannot update").arg(m_updateTable));
        sql = inserting ? generatedInsert() : generatedModify(); // empty when nothing changed
    }
    // An update that finds no row: another workstation deleted the record,
    // changed its key or changed a value this edit changes. The edit stays,
    // nothing is shown as saved.
    if (!sql.isEmpty() && runUpdate(sql, inserting) == 0 && !inserting)
        throw DbError::recordGone(false);
    // The stored position is clamped to the current row count: m_insertAt 7 with 5 rows inserts at
    // 5.
    if (inserting) {
        const int at = std::clamp(m_insertAt, 0, m_rows.rowCount());
        emit rowAboutToBeInserted(at);
        m_rows.insertRow(at, m_editValues);
        m_current = at;
        m_state = DataSetState::Browse;
        emit rowInserted(at);
    } else {
        // The stored row takes the buffer, which now holds any values written back from RETURNING.
        m_rows.replaceRow(m_current, m_editValues);
        m_state = DataSetState::Browse;
        emit rowChanged(m_current);
    }
    m_bof = m_eof = false;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    emit stateChanged();
    emit currentRowChanged(m_current);
    emit posted();
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting) // back on the record that was current
        m_current = std::min(m_current, m_rows.rowCount() - 1);
    m_state = DataSetState::Browse;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    emit stateChanged();
    if (inserting)
        emit currentRowChanged(m_current);
    emit currentValuesChanged();
    emit cancelled();
}

void DataSet::deleteRecord()
{
    // Deleting a new record just drops it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!isActive() || m_current < 0)
        throw DbError(QStringLiteral("Nessun record da cancellare"));
    if (m_readOnly)
        throw rovenzia::ProgrammingError(QStringLiteral("Delete from the read-only dataset %1").arg(objectName()));
    if (m_beforeDelete && !m_beforeDelete(*this))
        throw rovenzia::SilentAbort(); // the veto has told the user why
    QString sql = m_deleteSql;
    if (sql.isEmpty() && !m_updateTable.isEmpty()) {
        loadKeyFields();
        if (m_keyFields.isEmpty())
            throw rovenzia::ProgrammingError(QStringLiteral("Table %1 has no key: cannot delete").arg(m_updateTable));
        sql = generatedDelete();
    }
    if (sql.isEmpty())
        throw rovenzia::ProgrammingError(QStringLiteral("Dataset %1 has no delete statement").arg(objectName()));
    // Any edit is dropped, then the buffer is loaded from the row so the OLD_ parameters carry its
    // stored key.
    cancel(); // the edit of a record being deleted goes with it
    m_editValues = m_rows.rowValues(m_current);
    m_oldValues = m_editValues;
    // On failure the buffer is cleared and the error rethrown; the row stays in the dataset.
    try {
        if (runUpdate(sql, false) == 0)
            throw DbError::recordGone(true);
    } catch (...) {
        m_editValues.clear();
        m_oldValues.clear();
        throw;
    }
    m_editValues.clear();
    m_oldValues.clear();
    const int removed = m_current;
    emit rowAboutToBeRemoved(removed);
    m_rows.removeRow(removed);
    emit rowRemoved(removed);
    // Deleting the last fetched row pulls one more from the cursor, so a following record can
    // become current.
    if (m_current >= m_rows.rowCount())
        fetchMore(1);
    // The row that moved up into the deleted row's place becomes current, or the new last row, or
    // -1 when none are left.
    m_current = std::min(removed, m_rows.rowCount() - 1);
    m_eof = m_rows.rowCount() == 0;
    emit currentRowChanged(m_current);
    emit deleted();
}

void DataSet::releaseStatement(bool orderly)
{
    if (!m_select)
        return;
    // An orderly release posts any edit, closes and frees the statement.
    if (orderly) {
        close();
        m_select->free();
    } else {
        // The rows fetched so far stay on screen and an edit stays pending;
        // the cursor is gone, and the next open or post connects again.
        m_select->abandon();
    }
}

// ---- RefreshDataSet --------------------------------------------------------

void RefreshDataSet(DataSet &dataSet)
{
    // The user's edit goes first: it may change the record's key.
    dataSet.postPendingEdit();
    // -1 when the dataset has no rows; then nothing is looked for after reopening.
    const int position = dataSet.recordCount() > 0 ? dataSet.recNo() : -1;
    // The record shown and its neighbours as shown, next first: where to
    // come back to when the record itself is gone.
    QStringList key = position >= 0 ? dataSet.keyFields() : QStringList();
    // If any key field is not among the dataset's columns the key is dropped, and only the
    // position is used.
    for (const QString &k : key)
        if (dataSet.fieldIndex(k) < 0)
            key.clear();
    std::vector<QVariantList> places;
    if (!key.isEmpty()) {
        // One more row is fetched so the next neighbour exists when the current record is the last
        // fetched one.
        if (position + 1 >= dataSet.recordCount())
            dataSet.fetchMore(1);
        // The order tried: the record itself, then the next one, then the previous one.
        for (int row : {position, position + 1, position - 1}) {
            if (row < 0 || row >= dataSet.recordCount())
                continue;
            QVariantList values;
            for (const QString &k : key)
                values.append(dataSet.valueAt(row, k));
            places.push_back(values);
        }
    }
    dataSet.close();
    dataSet.open(); // in the order the user chose, when there is one
    if (position < 0)
        return;
    try {
        for (const QVariantList &values : places)
            if (dataSet.locate(key, values))
                return;
        // None found: the same position, or the last row when there are now fewer rows.
        if (!dataSet.setRecNo(position) && dataSet.recordCount() > 0)
            dataSet.last();
    } catch (...) {
        // A failed move leaves the dataset where opening put it.
    }
}

// A named, read-only dataset over the given SQL, owned by parent; it does not open here.
DataSet *readOnlyDataSet(Database &database, QObject *parent, const QString &name, const QString &selectSql)
{
    auto *dataSet = new DataSet(database, parent);
    dataSet->setObjectName(name);
    dataSet->setSql(selectSql);
    dataSet->setReadOnly(true);
    return dataSet;
}

} // namespace db

#include "moc_DataSet.cpp"
