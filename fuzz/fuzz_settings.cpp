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
    (void)store.problem(key);
    // As the program reads a key: once, then each value by its name.
    const rovenzia::SettingsValues values = store.values(key);
    for (const QString &name : values.names())
        if (!values.contains(name))
            std::abort();
    (void)store.read(key, u"Server SMS"_s, u"nessuno"_s);
    return 0;
}
