#pragma once

#include "database/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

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
    qint64 asLargeInt() const;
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
class DataSet : public QObject
{
    Q_OBJECT
public:
    using Hook = std::function<void(DataSet &)>;
    using FieldHook = std::function<void(DataSet &, const QString &fieldName)>;
    using Calculator = std::function<QVariant(const DataSet &, int row)>;

    explicit DataSet(Database &database, QObject *parent = nullptr);
    ~DataSet() override;

    Database &database() const { return m_database; }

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
    // workstation's change to other columns is never reverted.
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});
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
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // The connection is closing: prepared statements go with it.
    void releaseStatement();
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    // ---- rows and navigation
    int recordCount() const { return m_rows.rowCount(); } // rows fetched so far
    bool allFetched() const;
    int fetchMore(int count); // gives how many rows arrived
    std::size_t memoryUsed() const { return m_rows.memoryUsed(); }
    void fetchAll();
    bool isEmpty();
    int recNo() const { return m_current; }   // 0-based, -1 when there is no row
    bool setRecNo(int row);                   // fetches as far as needed; false beyond the end
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QString &fieldName, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    void sortRows(const QString &fieldName, bool ascending); // fetches every row first

    // ---- fields
    int fieldCount() const { return m_rows.columnCount() + static_cast<int>(m_calculated.size()); }
    int fieldIndex(const QString &name) const; // -1 when missing
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    FieldDef fieldDef(int index) const;
    Field fieldByName(const QString &name); // throws for an unknown name
    Field field(int index) { return Field(this, index); }
    Field operator[](const QString &name) { return fieldByName(name); }
    QVariant valueAt(int row, int fieldIndex) const; // the edit buffer for the edited row
    QVariant valueAt(int row, const QString &fieldName) const;
    void addCalculatedField(const QString &name, FieldType type, Calculator calculator);
    void setRequiredFields(const QStringList &names);

    // ---- editing (each post and delete is committed at once)
    void insert(); // before the current row
    void append(); // after the last row
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool isModified() const { return m_modified; }

    // ---- hooks (called in the order the VCL used)
    Hook onNewRecord, beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost, beforeCancel,
        afterCancel, beforeDelete, afterDelete, afterOpen, beforeClose, afterScroll;
    FieldHook onFieldChange;

signals:
    void opened();
    void closed();
    void stateChanged();
    void currentRowChanged(int row);
    void currentValuesChanged();
    void rowsAppended(int first, int last);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowsReordered();

private:
    friend class Field;
    void ensureSelect();
    void setCurrent(int row);
    QVariantMap updateParams() const;
    void runUpdate(const QString &sql, bool isInsert);
    QString generatedInsert() const;
    QString generatedModify() const;
    QString generatedDelete() const;
    QString originOf(int index) const;
    bool belongsToUpdateTable(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant currentValue(int index) const;
    void loadKeyFields();
    void masterMoved();
    void checkRequired() const;

    Database &m_database;
    QString m_selectSql, m_insertSql, m_modifySql, m_deleteSql;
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
    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QVector<QVariant> m_editValues, m_oldValues;
    QVector<bool> m_changed;
    bool m_modified = false;
    int m_insertAt = -1;
    int m_beforeInsert = -1;
};

// Reopens a dataset and goes back to the row at the same position (the last
// row when the new result is shorter); an empty result leaves it as opened.
void RefreshDataSet(DataSet &dataSet);

} // namespace db
