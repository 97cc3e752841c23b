#pragma once

#include "database/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class DataSet;
class Statement;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A handle on one field of a dataset's current record.
class Field
{
public:
    Field(DataSet *dataSet, int index)
        : m_dataSet(dataSet)
        , m_index(index)
    {
    }
    int index() const { return m_index; }
    QString name() const;
    FieldType type() const;
    int size() const;
    bool isRequired() const;
    void setRequired(bool required);
    bool isCalculated() const;

    bool isNull() const;
    QVariant value() const;
    QVariant oldValue() const;
    QString asString() const; // the empty text for null
    int asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Needs the dataset in edit or insert state (calculated fields aside).
    // Text is cut to the field's declared size.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

private:
    DataSet *m_dataSet;
    int m_index;
};

// A query or table with lazy fetch, named parameters and write-back through
// update statements (given, or generated for a table and its key).
//
// An edit the user made is posted before the dataset closes, reopens, is
// re-sorted or moves to another record; when the post is refused the call
// throws and the dataset stays in edit with its values. Windows hear of
// changes through the signals below and may refuse a post or a delete
// through the two veto hooks. Misuse (a field that does not exist, a
// parameter left without a value) throws rovenzia::ProgrammingError.
class DataSet : public QObject
{
    Q_OBJECT
public:
    // Returns false to refuse (after telling the user why); may also throw.
    using Veto = std::function<bool(DataSet &)>;
    using Calculator = std::function<QVariant(const DataSet &, int row)>;

    explicit DataSet(Database &database, QObject *parent = nullptr);
    // Never posts: a window posts or drops its edit before it goes.
    ~DataSet() override;

    Database &database() const;

