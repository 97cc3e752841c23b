/*
 * Mounts a tmpfs of the given size on a private temporary folder so that a test can really run out
 * of disk space, and unmounts it on destruction. fill then uses up the remaining space.
 */
#include "tests/support/SmallFilesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

SmallFilesystem::SmallFilesystem(int kilobytes)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    // The size is in kilobytes, so 64 gives size=64k; mode 0700 keeps the mount root private.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        m_why = QStringLiteral("a small filesystem cannot be mounted here (%1): run the test as root to make "
                               "a full disk happen")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFilesystem::~SmallFilesystem()
{
    // MNT_DETACH unmounts even while files are still open; m_dir's destructor then removes the
    // folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFilesystem::fill()
{
    const QByteArray name = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(512, 'x');
    // Writing stops at the first write that returns 0 or fails, as a full tmpfs makes it.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last bytes that a block did not fit.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

} // namespace testsupport
