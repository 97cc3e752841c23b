#pragma once

#include <QList>
#include <QPointer>
#include <vector>

#include "database/DataSet.h"
#include "database/widgets/EditableGrid.h"

// The in-place editing grids (the configuration window's tables, the standard
// texts of the messaging dialogs): a model that shows
// a dataset's rows plus the row being inserted, writes edits into the
// dataset, and a view that posts a row when the cursor leaves it.
class ConfigGridModel : public db::EditableRowsModel
{
    Q_OBJECT
public:
    enum class Kind { Text, Number, Password, Flag };
    struct Column
    {
        QString field;
        QString title;
        Kind kind = Kind::Text;
    };

    explicit ConfigGridModel(db::DataSet *dataSet, QObject *parent = nullptr);
    void addColumn(const QString &field, const QString &title, Kind kind = Kind::Text);
    const std::vector<Column> &columns() const { return m_columns; }
    // A text column's declared size, 0 when it has none.
    int textSize(int column) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // What the users grid shows for a stored password.
    static QString maskedPassword() { return QStringLiteral("********"); }

protected:
    int storedRows() const override { return m_rows; }

private:
    bool writeCell(const QModelIndex &index, const QVariant &value, int role);
    void reset();
    void rowsArrived(int last);
    void stateChanged();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentMoved();

    std::vector<Column> m_columns;
    int m_rows = 0; // dataset rows announced to the views
    int m_lastCurrent = -1;
};

class ConfigGrid : public db::EditableGrid
{
    Q_OBJECT
public:
    ConfigGrid(db::DataSet *dataSet, QWidget *parent = nullptr);
    ConfigGridModel *gridModel() const { return m_model; }
    db::DataSet *dataSet() const { return m_model->dataSet(); }
    // A control outside the grid that edits the same record (a text's body):
    // Tab into it keeps the row open instead of posting it.
    void addRecordControl(QWidget *control);

protected:
    void showEvent(QShowEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Whether Tab (Shift+Tab going back) finds another cell in the current
    // row: Tab never takes the cursor, nor the keys after it, to another record.
    bool tabStaysInRow(bool next) const;
    bool isRecordControl(const QWidget *widget) const;
    // The dataset posts or moves: what the open cell editor holds goes
    // into the row first, and the editor closes.
    void commitOpenEditor();
    ConfigGridModel *m_model;
    QPersistentModelIndex m_editing; // the cell of the open editor
    QList<QPointer<QWidget>> m_recordControls;
    bool m_committing = false;
    bool m_columnsFitted = false;
};
