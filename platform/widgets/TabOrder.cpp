#include "platform/widgets/TabOrder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

namespace rovenzia {
namespace {

// A control Tab stops at, as one piece (a list, a combo box with its line
// edit). Tab widgets and group boxes hold controls of their own.
constexpr char SkippedReadOnly[] = "rovenziaSkippedReadOnly";

bool isTabStop(const QWidget *w)
{
    // A read-only line keeps its place for when it opens for typing again.
    const bool stop = (w->focusPolicy() & Qt::TabFocus) || w->property(SkippedReadOnly).toBool();
    return stop && !qobject_cast<const QTabWidget *>(w)
           && !qobject_cast<const QScrollArea *>(w) && !qobject_cast<const QToolBox *>(w)
           && (!qobject_cast<const QGroupBox *>(w) || static_cast<const QGroupBox *>(w)->isCheckable());
}

bool holdsControls(const QWidget *w);

// The children that take part, each a control or a container of controls.
QList<QWidget *> parts(const QWidget *container)
{
    QList<QWidget *> found;
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        // Hidden ones too: a control shown later takes its place in the order,
        // and Tab passes over it while it is hidden.
        if (isTabStop(w) || holdsControls(w))
            found << w;
    }
    return found;
}

bool holdsControls(const QWidget *w)
{
    return !parts(w).isEmpty();
}

void laidOut(QWidget *page, const QSize &size)
{
    // A page never shown yet has not placed its controls.
    if (page->isHidden() && page->layout()) {
        page->resize(size);
        page->layout()->activate();
    }
}

// Parts in rows top to bottom, left to right within a row: for what no
// layout places. A part belongs to the row above when it starts above the
// middle of that row's lowest part.
QList<QWidget *> inRows(QList<QWidget *> items)
{
    std::stable_sort(items.begin(), items.end(), [](const QWidget *a, const QWidget *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QList<QWidget *> sorted;
    for (qsizetype first = 0; first < items.size();) {
        const int top = items[first]->y();
        int height = items[first]->height();
        qsizetype end = first + 1;
        while (end < items.size() && items[end]->y() < top + height / 2) {
            height = std::min(height, items[end]->height());
            ++end;
        }
        QList<QWidget *> row = items.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(), [](const QWidget *a, const QWidget *b) {
            return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y());
        });
        sorted << row;
        first = end;
    }
    return sorted;
}

bool isButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

void inLayoutOrder(QLayout *layout, const QList<QWidget *> &parts, QList<QWidget *> &out);

void visit(QLayoutItem *item, const QList<QWidget *> &parts, QList<QWidget *> &out)
{
    if (QWidget *w = item->widget()) {
        if (parts.contains(w) && !out.contains(w))
            out << w;
    } else if (QLayout *inner = item->layout()) {
        inLayoutOrder(inner, parts, out);
    }
}

// The parts a layout places, group by group as a person reads a form: a box
// item after item, a form or grid row after row (a label's field beside it),
// and the buttons set straight into a grid after its fields.
void inLayoutOrder(QLayout *layout, const QList<QWidget *> &parts, QList<QWidget *> &out)
{
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Cell
        {
            int row, column;
            QLayoutItem *item;
        };
        QList<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.append({row, column, grid->itemAt(i)});
        }
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return std::pair(a.row, a.column) < std::pair(b.row, b.column);
        });
        QList<QLayoutItem *> buttons;
        for (const Cell &cell : cells) {
            if (cell.item->widget() && isButton(cell.item->widget()))
                buttons << cell.item;
            else
                visit(cell.item, parts, out);
        }
        for (QLayoutItem *item : buttons)
            visit(item, parts, out);
        return;
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row)
            for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                if (QLayoutItem *item = form->itemAt(row, role))
                    visit(item, parts, out);
        return;
    }
    QList<QLayoutItem *> items;
    for (int i = 0; i < layout->count(); ++i)
        items << layout->itemAt(i);
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    for (QLayoutItem *item : items)
        visit(item, parts, out);
}

