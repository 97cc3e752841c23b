/*
 * Colours the status widgets of connection windows. connectionStatusLabel makes a bold label
 * reading "KO" in red, and showConnectionStatus later rewrites that label and an error line after
 * each attempt.
 */
#include "platform/widgets/ConnectionStatus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace rovenzia {

void setRed(QWidget *widget, bool red)
{
    QPalette p = widget->palette();
    // The base colours come from the application palette for this widget, so clearing red restores
    // them even after red was written into the widget's own palette.
    const QPalette base = QApplication::palette(widget);
    p.setColor(QPalette::WindowText, red ? QColor(Qt::red) : base.color(QPalette::WindowText));
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : base.color(QPalette::Text));
    widget->setPalette(p);
}

QLabel *connectionStatusLabel(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("KO"), parent);
    label->setObjectName(QStringLiteral("lblConnDB"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    setRed(label, true);
    return label;
}

void showConnectionStatus(QLabel *status, QLineEdit *errors, bool connected, const QString &message)
{
    status->setText(connected ? QStringLiteral("OK") : QStringLiteral("KO"));
    QPalette p = status->palette();
    const QColor colour = connected ? QColor(0, 128, 0) : QColor(Qt::red);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    status->setPalette(p);
    errors->setText(message);
    // Cursor back to 0 so a long message shows from its start.
    errors->setCursorPosition(0);
    setRed(errors, !connected);
}

} // namespace rovenzia
