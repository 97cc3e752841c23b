#pragma once

#include "database/widgets/FilterHeaderView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace testsupport {

// A list too narrow for its captions cuts them: the whole caption then
// shows as the header's tip.
inline bool showsWholeAsTip(const QHeaderView &header, int section, const QString &caption)
{
    const QPoint at(header.sectionViewportPosition(section) + 4, header.height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, header.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(header.viewport(), &help);
    const bool shown = QToolTip::text() == caption;
    QToolTip::hideText();
    return shown;
}

// The texts a window shows cut at its present size: a visible button whose
// text (with some air around it, every line of it) is wider or taller than
// the button, a label whose text does not fit its box, a group title wider
// than its group, a tab caption cut or pushed behind the tab bar's scroll
// arrows, a column caption wider than its column (unless its whole text
// shows as the header's tip), a combo-box entry wider
// than the box's field. Each as "objectName: text".
inline QStringList cutTexts(const QWidget &window)
{
    constexpr int air = 16; // a button's text has room on both sides
    QStringList cut;
    const auto name = [](const QObject *o) {
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    };
    const auto widest = [](const QFontMetrics &metrics, const QStringList &lines) {
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    for (const QAbstractButton *b : window.findChildren<QAbstractButton *>()) {
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        if (!b->isVisible() || text.isEmpty())
            continue;
        const auto *tool = qobject_cast<const QToolButton *>(b);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        const QStringList lines = text.split(QLatin1Char('\n'));
        int need = widest(b->fontMetrics(), lines) + air;
        if (!b->icon().isNull() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon))
            need += b->iconSize().width();
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b))
            need = b->sizeHint().width(); // the indicator comes with the text
        const int tall = int(lines.size()) * b->fontMetrics().lineSpacing();
        if (b->width() < need || b->sizeHint().width() < need || (lines.size() > 1 && b->height() < tall))
            cut << name(b) + QStringLiteral(": ") + text;
    }
    for (const QLabel *l : window.findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        QString text = l->text();
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        text.remove(QLatin1Char('&'));
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics metrics = l->fontMetrics();
        bool fits;
        if (l->wordWrap()) {
            fits = l->heightForWidth(l->width()) <= l->height();
        } else {
            const QStringList lines = text.split(QLatin1Char('\n'));
            fits = widest(metrics, lines) <= room.width() && int(lines.size()) * metrics.height() <= room.height() + 1;
        }
        if (!fits)
            cut << name(l) + QStringLiteral(": ") + text;
    }
    for (const QGroupBox *g : window.findChildren<QGroupBox *>()) {
        if (g->isVisible() && g->fontMetrics().horizontalAdvance(g->title()) + air > g->width())
            cut << name(g) + QStringLiteral(": ") + g->title();
    }
    for (const QTabBar *bar : window.findChildren<QTabBar *>()) {
        if (!bar->isVisible())
            continue;
        // Tabs that do not all fit get scroll arrows, and some hide behind them.
        const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast
                              || bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
        const bool crowded = vertical ? bar->sizeHint().height() > bar->height()
                                      : bar->sizeHint().width() > bar->width();
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = QString(bar->tabText(i)).remove(QLatin1Char('&'));
            const QRect tab = bar->tabRect(i);
            const int room = vertical ? tab.height() : tab.width();
            if (crowded || room < bar->fontMetrics().horizontalAdvance(text) + air / 2)
                cut << name(bar) + QStringLiteral(": ") + text;
        }
    }
    for (const QTableView *t : window.findChildren<QTableView *>()) {
        const QHeaderView *h = t->horizontalHeader();
        if (!t->isVisible() || !t->model() || h->isHidden())
            continue;
        // A filter drop-down button takes the right end of every caption.
        const auto *filters = qobject_cast<const db::FilterHeaderView *>(h);
        const int captionButtons = filters ? filters->buttonRoom() : 0;
        for (int c = 0; c < h->count(); ++c) {
            const QString text = t->model()->headerData(c, Qt::Horizontal).toString();
            const int need = widest(h->fontMetrics(), text.split(QLatin1Char('\n'))) + air / 2;
            if (!h->isSectionHidden(c) && h->sectionSize(c) - captionButtons < need && !showsWholeAsTip(*h, c, text))
                cut << name(t) + QStringLiteral(": ") + text;
        }
    }
    for (const QComboBox *c : window.findChildren<QComboBox *>()) {
        if (!c->isVisible() || c->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(c);
        const int
            field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c).width();
        for (int i = 0; i < c->count(); ++i)
            if (field < c->fontMetrics().horizontalAdvance(c->itemText(i)))
                cut << name(c) + QStringLiteral(": ") + c->itemText(i);
    }
    return cut;
}

// The widgets that one layout places over one another: what a window too
// small for its layout's minimum shows. Each as "objectName / objectName".
// Widgets placed by hand (a text over a picture) are not layout's work.
inline QStringList overlappingWidgets(const QWidget &window)
{
    const std::function<bool(const QLayout *, const QWidget *)> laidOut = [&](const QLayout *layout, const QWidget *w) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == w || (item->layout() && laidOut(item->layout(), w)))
                return true;
        }
        return false;
    };
    const auto name = [](const QObject *o) {
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    };
    QStringList overlaps;
    QList<const QWidget *> parents{&window};
    for (const QWidget *child : window.findChildren<QWidget *>())
        parents << child;
    for (const QWidget *parent : std::as_const(parents)) {
        if (!parent->isVisible() || !parent->layout())
            continue;
        QList<const QWidget *> placed;
        for (const QObject *o : parent->children())
            if (o->isWidgetType()) {
                const auto *w = static_cast<const QWidget *>(o);
                if (w->isVisible() && !w->isWindow() && laidOut(parent->layout(), w))
                    placed << w;
            }
        for (int i = 0; i < placed.size(); ++i)
            for (int j = i + 1; j < placed.size(); ++j)
                if (placed[i]->geometry().intersects(placed[j]->geometry()))
                    overlaps << name(placed[i]) + QStringLiteral(" / ") + name(placed[j]);
    }
    return overlaps;
}

} // namespace testsupport
