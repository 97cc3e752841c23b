// The settings store with many entries: each line of the input is one value
// ("name=value"; a line starting with '-' removes that name). The lines are
// written in one pass, read back in one reading, then removed in one pass;
// what the store gives must be what was written, names compared without
// regard to case and kept in the order they were first written.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "platform/SettingsStore.h"

#include <QHash>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (qsizetype(size) > rovenzia::SettingsStore::MaxFileSize / 8)
        return -1;
    fuzz::application();
    static const rovenzia::SettingsStore store(fuzz::folder().filePath(u"entries"_s));
    static const QString key = u"Software\\Rovenzia3\\Labels"_s;
    QFile::remove(store.fileForKey(key));

    QList<rovenzia::SettingsValues::Entry> writes;
    QStringList removals;
    // The expected contents: folded name -> (name as first written, value).
    QHash<QString, std::pair<QString, QString>> expected;
    QStringList order;
    for (const QString &line : QString::fromUtf8(fuzz::bytes(data, size)).split(u'\n')) {
        if (line.startsWith(u'-')) {
            removals.append(line.mid(1));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QString name = equals < 0 ? line : line.left(equals);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        writes.append({name, value});
        const QString folded = name.toCaseFolded();
        if (!expected.contains(folded))
            order.append(folded);
        expected[folded] = {expected.contains(folded) ? expected[folded].first : name, value};
    }

    try {
        store.write(key, writes);
    } catch (const rovenzia::Error &) {
        // More than a settings file may hold: refused whole, nothing written.
        if (QFile::exists(store.fileForKey(key)) && store.values(key).size() != 0)
            std::abort();
        return 0;
    }
    const rovenzia::SettingsValues read = store.values(key);
    if (read.size() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto &[name, value] = expected.value(order[i]);
        if (read.entries().at(i).first != name || read.value(name, u"?"_s) != value)
            std::abort();
    }

    store.remove(key, removals);
    const rovenzia::SettingsValues left = store.values(key);
    for (const QString &name : std::as_const(removals))
        if (left.contains(name))
            std::abort();
    for (const auto &[name, value] : left.entries())
        if (read.value(name, u"?"_s) != value)
            std::abort();
    return 0;
}
