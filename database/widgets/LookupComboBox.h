#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

class QStandardItemModel;
class QTableView;

namespace db {
class DataSet;
}

// A lookup box: a drop-down list of the rows of a lookup dataset with a title
// row and one or more columns; no typing. The box shows the chosen row's
// first list column and keeps the row's key.
class LookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    struct ListColumn
    {
        QString field;
        QString title;
        int width = 60; // px
    };

    explicit LookupComboBox(QWidget *parent = nullptr);

    void setLookup(db::DataSet *lookup, const QString &keyField, const QList<ListColumn> &columns,
                   const QSize &dropDownSize);
    // The key of the chosen row, or the empty text when nothing is chosen.
    QString key() const;
    // Chooses the row with this key; false (and no choice) when there is none.
    bool setKey(const QString &key);
    void clearChoice();
    // Rereads the lookup rows, keeping the choice when its key is still there.
    void reload();

    void showPopup() override;

private:
    QPointer<db::DataSet> m_lookup;
    QString m_keyField;
    QList<ListColumn> m_columns;
    QSize m_dropDownSize;
    QStandardItemModel *m_items;
    QTableView *m_view;
};