    // ---- statements
    void setSql(const QString &selectSql);
    QString sql() const { return m_selectSql; }
    // "select * from TABLE order by <primary key>", written back by generated statements.
    void setTableName(const QString &table);
    QString tableName() const { return m_table; }
    // Statements with :FIELD and :OLD_FIELD parameters; an empty one is generated
    // from the update table and its key when those are known.
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setModifySql(const QString &sql) { m_modifySql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    // Generated statements write only the columns that changed, so another
    // workstation's change to other columns is never reverted; an update
    // also finds its row only while those columns hold the values read, so
    // a change committed elsewhere to one of them is refused, not lost.
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});
    // The fields that identify a record, for a query without an update
    // table (a list that comes back to its record after a refresh); the
    // update table's key otherwise.
    void setKeyFields(const QStringList &keyFields);
    QStringList keyFields(); // the given ones, or the update table's key
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // ---- parameters (case-insensitive names, without the colon)
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QStringList paramNames() const;
    void clearParams() { m_params.clear(); }
    // Parameters named like the master's fields take their values from the
    // master's current record; the dataset reopens when the master moves.
    void setMaster(DataSet *master);

    // ---- open / close
    void open();
    void close(); // posts a pending edit first
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // Posts the pending edit when the user changed something, else drops it.
    // Input still held by a control (an open cell editor) is written first.
    void postPendingEdit();
    // Asks the controls that hold input not yet written to write it now;
    // every post and every move does so first.
    void updateRecord();

    // ---- rows and navigation
    int recordCount() const { return m_rows.rowCount(); } // rows fetched so far
    bool allFetched() const;
    int fetchMore(int count); // gives how many rows arrived
    std::size_t memoryUsed() const { return m_rows.memoryUsed(); }
    void fetchAll();
    bool isEmpty();
    // 0-based; -1 when there is no row and while a new record is inserted.
    int recNo() const { return m_state == DataSetState::Insert ? -1 : m_current; }
    bool setRecNo(int row); // fetches as far as needed; false beyond the end
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // The first row whose fields hold exactly these values.
    bool locate(const QStringList &fieldNames, const QVariantList &values);
    // Fetches every row first; keeps the current record. The order holds
    // until another sort or clearSort(): every reopen shows the rows in it.
    void sortRows(const QString &fieldName, bool ascending);
    QString sortField() const { return m_sortField; } // empty: the statement's own order
    bool sortAscending() const { return m_sortAscending; }
    void clearSort() { m_sortField.clear(); }

    // ---- row filter: only the rows it accepts are the dataset's rows
    // (recordCount, navigation, valueAt and so every walk over the list);
    // the others wait aside. Setting one fetches every row first and keeps
    // the current record when it is still shown (else goes to the first
    // row); reopening applies it again to the new rows; sorting sorts the
    // hidden rows too. An empty filter shows every row.
    using RowFilter = std::function<bool(const DataSet &, int row)>;
    void setRowFilter(RowFilter filter);
    // Either a row filter or field conditions hold back rows.
    bool isFiltered() const { return static_cast<bool>(m_rowFilter) || !m_conditions.empty(); }

    // ---- field conditions: filters the database applies, so a long list
    // is narrowed without fetching it. The statement is read as a derived
    // table and only its rows that pass every condition are fetched, lazily
    // as ever; each value is a bound parameter. Read-only datasets only.
    struct FieldCondition
    {
        QString field;        // a field of the statement, not a calculated one
        QVariantList values;  // the field holds one of these (text compared without its trailing blanks)
        bool orNull = false;  // or it is null
        bool negated = false; // the rows the above would not pass
        bool accepts(const QVariant &value) const;
        bool operator==(const FieldCondition &other) const = default;
    };
    // Sets the conditions and the row filter at once. When the conditions
    // change, the dataset reopens and comes back to its current record if
    // it still passes (else to the first row); they hold through reopens.
    void setFilters(std::vector<FieldCondition> conditions, RowFilter rowFilter);
    const std::vector<FieldCondition> &fieldConditions() const { return m_conditions; }
    // The distinct values of a field on the statement's rows that pass these
    // conditions (whatever the dataset's own), read from the database with
    // the statement's parameters; the row filter plays no part.
    QVariantList distinctValues(const QString &fieldName, const std::vector<FieldCondition> &conditions);
    // For distinctValues, which needs a few fields only: given their names,
    // the text of a statement that gives the same rows as the dataset's own
    // with those fields (the same names and values) from the same
    // parameters, typically without the joins they do not need. setSql()
    // drops it.
    using LeanSql = std::function<QString(const QStringList &fieldNames)>;
    void setLeanSql(LeanSql leanSql) { m_leanSql = std::move(leanSql); }
    // Runs `visit` on every row, those the filter hides as well (fetching
    // them all first): while it runs, rows are numbered in the whole list.
    // `visit` reads values only.
    void forEachRow(const std::function<void(int row)> &visit);

    // ---- fields
    int fieldCount() const { return m_rows.columnCount() + static_cast<int>(m_calculated.size()); }
    int fieldIndex(const QString &name) const; // -1 when missing
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    FieldDef fieldDef(int index) const;
    Field fieldByName(const QString &name); // throws ProgrammingError for an unknown name
    Field field(int index) { return Field(this, index); }
    Field operator[](const QString &name) { return fieldByName(name); }
    QVariant valueAt(int row, int fieldIndex) const; // the edit buffer for the edited row
    QVariant valueAt(int row, const QString &fieldName) const;
    // A date or date-time field of a row as its Julian day and milliseconds
    // of the day, without building a QDateTime (the edit buffer for the row
    // being edited); false for null. For passes over many rows.
    bool dateTimePartsAt(int row, int fieldIndex, qint64 *julianDay, int *msecs) const;
    void addCalculatedField(const QString &name, FieldType type, Calculator calculator);
    // A required field whose value is null, empty or only blanks stops the
    // post with a message that names it by its label.
    void setRequiredFields(const QStringList &names);
    // The name a user knows a field by (a grid column's header); the field's
    // own name when none was given.
    void setDisplayLabel(const QString &fieldName, const QString &label);
    QString displayLabel(const QString &fieldName) const;

    // ---- editing (each post and delete is committed at once, or with the
    // open unit of work)
    void insert(); // before the current row
    void append(); // after the last row
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // The user changed a value since the edit began (not the defaults that a
    // newRecord handler sets).
    bool isModified() const { return m_modified; }

    // ---- veto hooks: run before the post (on every path that posts: a
    // button, a row change, a close) and before the delete.
    void setBeforePost(Veto veto) { m_beforePost = std::move(veto); }
    void setBeforeDelete(Veto veto) { m_beforeDelete = std::move(veto); }
    // Input still held by a control (a number being typed) is handed to its
    // field before every post; a value the field refuses stops the post.
    void addPendingInput(QObject *owner, std::function<void()> handOver);

    // ---- internal to the dataset layer
    void releaseStatement(bool orderly); // the connection closes, or was lost
    void databaseDestroyed();

