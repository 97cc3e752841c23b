#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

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

// A test fixture that writes pictures: skipped unless the run asks for them,
// `m_folder` names where they go.
template <class Fixture>
class ScreenshotFixture : public Fixture
{
protected:
    void SetUp() override
    {
        m_folder = screenshotFolder();
        if (m_folder.isEmpty())
            GTEST_SKIP() << "ROVENZIA_SCREENSHOTS not set";
        Fixture::SetUp();
    }
    QString m_folder;
};

} // namespace testsupport
