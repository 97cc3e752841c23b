#pragma once

#include "platform/report/ReportDataSource.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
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

// Three rows; each field gives text, a decimal, a whole number, a date or a
// picture, chosen by its name, as the program's datasets do.
class Rows : public rovenzia::report::ReportDataSource
{
public:
    QStringList fieldNames() const override { return {}; }
    int rowCount() const override { return 3; }
    QVariant value(int row, const QString &field) const override
    {
        if (field.startsWith(QStringLiteral("LOGO")))
            return picture();
        switch (qHash(field) % 5) {
        case 0:
            return QStringLiteral("Riga %1 di prova con più parole").arg(row);
        case 1:
            return 1234.565 * (row - 1);
        case 2:
            return row * 7;
        case 3:
            return QDate(2024, 2, 29).addDays(row);
        default:
            return QVariant();
        }
    }

private:
    static QByteArray picture()
    {
        static const QByteArray png = [] {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }();
        return png;
    }
};

} // namespace fuzz
