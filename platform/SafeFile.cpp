#include "platform/SafeFile.h"

#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rovenzia {

bool writeFileWhole(const QString &fileName, const QByteArray &data, bool ownerOnly)
{
    // Unbuffered, so a failing write shows in write()'s result: a buffered
    // one fails only in the flush inside commit(), which still renames the
    // truncated temporary file over the old one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const bool written = (!ownerOnly || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0)
                         && file.write(data) == data.size()
                         // A delayed allocation may fail only now; commit() ignores this result.
                         && (::fsync(file.handle()) == 0 || errno == EINVAL);
    if (!written) {
        file.cancelWriting(); // the temporary file goes with `file`
        return false;
    }
    return file.commit();
}

} // namespace rovenzia
