/*
 * Typed front end over the settings store. Each Key pairs a name with its default; read and write
 * go through the single-value helpers. Snapshot loads every value under the default key once, so
 * later reads come from memory. The list form of write stores several pairs with one store call.
 * The labels namespace keeps label colours under a sub-key of the default key, and damagedFiles
 * asks the store about three keys.
 */
#include "core/Settings.h"

#include "core/cvUtils.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace rovenzia::settings {

QString read(const Key &key)
{
    return ReadSetting(key.name, key.defaultValue);
}

void write(const Key &key, const QString &value)
{
    WriteSetting(key.name, value);
}

Snapshot::Snapshot()
    : m_values(SettingsStore().values(defaultSettingsKey()))
{
}

QString Snapshot::read(const Key &key) const
{
    // A missing name gives the key's default. Values written after the snapshot was taken are not
    // seen.
    return m_values.value(key.name, key.defaultValue);
}

void write(const QList<std::pair<Key, QString>> &values)
{
    QList<SettingsValues::Entry> entries;
    entries.reserve(values.size());
    for (const auto &[key, value] : values)
        entries.append({key.name, value});
    SettingsStore().write(defaultSettingsKey(), entries);
}

QStringList damagedFiles()
{
    const SettingsStore store;
    QStringList problems;
    // The order of these keys fixes the order of the lines in the start-up warning.
    for (const QString &key : {defaultSettingsKey(), labels::storeKey(), legacy::StoreKey})
        if (const QString problem = store.problem(key); !problem.isEmpty())
            problems.append(problem);
    return problems;
}

namespace labels {

QString storeKey()
{
    return defaultSettingsKey() + u"\\Labels"_s;
}

QStringList names()
{
    // The list itself, not ReadSettingNames's text: a name may hold a line break.
    return SettingsStore().names(storeKey());
}

SettingsValues all()
{
    return SettingsStore().values(storeKey());
}

QString color(const QString &name, const QString &defaultValue)
{
    return ReadSetting(name, defaultValue, storeKey());
}

void setColor(const QString &name, const QString &color)
{
    WriteSetting(name, color, storeKey());
}

void setColors(const QList<std::pair<QString, QString>> &colors)
{
    SettingsStore().write(storeKey(), colors);
}

void remove(const QString &name)
{
    DeleteSetting(name, storeKey());
}

} // namespace labels

} // namespace rovenzia::settings
