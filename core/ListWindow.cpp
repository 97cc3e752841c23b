/*
 * Helper object owned by a list dialog. It builds the dialog's shared widgets and drives its
 * read-only data set. The constructor creates the data set; the builders make named widgets under
 * the parent they are given; search reopens the set on new SQL and parameters; and refresh,
 * refreshOn and deleteCurrent read it again after a change. deleteCurrent needs setDeleteProcedure
 * to have been called first. openEditor prefers a replacement editor over the window's own.
 */
#include "core/ListWindow.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/SearchKeys.h"
#include "platform/widgets/TabOrder.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rovenzia {
namespace {

// Enter on the list presses the search button.
class EnterSearches : public QObject
{
public:
    // Parented to the owner, so the filter lives as long as the ListWindow. Because it is
    // installed only on `list`, only that widget's events reach eventFilter.
    EnterSearches(QObject *owner, QAbstractButton *search, QWidget *list)
        : QObject(owner)
        , m_search(search)
        , m_list(list)
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any other event type, or any other watched object, passes on untouched.
        if (event->type() != QEvent::KeyPress || watched != m_list)
            return false;
        const int key = static_cast<const QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter key count.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_search->click();
        // Returning true consumes the key, so the list itself does not also act on it.
        return true;
    }

private:
    QAbstractButton *m_search;
    QWidget *m_list;
};

} // namespace

ListWindow::ListWindow(QDialog *window, db::Database &database, const QString &name, const QString &title,
                       const QString &listName)
    : QObject(window)
    , m_window(window)
    , m_database(database)
{
    keepVisualTabOrder(window);
    window->setObjectName(name);
    window->setWindowTitle(title);
    // The data set is made here, before any grid, because grid() builds over m_list.
    m_list = db::readOnlyDataSet(database, window, listName);
}

ListWindow::~ListWindow() = default;

QGroupBox *ListWindow::filterPanel(const QString &title) const
{
    return named(new QGroupBox(title, m_window), u"gbParametri"_s);
}

QPushButton *ListWindow::button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = named(new QPushButton(text, parent), name);
    // Without this, a focused push button in a dialog would take Enter for itself instead of the
    // default search button.
    b->setAutoDefault(false);
    return b;
}

QPushButton *ListWindow::searchButton(QWidget *parent)
{
    auto *b = named(new QPushButton(u"Ricerca"_s, parent), u"btnCerca"_s);
    b->setDefault(true); // Enter searches
    return b;
}

QPushButton *ListWindow::resetButton(QWidget *parent)
{
    return button(parent, u"btnReset"_s, u"Reset"_s);
}

void ListWindow::addAll(QBoxLayout *layout, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets)
        layout->addWidget(w);
}

void ListWindow::placeBesideFilters(QGroupBox *panel, QLayout *filters, QLayout *buttons)
{
    auto *row = new QHBoxLayout(panel);
    // A stretch of 1 gives the filters all the spare width, which pushes the buttons to the
    // panel's right edge.
    row->addLayout(filters, 1);
    row->addSpacing(24);
    row->addLayout(buttons);
}

LookupComboBox *ListWindow::tyreTypeBox(AppContext &context, QWidget *parent)
{
    auto *box = named(new LookupComboBox(parent), u"cbTipoGomme"_s);
    box->setLookup(context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                   {{u"COD_TIPO_GOMME"_s, u"Codice"_s, 60}, {u"DESCRIZIONE"_s, u"Descrizione"_s, 110}},
                   QSize(170, 250));
    return box;
}

