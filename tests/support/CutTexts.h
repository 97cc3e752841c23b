#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWidget>

namespace testsupport {

// The texts a window shows cut at its present size: a visible button whose
// text (with some air around it) is wider than the button, a column caption
// wider than its column, a combo-box entry wider than the box's field. Each
// as "objectName: text".
inline QStringList cutTexts(const QWidget &window)
{
    constexpr int air = 16; // a button's text has room on both sides
    QStringList cut;
    const auto name = [](const QObject *o) { return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName(); };
    for (const QAbstractButton *b : window.findChildren<QAbstractButton *>()) {
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        if (!b->isVisible() || text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        const auto *tool = qobject_cast<const QToolButton *>(b);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        int need = b->fontMetrics().horizontalAdvance(text) + air;
        if (!b->icon().isNull())
            need += b->iconSize().width();
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b))
            need = b->sizeHint().width(); // the indicator comes with the text
        if (b->width() < need || b->sizeHint().width() < need)
            cut << name(b) + QStringLiteral(": ") + text;
    }
    for (const QTableView *t : window.findChildren<QTableView *>()) {
        const QHeaderView *h = t->horizontalHeader();
        if (!t->isVisible() || !t->model())
            continue;
        for (int c = 0; c < h->count(); ++c) {
            const QString text = t->model()->headerData(c, Qt::Horizontal).toString();
            if (!h->isSectionHidden(c) && h->sectionSize(c) < h->fontMetrics().horizontalAdvance(text) + air / 2)
                cut << name(t) + QStringLiteral(": ") + text;
        }
    }
    for (const QComboBox *c : window.findChildren<QComboBox *>()) {
        if (!c->isVisible() || c->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(c);
        const int field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c).width();
        for (int i = 0; i < c->count(); ++i)
            if (field < c->fontMetrics().horizontalAdvance(c->itemText(i)))
                cut << name(c) + QStringLiteral(": ") + c->itemText(i);
    }
    return cut;
}

} // namespace testsupport
