#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A tmpfs of a few kilobytes mounted on a temporary folder for the length of
// a test, to make a full disk happen for real. Mounting needs root (or the
// right to mount); where it is refused, ok() is false and why() says why, so
// the test can skip with that message.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(int kilobytes = 64);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }

    // Fills every byte that is still free with a file of its own.
    void fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
