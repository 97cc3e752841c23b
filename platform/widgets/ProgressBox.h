#pragma once

#include <QProgressDialog>

namespace rovenzia {

// A window-modal progress box captioned with `title`, at least as wide as
// its title bar needs: a box sized for its label alone has the title cut
// short by the window manager ("Roven…o SMS"). No cancel text: no button.
class ProgressBox : public QProgressDialog
{
    Q_OBJECT
public:
    ProgressBox(const QString &objectName, const QString &title, const QString &label, const QString &cancelText,
                QWidget *parent);

    // The width a title bar needs for the title, in its bold font, beside
    // the window's icon and its buttons.
    static int titleBarWidth(const QString &title);
};

} // namespace rovenzia
