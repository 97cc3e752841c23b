#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The application object the readers expect (fonts need one), on the
// offscreen platform. Made once per process.
inline void application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's warnings about odd input would only slow the runs down.
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.info=false");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process for the files the readers are given.
inline const QTemporaryDir &folder()
{
    // In memory where the machine offers it: truncating a file on disk may
    // wait for the device, and each input rewrites one.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                          : QDir::tempPath();
    static const QTemporaryDir dir(base + QStringLiteral("/rovenzia-fuzz-XXXXXX"));
    return dir;
}

// Writes the bytes to a file of the folder; gives its path.
inline QString file(const QString &name, const QByteArray &content)
{
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(content);
    return path;
}

} // namespace fuzz