void inReadingOrder(QWidget *container, QList<QWidget *> &order)
{
    QList<QWidget *> items = parts(container);
    if (auto *stack = qobject_cast<QStackedWidget *>(container)) {
        items.clear();
        for (int i = 0; i < stack->count(); ++i) {
            laidOut(stack->widget(i), stack->size());
            items << stack->widget(i);
        }
    } else if (container->layout()) {
        QList<QWidget *> placed;
        inLayoutOrder(container->layout(), items, placed);
        QList<QWidget *> unplaced;
        for (QWidget *w : items)
            if (!placed.contains(w))
                unplaced << w;
        items = placed + inRows(unplaced);
    } else {
        items = inRows(items);
    }
    for (QWidget *w : items) {
        // A memo lets Tab go on to the next control, as every other box does.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setTabChangesFocus(true);
        if (auto *memo = qobject_cast<QTextEdit *>(w))
            memo->setTabChangesFocus(true);
        if (isTabStop(w))
            order << w;
        if (!isTabStop(w) || qobject_cast<QGroupBox *>(w))
            inReadingOrder(w, order);
    }
}

// A read-only line is no stop for Tab (a click still selects its text to
// copy it); it is one again once it can be typed into.
void skipWhenReadOnly(QLineEdit *line)
{
    const bool skipped = line->property(SkippedReadOnly).toBool();
    if (line->isReadOnly() && !skipped && (line->focusPolicy() & Qt::TabFocus)) {
        line->setProperty(SkippedReadOnly, true);
        line->setFocusPolicy(Qt::ClickFocus);
    } else if (!line->isReadOnly() && skipped) {
        line->setProperty(SkippedReadOnly, false);
        line->setFocusPolicy(Qt::StrongFocus);
    }
}

// The window's own lines: not those inside a combo or a spin box, which
// belong to them.
QList<QLineEdit *> lines(QWidget *window)
{
    QList<QLineEdit *> found;
    for (QLineEdit *line : window->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(line->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(line->parentWidget()))
            found << line;
    return found;
}

void setVisualTabOrder(QWidget *window)
{
    // A tab widget hands the focus to its tab bar, which has its own place
    // in the order: the tab widget is no stop of its own, or Tab would land
    // there from wherever it stands in the chain.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::TabFocus); // the tab widget passes its own on
    }
    QList<QWidget *> order;
    inReadingOrder(window, order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Whether Tab (or Shift+Tab) in a grid that moves between its cells would
// go round from its last cell to its first (or the other way).
bool atTheEnd(const QAbstractItemView &view, bool forward)
{
    const QAbstractItemModel *model = view.model();
    const QModelIndex current = view.currentIndex();
    if (!model || !current.isValid())
        return true;
    auto *table = qobject_cast<const QTableView *>(&view);
    int column = forward ? model->columnCount() - 1 : 0;
    while (table && column >= 0 && column < model->columnCount() && table->isColumnHidden(column))
        column += forward ? -1 : 1;
    const int row = forward ? model->rowCount() - 1 : 0;
    return current.row() == row && (current.column() == column || !table);
}

class VisualTabOrder : public QObject
{
public:
    explicit VisualTabOrder(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // A list that is only read lets Tab go on to the next control; a
            // grid one types into moves from cell to cell, and past its last
            // cell (or before its first) on to the next control.
            auto *view = qobject_cast<QAbstractItemView *>(watched);
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (!view || !tab || !view->tabKeyNavigation() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (view->editTriggers() != QAbstractItemView::NoEditTriggers && !atTheEnd(*view, forward))
                return false;
            view->setTabKeyNavigation(false);
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view, &again);
            view->setTabKeyNavigation(true);
            return true;
        }
        if (event->type() == QEvent::ReadOnlyChange) {
            if (auto *line = qobject_cast<QLineEdit *>(watched))
                skipWhenReadOnly(line);
            return false;
        }
        if (event->type() == QEvent::Show && m_window && !qobject_cast<QLineEdit *>(watched)
            && !qobject_cast<QAbstractItemView *>(watched)) {
            for (QLineEdit *line : lines(m_window)) {
                skipWhenReadOnly(line);
                line->removeEventFilter(this); // once each
                line->installEventFilter(this);
            }
            for (QAbstractItemView *view : m_window->findChildren<QAbstractItemView *>()) {
                view->removeEventFilter(this);
                view->installEventFilter(this);
            }
            setVisualTabOrder(m_window);
            // A page shown later may have moved its controls.
            for (QStackedWidget *stack : m_window->findChildren<QStackedWidget *>())
                for (int i = 0; i < stack->count(); ++i)
                    if (stack->widget(i) != watched)
                        stack->widget(i)->installEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void keepVisualTabOrder(QWidget *window)
{
    new VisualTabOrder(window);
}

} // namespace rovenzia
