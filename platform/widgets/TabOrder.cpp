#include "platform/widgets/TabOrder.h"

#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

#include <algorithm>

namespace rovenzia {
namespace {

// A control Tab stops at, as one piece (a list, a combo box with its line
// edit). Tab widgets and group boxes hold controls of their own.
bool isTabStop(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QTabWidget *>(w)
           && !qobject_cast<const QScrollArea *>(w) && !qobject_cast<const QToolBox *>(w)
           && (!qobject_cast<const QGroupBox *>(w) || static_cast<const QGroupBox *>(w)->isCheckable());
}

bool holdsControls(const QWidget *w);

// The children that take part, each a control or a container of controls;
// the pages of a stack all count, the visible one or not.
QList<QWidget *> parts(const QWidget *container)
{
    QList<QWidget *> found;
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        const bool page = qobject_cast<const QStackedWidget *>(container) != nullptr;
        if (w->isHidden() && !page)
            continue;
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

void inReadingOrder(QWidget *container, QList<QWidget *> &order)
{
    QList<QWidget *> items = parts(container);
    if (auto *stack = qobject_cast<QStackedWidget *>(container)) {
        items.clear();
        for (int i = 0; i < stack->count(); ++i) {
            laidOut(stack->widget(i), stack->size());
            items << stack->widget(i);
        }
    } else {
        std::stable_sort(items.begin(), items.end(), [](const QWidget *a, const QWidget *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        // Rows: a part belongs to the row above when it starts above the
        // middle of that row's lowest part; then left to right.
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
        items = sorted;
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

void setVisualTabOrder(QWidget *window)
{
    QList<QWidget *> order;
    inReadingOrder(window, order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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
        if (event->type() == QEvent::Show && m_window) {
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
