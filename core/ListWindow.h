#pragma once

#include "database/DataSet.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QGroupBox;
class QLayout;
class QPushButton;
class QWidget;
class LookupComboBox;

namespace db {
class DataSetGrid;
class Database;
class StoredProc;
} // namespace db

namespace rovenzia {

class AppContext;

// What the search lists (customers, stock, warehouse, quotes, recalls) have
// in common, kept by each of them: the list itself, the filter panel with
// Ricerca/Reset and their keys, the grid, deleting the current record through
// its procedure, and reading the list again on the same record.
class ListWindow : public QObject
{
public:
    // Names and titles the window and creates its read-only list `listName`.
    ListWindow(QDialog *window, db::Database &database, const QString &name, const QString &title,
               const QString &listName);
    ~ListWindow() override;

    db::DataSet *list() const { return m_list; }

    // ---- building
    // The filter panel "gbParametri".
    QGroupBox *filterPanel(const QString &title = QStringLiteral("Parametri di ricerca")) const;
    // A button that Enter does not press.
    static QPushButton *button(QWidget *parent, const QString &name, const QString &text);
    // "Ricerca" (btnCerca, pressed by Enter) and "Reset" (btnReset).
    static QPushButton *searchButton(QWidget *parent);
    static QPushButton *resetButton(QWidget *parent);
    // Adds the buttons to `layout` one after the other.
    static void addAll(QBoxLayout *layout, std::initializer_list<QWidget *> widgets);
    // The filters and, 24 pixels to their right, the panel's buttons.
    static void placeBesideFilters(QGroupBox *panel, QLayout *filters, QLayout *buttons);
    // The lookup boxes the lists filter by: tyre type (code and description)
    // and the three parts of a size.
    static LookupComboBox *tyreTypeBox(AppContext &context, QWidget *parent);
    struct SizeBoxes
    {
        LookupComboBox *width, *aspectRatio, *rim;
    };
    static SizeBoxes sizeBoxes(AppContext &context, QWidget *parent);
    // The grid over the list, with or without drop-down filters in its header.
    db::DataSetGrid *grid(const QString &name, bool headerFilters) const;

    // ---- keys
    // Esc resets the filters rather than closing the window; with `list`,
    // Enter on the list presses `search`.
    void installSearchKeys(std::function<void()> reset, QAbstractButton *search = nullptr, QWidget *list = nullptr);

    // ---- the list
    // Reopens the list on this text with these values; `lean`, if given,
    // is what its header drop-downs read their values from.
    void search(const QString &sql, const QVariantMap &params, db::DataSet::LeanSql lean = {});
    // True on a record of an open, non-empty list.
    bool onRecord() const;
    // The current record's integer `field`; -1 off a record.
    int currentKey(const QString &field) const;
    // Reads the list again in its order, back on the same record (its
    // neighbour when it is gone).
    void refresh();
    // Reads the list again and goes to the record whose `field` is `key`, else
    // to the same position (the last row when the list is shorter).
    void refreshOn(const QString &field, int key);

    // ---- deleting
    // The stored procedure that deletes a record: its parameter takes `keyField`.
    void setDeleteProcedure(const QString &procedure, const QString &param, const QString &keyField);
    // Asks `question` (a warning) and runs the procedure on the current
    // record; the list is read again. Nothing happens off a record.
    void deleteCurrent(const QString &question, const QString &caption);

    // ---- the editor
    // Shows the window's editor modally on a record (-1: a new one) and
    // gives what the window reads from its closing. The window sets its
    // own; a test may put another in its place (an empty one restores it).
    using Editor = std::function<int(QWidget *owner, int key)>;
    void setEditor(Editor editor) { m_editor = std::move(editor); }
    void replaceEditor(Editor editor) { m_replacement = std::move(editor); }
    int openEditor(int key) const;

    // Centred, then maximised: the last step of a list window's constructor.
    void showMaximised();

private:
    QDialog *m_window;
    db::Database &m_database;
    db::DataSet *m_list;
    Editor m_editor, m_replacement;
    std::unique_ptr<db::StoredProc> m_delete;
    QString m_deleteParam, m_deleteKey;
};

} // namespace rovenzia
