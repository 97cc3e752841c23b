#pragma once

#include "core/Settings.h"
#include "core/WindowOpeners.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace db {
class Database;
class DataSet;
} // namespace db

namespace rovenzia {

// Who is using the program in this run.
struct LoginState
{
    bool enabled = false;                          // users must log in
    bool userConnected = false;                    // a user counts as logged in
    bool isAdmin = false;                          // the logged-in user is an administrator
    QString currentUser = QStringLiteral("ADMIN"); // code of the logged-in user, or of the last one
};

// How to reach the database, as last loaded from the settings or typed into
// the configuration window.
struct ConnectionParameters
{
    QString host;
    QString databaseName;
    QString user;
    QString password;
};

// What every window of the run shares: the one connection, the lookup and
// company datasets, the settings values other windows read, the login state,
// the openers of other subsystems' windows and the clock. It outlives every
// window. The configuration window is one view over it: it edits the
// connection and the lookups, which live here.
class AppContext : public QObject
{
    Q_OBJECT
public:
    // With its own connection.
    explicit AppContext(QObject *parent = nullptr);
    // Over a connection owned elsewhere (tests); it must outlive the context.
    explicit AppContext(db::Database &database, QObject *parent = nullptr);
    ~AppContext() override;

    db::Database &database() const { return *m_database; }

    // ---- datasets every lookup box reads; open while connected. The
    // configuration window edits them, and a header click there reorders them.
    db::DataSet *company() const;                 // CONFIG, the company row
    db::DataSet *brands() const;                  // MARCHE
    db::DataSet *widths() const;                  // LARGHEZZA
    db::DataSet *aspectRatios() const;            // ALTEZZA
    db::DataSet *rims() const;                    // RAGGIO
    db::DataSet *categories() const;              // CATEGORIA
    db::DataSet *tyreTypes() const;               // TIPI_GOMME
    db::DataSet *customerCounter() const;         // NUMERATORE_CLIENTI
    db::DataSet *previousCustomerCounter() const; // G_NUMERATORE_CLIENTI
    db::DataSet *users() const;                   // G_UTENTI
    // The lookup datasets in the order they open.
    QList<db::DataSet *> lookups() const;
    // The configuration window's tables: opened by the after-connect handler
    // (whoever connects), closed before the connection closes.
    void openLookups();
    // Posts pending edits first; a refused post stops the close.
    void closeLookups();
    // Re-reads the lookup tables (brands, sizes, categories, tyre types) that
    // another workstation changed since this one read them; a window that
    // shows them calls it as it opens. One short query when none changed.
    void refreshLookups();

    // ---- connection
    ConnectionParameters connectionParameters() const { return m_connection; }
    void setConnectionParameters(const ConnectionParameters &parameters) { m_connection = parameters; }
    // Reads the connection settings. With neither host nor database set, the
    // default database file is used when it exists and `programFolder` holds
    // the engine's "firebird.conf" (an installation with its own database).
    void loadConnectionSettings(const QString &programFolder);
    // The same from values already read.
    void loadConnectionSettings(const QString &programFolder, const settings::Snapshot &stored);
    // Opens the database with the current parameters, opens the lookups and
    // applies the login setting; closes any previous connection first.
    // Throws rovenzia::Error with the message for the user.
    void connectDatabase();
    void disconnectDatabase();
    bool isConnected() const;
    // "{commondocuments}/Rovenzia 3/Database/ROVENZIA.FDB", expanded.
    static QString defaultDatabaseFileName();

    // ---- settings (the store's default key)
    QString setting(const settings::Key &key) const;
    void setSetting(const settings::Key &key, const QString &value);
    // Several values in one pass.
    void setSettings(const QList<std::pair<settings::Key, QString>> &values);
    bool flagSetting(const settings::Key &key) const { return setting(key) == QStringLiteral("1"); }
    // The label printer chosen in the settings, or the empty text.
    QString labelPrinter() const { return setting(settings::Printer); }
    QString labelTemplate() const { return setting(settings::LabelTemplate); }
    bool labelsOnA4() const { return flagSetting(settings::LabelsOnA4); }
    bool debugPrint() const { return flagSetting(settings::DebugPrint); }

    // ---- login
    const LoginState &login() const { return m_login; }
    void setLogin(const LoginState &state)
    {
        m_login = state;
        emit loginChanged();
    }
    // At start-up: nobody logged in, "ADMIN" as the user.
    void resetLogin();
    // "Disconnetti", or a user refused where only administrators may go.
    void logOut();
    // True when user and password name a user of G_UTENTI; sets the login state.
    bool checkLogin(const QString &user, const QString &password);
    // Derives the login state from CONFIG.USELOGIN of the company row.
    void applyLoginSetting();
    // True when G_UTENTI holds an administrator with a password.
    bool hasAdministratorWithPassword() const;

    // ---- windows of other subsystems
    WindowOpeners &openers() { return m_openers; }
    const WindowOpeners &openers() const { return m_openers; }

    // ---- clock (tests fix "today")
    QDateTime now() const;
    QDate today() const { return now().date(); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void connectionChanged(bool connected);
    void loginChanged();

private:
    void createDataSets();
    void upgradeSchema();

    std::unique_ptr<db::Database> m_ownDatabase;
    db::Database *m_database = nullptr;
    struct Lookups;
    std::unique_ptr<Lookups> m_lookups;
    ConnectionParameters m_connection;
    LoginState m_login;
    WindowOpeners m_openers;
    std::function<QDateTime()> m_clock;
};

// Stores a password as the users table keeps it (an Argon2id hash).
QString hashPassword(const QString &password);
// True when `password` matches the stored hash.
bool verifyPassword(const QString &stored, const QString &password);
// True for a value that is a hash made by hashPassword.
bool isPasswordHash(const QString &stored);

} // namespace rovenzia
