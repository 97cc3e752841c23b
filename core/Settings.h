#pragma once

#include "platform/SettingsStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Every setting the program reads, with its default: one table, so a name or
// a default is written once. Values live in the settings store under the
// program's default key unless a group below names another.
namespace rovenzia::settings {

struct Key
{
    QString name;
    QString defaultValue;
};

// A value under the program's key, or the key's default when it is missing.
QString read(const Key &key);
void write(const Key &key, const QString &value);

// Every value of the program's key as one reading found it: a window that
// shows many values reads the file once.
class Snapshot
{
public:
    Snapshot();
    QString read(const Key &key) const;

private:
    SettingsValues m_values;
};
// Several values of the program's key, read and written in one pass.
void write(const QList<std::pair<Key, QString>> &values);

// What is wrong with each settings file the program reads (too large,
// damaged, unreadable), one Italian line naming the file each; empty when
// nothing is.
QStringList damagedFiles();

// Start-up: how long the splash stays after the windows are built, in
// milliseconds (empty: the splash's own default). Tests shorten it.
inline const Key SplashHold{QStringLiteral("SplashHoldMs"), QString()};

// Connection
inline const Key Host{QStringLiteral("Host"), QString()};
inline const Key DatabaseName{QStringLiteral("DatabaseName"), QString()};
inline const Key Username{QStringLiteral("Username"), QStringLiteral("SYSDBA")};
// Only the default of the setting: the embedded engine checks no password.
inline const Key Password{QStringLiteral("Password"), QStringLiteral("plumtrove")};

// Printing
inline const Key Printer{QStringLiteral("Printer"), QString()};
inline const Key LabelsOnA4{QStringLiteral("StampaStandardA4"), QStringLiteral("0")};
inline const Key DebugPrint{QStringLiteral("DEBUG STAMPA"), QStringLiteral("0")};
inline const Key LabelTemplate{QStringLiteral("TEMPLATE ETICHETTE"), QStringLiteral("etichettaStock_ZEBRA 2844.txt")};

// Agenda working days and hours
inline const Key WorkMonday{QStringLiteral("WorkLun"), QStringLiteral("1")};
inline const Key WorkTuesday{QStringLiteral("WorkMar"), QStringLiteral("1")};
inline const Key WorkWednesday{QStringLiteral("WorkMer"), QStringLiteral("1")};
inline const Key WorkThursday{QStringLiteral("WorkGio"), QStringLiteral("1")};
inline const Key WorkFriday{QStringLiteral("WorkVen"), QStringLiteral("1")};
inline const Key WorkSaturday{QStringLiteral("WorkSab"), QStringLiteral("0")};
inline const Key WorkSunday{QStringLiteral("WorkDom"), QStringLiteral("0")};
inline const Key WorkTimeStart{QStringLiteral("WorkTimeStart"), QStringLiteral("08.00")};
inline const Key WorkTimeEnd{QStringLiteral("WorkTimeEnd"), QStringLiteral("19.00")};

// E-mail and SMS
inline const Key SmtpServer{QStringLiteral("Server SMTP"), QString()};
inline const Key SmtpPort{QStringLiteral("Porta SMTP"), QString()};
inline const Key SmtpUser{QStringLiteral("Username SMTP"), QString()};
inline const Key SmtpPassword{QStringLiteral("Password SMTP"), QString()};
inline const Key SmtpSender{QStringLiteral("Mittente SMTP"), QString()};
inline const Key SmtpSenderName{QStringLiteral("Nome Mittente SMTP"), QString()};
inline const Key SMSServer{QStringLiteral("Server SMS"), QString()};
inline const Key SMSUser{QStringLiteral("Username SMS"), QString()};
inline const Key SMSPassword{QStringLiteral("Password SMS"), QString()};
inline const Key SMSKind{QStringLiteral("Tipo SMS"), QStringLiteral("0")};
inline const Key SMSSenderNumber{QStringLiteral("Numero SMS"), QString()};
inline const Key SMSSenderName{QStringLiteral("Nome SMS"), QString()};

// The appointment labels: a key of their own below the program's, one value
// per label, named as the label and holding its colour as a decimal number.
namespace labels {
QString storeKey();
// In the order they were first written.
QStringList names();
// Every label with its colour, in one reading.
SettingsValues all();
QString color(const QString &name, const QString &defaultValue);
void setColor(const QString &name, const QString &color);
// Several labels in one pass: name and colour.
void setColors(const QList<std::pair<QString, QString>> &colors);
// A label that does not exist is no error.
void remove(const QString &name);
} // namespace labels

// The earlier product's database, from which the legacy import reads, under
// that product's own key.
namespace legacy {
inline const QString StoreKey = QStringLiteral("\\Software\\Calvetra");
inline const Key Server{QStringLiteral("Data Source"), QStringLiteral("localhost")};
inline const Key User{QStringLiteral("Username"), QStringLiteral("calvetra")};
// No built-in password: the user types the source's own.
inline const Key Password{QStringLiteral("Password"), QString()};
inline const Key Catalog{QStringLiteral("Catalog"), QStringLiteral("CALVETRA")};
} // namespace legacy

} // namespace rovenzia::settings
