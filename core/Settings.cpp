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

QString color(const QString &name, const QString &defaultValue)
{
    return ReadSetting(name, defaultValue, storeKey());
}

void setColor(const QString &name, const QString &color)
{
    WriteSetting(name, color, storeKey());
}

void remove(const QString &name)
{
    DeleteSetting(name, storeKey());
}

} // namespace labels

} // namespace rovenzia::settings