signals:
    void opened();
    void closed();
    void stateChanged();
    // The current record changed (a move, an open, a delete, a new record
    // begun or dropped); -1 while a new record is inserted.
    void currentRowChanged(int row);
    void currentValuesChanged();
    void newRecord();             // in insert state: set default values here
    void updateRecordRequested(); // write any input not yet written (updateRecord)
    void fieldChanged(const QString &fieldName);
    void posted();
    void cancelled();
    void deleted();
    void rowsAppended(int first, int last);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowsReordered();

private:
    friend class Field;
    Database &db() const; // the database, or ProgrammingError once it is gone
    void ensureSelect();
    void closeWithoutPosting();
    void beginInsert(int at);
    void setCurrent(int row);
    QVariantMap updateParams() const;
    quint64 runUpdate(const QString &sql, bool isInsert);
    QString generatedInsert() const;
    QString generatedModify() const;
    QString stillAsRead(int index) const;
    QString generatedDelete() const;
    QString originOf(int index) const;
    bool belongsToUpdateTable(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant currentValue(int index) const;
    void loadKeyFields();
    void masterMoved();
    void checkRequired() const;
    void applyRowFilter();
    QVariantMap boundParams() const;
    QString narrowedSql(const QString &selectSql, const QString &columns, const std::vector<FieldCondition> &conditions,
                        QVariantMap &params) const;
    void applySort(int fieldIndex, bool ascending);

    Database *m_database;
    QString m_selectSql, m_insertSql, m_modifySql, m_deleteSql;
    LeanSql m_leanSql;
    QString m_table, m_updateTable;
    QStringList m_keyFields;
    bool m_readOnly = false;
    QVariantMap m_params; // upper-case keys
    QPointer<DataSet> m_master;
    std::unique_ptr<Statement> m_select;
    RowStore m_rows;
    struct Calculated
    {
        QString name;
        FieldType type;
        Calculator calculator;
    };
    std::vector<Calculated> m_calculated;
    QStringList m_required;
    QHash<QString, QString> m_labels; // upper-case field names
    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QVector<QVariant> m_editValues, m_oldValues;
    QVector<bool> m_changed;
    bool m_modified = false;
    bool m_updatingRecord = false;
    int m_insertAt = -1;
    Veto m_beforePost, m_beforeDelete;
    QString m_sortField;
    bool m_sortAscending = true;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pendingInput;
    void takePendingInput();
    RowFilter m_rowFilter;
    std::vector<FieldCondition> m_conditions;
};

// Posts the pending edit, reopens a dataset in the order it showed and goes
// back to the same record by its key; when that record is gone, to its
// neighbour as it was shown (the next, else the previous). Without a key, or
// with neither found, to the row at the same position (the last row when
// the new result is shorter); an empty result leaves it as opened.
void RefreshDataSet(DataSet &dataSet);

// A named dataset that only reads (a window's list or lookup), owned by
// `parent`.
DataSet *readOnlyDataSet(Database &database, QObject *parent, const QString &name, const QString &selectSql = {});

} // namespace db
