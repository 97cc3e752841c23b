#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {

// The folder that scripts/screenshots asks the pictures to be written into,
// created; empty when the run wants no pictures.
inline QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Writes the window as it looks now into `folder` as `name`.png.
inline bool savePicture(QWidget &w, const QString &folder, const QString &name)
{
    QCoreApplication::processEvents();
    return w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
