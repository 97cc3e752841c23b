/*
 * Builds the small labels placed around the four wheels of the tyre-set windows: a hidden bold red
 * note marker sized at 14 point, and a bold centred caption. Each builder gives the label its
 * parent and returns it for the caller to lay out.
 */
#include "customers/WheelMarks.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace customers {

QLabel *noteMarker(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(u"*"_s, parent);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(14);
    l->setFont(f);
    QSizePolicy policy = l->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    l->setSizePolicy(policy);
    l->setVisible(false);
    return l;
}

QLabel *wheelCaption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace customers
