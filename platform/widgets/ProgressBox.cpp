#include "platform/widgets/ProgressBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

namespace rovenzia {

ProgressBox::ProgressBox(const QString &objectName, const QString &title, const QString &label,
                         const QString &cancelText, QWidget *parent)
    : QProgressDialog(label, cancelText, 0, 0, parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    if (cancelText.isEmpty())
        setCancelButton(nullptr);
    int width = titleBarWidth(title);
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    // The box resizes itself to its label as the label changes, never
    // below its minimum.
    setMinimumWidth(width);
}

int ProgressBox::titleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // Icon, minimise/maximise/close buttons and the bar's margins.
    constexpr int kDecoration = 140;
    return QFontMetrics(font).horizontalAdvance(title) * 11 / 10 + kDecoration;
}

} // namespace rovenzia

#include "moc_ProgressBox.cpp"