ListWindow::SizeBoxes ListWindow::sizeBoxes(AppContext &context, QWidget *parent)
{
    // Value-initialised, so all three pointers start out null.
    SizeBoxes boxes{};
    boxes.width = named(new LookupComboBox(parent), u"cbLarghezza"_s);
    boxes.width->setLookup(context.widths(), u"COD_LARGHEZZA"_s, {{u"VALORE"_s, u"Largh."_s, 70}}, QSize(90, 250));
    boxes.aspectRatio = named(new LookupComboBox(parent), u"cbAltezza"_s);
    boxes.aspectRatio->setLookup(context.aspectRatios(), u"COD_ALTEZZA"_s, {{u"VALORE"_s, u"Spalla"_s, 70}},
                                 QSize(90, 250));
    boxes.rim = named(new LookupComboBox(parent), u"cbRaggio"_s);
    boxes.rim->setLookup(context.rims(), u"COD_RAGGIO"_s, {{u"VALORE"_s, u"Raggio"_s, 70}}, QSize(90, 250));
    return boxes;
}

db::DataSetGrid *ListWindow::grid(const QString &name, bool headerFilters) const
{
    auto *g = named(new db::DataSetGrid(m_list, m_window), name);
    if (headerFilters)
        g->setHeaderFiltersEnabled(true);
    return g;
}

void ListWindow::installSearchKeys(std::function<void()> reset, QAbstractButton *search, QWidget *list)
{
    // Enter handling needs both the button and the list, but the Esc reset is installed either
    // way. The filter is parented to this object, so nothing has to delete it.
    if (search && list)
        new EnterSearches(this, search, list);
    resetOnEscape(m_window, std::move(reset));
}

void ListWindow::search(const QString &sql, const QVariantMap &params, db::DataSet::LeanSql lean)
{
    // The set is closed before its SQL changes. clearParams drops the previous search's values, so
    // a parameter missing from `params` is not carried over.
    m_list->close();
    m_list->setSql(sql);
    m_list->setLeanSql(std::move(lean));
    m_list->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_list->setParam(it.key(), it.value());
    m_list->open();
}

bool ListWindow::onRecord() const
{
    // recNo() >= 0 excludes the position before the first row.
    return m_list->isActive() && !m_list->isEmpty() && m_list->recNo() >= 0;
}

int ListWindow::currentKey(const QString &field) const
{
    // Example: on row 3 with field ID = 57 this gives 57; with the list closed or empty it gives
    // -1.
    return onRecord() ? m_list->fieldByName(field).asInteger() : -1;
}

void ListWindow::refresh()
{
    db::RefreshDataSet(*m_list);
}

void ListWindow::refreshOn(const QString &field, int key)
{
    // The position is read before close so that it survives the reopen.
    const int position = m_list->recNo();
    m_list->close();
    m_list->open();
    // A key of 0 or below skips the lookup. Example: key 57 is gone and the old position was 9,
    // but only 5 rows remain; setRecNo(9) fails and the cursor goes to the last row. A position of
    // -1 leaves the cursor where open put it.
    if (key > 0 && m_list->locate(field, key))
        return;
    if (position >= 0 && !m_list->setRecNo(position) && m_list->recordCount() > 0)
        m_list->last();
}

void ListWindow::setDeleteProcedure(const QString &procedure, const QString &param, const QString &keyField)
{
    // A second call replaces the earlier procedure. The StoredProc belongs to this object.
    m_delete = std::make_unique<db::StoredProc>(m_database, procedure);
    m_deleteParam = param;
    m_deleteKey = keyField;
}

void ListWindow::deleteCurrent(const QString &question, const QString &caption)
{
    if (!onRecord())
        return;
    if (Dialogs::question(question, caption, QMessageBox::Warning, m_window) != QMessageBox::Yes)
        return;
    // The key is read as an integer from the field named in setDeleteProcedure.
    m_delete->setParam(m_deleteParam, m_list->fieldByName(m_deleteKey).asInteger());
    m_delete->execProc();
    // The list is read again so that the deleted row disappears and the cursor lands on a
    // neighbour.
    refresh();
}

int ListWindow::openEditor(int key) const
{
    // An empty replacement falls back to m_editor. When neither is set, nothing is shown and the
    // result is -1.
    const Editor &editor = m_replacement ? m_replacement : m_editor;
    return editor ? editor(m_window, key) : -1;
}

void ListWindow::showMaximised()
{
    centreOnScreen(m_window);
    // OR-ing keeps the window's other state flags while adding maximised.
    m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

} // namespace rovenzia
