// The settings file: one key's JSON file as the store reads it.
#include "FuzzSupport.h"

#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static const rovenzia::SettingsStore store(fuzz::folder().filePath(u"config"_s));
    static const QString key = u"Software\\Rovenzia3"_s;
    QDir().mkpath(store.folder());
    QFile f(store.fileForKey(key));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();

    (void)store.isDamaged(key);
    const QStringList names = store.names(key);
    for (const QString &name : names)
        (void)store.read(key, name);
    (void)store.read(key, u"Server SMS"_s, u"nessuno"_s);
    return 0;
}
