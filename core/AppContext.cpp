#include "core/AppContext.h"

#include "core/CoreQuery.h"
#include "core/QVShlObj.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/SchemaUpgrade.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/WaitCursor.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

// Where connectDatabase, while it opens the connection, collects a failure
// of what the connection's signal runs.
thread_local std::exception_ptr *t_connectFailure = nullptr;

const QString DefaultDatabaseFile = u"{commondocuments}/Rovenzia 3/Database/ROVENZIA.FDB"_s;
const QString HashPrefix = u"$argon2"_s;
const QString UpgradePutOff =
    u"Il database è di una versione precedente di Rovenzia e sarà aggiornato quando le altre postazioni avranno "
    "chiuso il programma: chiuderlo sulle altre postazioni, poi chiuderlo e riaprirlo qui.\n"
    "Nel frattempo si può lavorare come sempre."_s;
const QString UpgradeRefused =
    u"Non è stato possibile aggiornare il database alla versione di questo programma: si riproverà al prossimo "
    "avvio. Nel frattempo si può lavorare come sempre."_s;
// Longer than any code of G_UTENTI: no such user.
constexpr int MaxUserCodeLength = 32;

// The statements of a lookup table: the key may change, so the row is found
// by its old value.
void setLookupStatements(db::DataSet *ds, const QString &table, const QStringList &fields)
{
    const sql::TableStatements statements = sql::lookupTableStatements(table, fields);
    ds->setSql(statements.select);
    ds->setInsertSql(statements.insert);
    ds->setModifySql(statements.modify);
    ds->setDeleteSql(statements.remove);
}

} // namespace

struct AppContext::Lookups
{
    db::DataSet *company = nullptr;
    db::DataSet *brands = nullptr;
    db::DataSet *widths = nullptr;
    db::DataSet *aspectRatios = nullptr;
    db::DataSet *rims = nullptr;
    db::DataSet *categories = nullptr;
    db::DataSet *tyreTypes = nullptr;
    db::DataSet *customerCounter = nullptr;
    db::DataSet *previousCustomerCounter = nullptr;
    db::DataSet *users = nullptr;
    std::vector<std::unique_ptr<db::DataSet>> owned;
    // The lookups that other workstations edit, with their tables' fields,
    // and the tables' fingerprints when they were last read.
    struct Refreshed
    {
        db::DataSet *dataSet;
        QStringList table; // name, then the fields, key first
    };
    std::vector<Refreshed> refreshed;
    QStringList fingerprints;
    QString fingerprintsSql;
};

AppContext::AppContext(QObject *parent)
    : QObject(parent)
    , m_ownDatabase(std::make_unique<db::Database>())
    , m_database(m_ownDatabase.get())
    , m_lookups(std::make_unique<Lookups>())
{
    createDataSets();
}

AppContext::AppContext(db::Database &database, QObject *parent)
    : QObject(parent)
    , m_database(&database)
    , m_lookups(std::make_unique<Lookups>())
{
    createDataSets();
}

AppContext::~AppContext()
{
    disconnect(m_database, nullptr, this, nullptr);
    // The datasets go before the connection they are registered with.
    m_lookups->owned.clear();
    if (m_ownDatabase) {
        try {
            m_ownDatabase->close();
        } catch (...) {
        }
    }
}

void AppContext::createDataSets()
{
    auto make = [this](const QString &name) {
        auto ds = std::make_unique<db::DataSet>(*m_database);
        ds->setObjectName(name);
        db::DataSet *raw = ds.get();
        m_lookups->owned.push_back(std::move(ds));
        return raw;
    };
    auto lookup = [&](const QString &name, const QString &table, const QStringList &columns) {
        db::DataSet *ds = make(name);
        setLookupStatements(ds, table, columns);
        if (columns.size() > 1) // the counter is this workstation's to move
            m_lookups->refreshed.push_back({ds, QStringList{table} + columns});
        return ds;
    };
    Lookups &l = *m_lookups;
    l.company = make(u"tbConfig"_s);
    l.company->setTableName(u"CONFIG"_s);
    l.company->setRequiredFields({u"ID"_s, u"RAGSOC"_s, u"DBVER"_s});
    l.brands = lookup(u"tbMarche"_s, u"MARCHE"_s, {u"COD_MARCA"_s, u"DESCRIZIONE"_s});
    l.widths = lookup(u"tbLarghezze"_s, u"LARGHEZZA"_s, {u"COD_LARGHEZZA"_s, u"VALORE"_s});
    l.aspectRatios = lookup(u"tbAltezze"_s, u"ALTEZZA"_s, {u"COD_ALTEZZA"_s, u"VALORE"_s});
    l.rims = lookup(u"tbRaggio"_s, u"RAGGIO"_s, {u"COD_RAGGIO"_s, u"VALORE"_s});
    l.categories = lookup(u"tbCategorie"_s, u"CATEGORIA"_s, {u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s});
    // A lookup's code finds its row: one left empty or blank is refused.
    l.brands->setRequiredFields({u"COD_MARCA"_s});
    l.widths->setRequiredFields({u"COD_LARGHEZZA"_s});
    l.aspectRatios->setRequiredFields({u"COD_ALTEZZA"_s});
    l.rims->setRequiredFields({u"COD_RAGGIO"_s});
    l.categories->setRequiredFields({u"COD_CATEGORIA"_s});
    l.customerCounter = lookup(u"tbNumeratoreClienti"_s, u"NUMERATORE_CLIENTI"_s, {u"ULTIMO_NUMERO"_s});
    l.previousCustomerCounter = make(u"tbNumeratoreClientiPrev"_s);
    l.previousCustomerCounter->setTableName(u"G_NUMERATORE_CLIENTI"_s);
    l.users = make(u"tbUtenti"_s);
    l.users->setTableName(u"G_UTENTI"_s);
    l.users->setRequiredFields({u"COD_UTENTE"_s, u"NOME"_s, u"IS_ADMIN"_s});
    l.tyreTypes = make(u"tbTipiGomme"_s);
    l.tyreTypes->setTableName(u"TIPI_GOMME"_s);
    l.tyreTypes->setRequiredFields({u"COD_TIPO_GOMME"_s, u"DESCRIZIONE"_s});
    l.refreshed.push_back({l.tyreTypes, {u"TIPI_GOMME"_s, u"COD_TIPO_GOMME"_s, u"DESCRIZIONE"_s}});
    QList<QStringList> tables;
    for (const Lookups::Refreshed &r : l.refreshed)
        tables << r.table;
    l.fingerprintsSql = sql::lookupFingerprintsSql(tables);

    // The one company row: edited, never deleted (nothing would re-create it,
    // and the login setting lives in it).
    l.company->setBeforeDelete([](db::DataSet &) -> bool {
        throw Error(u"I dati dell'azienda non possono essere eliminati: modificarli e registrare."_s);
    });
    // Switching the login on with no administrator who has a password would
    // lock everyone out for good.
    l.company->setBeforePost([this](db::DataSet &ds) {
        const db::Field f = ds.fieldByName(u"USELOGIN"_s);
        if (f.asInteger() != 0 && f.oldValue().toInt() == 0 && !hasAdministratorWithPassword())
            throw Error(u"Impossibile attivare la gestione utenti con password: nessun amministratore ha una "
                        "password.\nInserire prima nella scheda Utenti un amministratore con password, poi attivare "
                        "l'opzione."_s);
        return true;
    });

    db::DataSet *users = l.users;
    connect(users, &db::DataSet::newRecord, this, [users] { users->fieldByName(u"IS_ADMIN"_s).setValue(u"N"_s); });
    // A password typed into the users table is stored as its hash.
    users->setBeforePost([](db::DataSet &ds) {
        db::Field f = ds.fieldByName(u"PASSWD"_s);
        const QString typed = f.asString();
        if (!typed.isEmpty() && !isPasswordHash(typed) && f.value() != f.oldValue())
            f.setValue(hashPassword(typed));
        return true;
    });

    // Whoever opens the connection (start-up, "Test Connessione", a module on
    // demand), the lookups open and the login setting applies.
    connect(m_database, &db::Database::connected, this, [this] {
        // Nothing unwinds through the database's signal: connectDatabase
        // hears of a failure as its own, a connection made on demand shows it
        // with the one error handler.
        try {
            upgradeSchema();
            openLookups();
            applyLoginSetting();
            emit connectionChanged(true);
        } catch (...) {
            if (t_connectFailure)
                *t_connectFailure = std::current_exception();
            else
                RovenziaApplication::handleException(std::current_exception());
        }
    });
    connect(m_database, &db::Database::disconnected, this, [this] { emit connectionChanged(false); });
}

// A database of an earlier version is brought up to date by the first
// workstation that connects to it while no other is connected. One that
// cannot be now is used as it is, and the user is told why.
void AppContext::upgradeSchema()
{
    if (!db::schemaNeedsUpgrade(*m_database))
        return;
    if (db::otherAttachments(*m_database) > 0) {
        Dialogs::information(UpgradePutOff);
        return;
    }
    QString refused;
    {
        const WaitCursor waiting;
        refused = db::upgradeSchema(*m_database);
    }
    if (!refused.isEmpty()) {
        qWarning("Aggiornamento del database rimandato: %s", qUtf8Printable(refused));
        Dialogs::error(UpgradeRefused, refused, Dialogs::defaultCaption());
    }
}

db::DataSet *AppContext::company() const
{
    return m_lookups->company;
}
db::DataSet *AppContext::brands() const
{
    return m_lookups->brands;
}
db::DataSet *AppContext::widths() const
{
    return m_lookups->widths;
}
db::DataSet *AppContext::aspectRatios() const
{
    return m_lookups->aspectRatios;
}
db::DataSet *AppContext::rims() const
{
    return m_lookups->rims;
}
db::DataSet *AppContext::categories() const
{
    return m_lookups->categories;
}
db::DataSet *AppContext::tyreTypes() const
{
    return m_lookups->tyreTypes;
}
db::DataSet *AppContext::customerCounter() const
{
    return m_lookups->customerCounter;
}
db::DataSet *AppContext::previousCustomerCounter() const
{
    return m_lookups->previousCustomerCounter;
}
db::DataSet *AppContext::users() const
{
    return m_lookups->users;
}

QList<db::DataSet *> AppContext::lookups() const
{
    const Lookups &l = *m_lookups;
    return {l.company,    l.brands,          l.widths, l.rims,      l.aspectRatios,
            l.categories, l.customerCounter, l.users,  l.tyreTypes, l.previousCustomerCounter};
}

void AppContext::openLookups()
{
    // Read before the rows: a change committed in between is found at the
    // next refresh rather than missed.
    m_lookups->fingerprints = m_database->selectValue(m_lookups->fingerprintsSql).toString().split(u' ');
    for (db::DataSet *ds : lookups())
        if (!ds->isActive())
            ds->open();
}

void AppContext::refreshLookups()
{
    if (!m_database->isConnected())
        return;
    Lookups &l = *m_lookups;
    QStringList now = m_database->selectValue(l.fingerprintsSql).toString().split(u' ');
    for (size_t i = 0; i < l.refreshed.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        const bool known = at < l.fingerprints.size() && at < now.size();
        if (known && l.fingerprints[at] == now[at])
            continue;
        db::DataSet *ds = l.refreshed[i].dataSet;
        // One being edited in the configuration window is left to it, and
        // read again at a later refresh.
        if (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert) {
            if (known)
                now[at] = l.fingerprints[at];
            continue;
        }
        // A closed one reads the rows as they are when it opens.
        if (ds->isActive())
            db::RefreshDataSet(*ds); // the configuration grids keep their record
    }
    l.fingerprints = now;
}

void AppContext::closeLookups()
{
    for (db::DataSet *ds : lookups())
        ds->close(); // posts an edit the user made first
}

// ---- connection ------------------------------------------------------------

QString AppContext::defaultDatabaseFileName()
{
    return ExpandPathMacros(nullptr, DefaultDatabaseFile);
}

void AppContext::loadConnectionSettings(const QString &programFolder)
{
    loadConnectionSettings(programFolder, settings::Snapshot());
}

void AppContext::loadConnectionSettings(const QString &programFolder, const settings::Snapshot &stored)
{
    ConnectionParameters p;
    p.host = stored.read(settings::Host);
    p.databaseName = stored.read(settings::DatabaseName);
    const QString defaultFile = defaultDatabaseFileName();
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (p.databaseName.isEmpty() && p.host.isEmpty() && !defaultFile.isEmpty() && QFileInfo(defaultFile).isFile()
        && QFileInfo::exists(folder + u"firebird.conf"_s)) {
        p.databaseName = defaultFile;
        p.user = settings::Username.defaultValue;
        p.password = settings::Password.defaultValue;
    } else {
        p.user = stored.read(settings::Username);
        p.password = stored.read(settings::Password);
    }
    m_connection = p;
}

void AppContext::connectDatabase()
{
    disconnectDatabase();
    const ConnectionParameters &p = m_connection;
    QString name = p.databaseName;
    if (!p.host.isEmpty()) {
        if (p.host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0 && !IsPortOpen(3050, p.host))
            throw Error(
                u"Impossibile raggiungere il server \"%1\" oppure la porta 3050 non è aperta: utilizzare le regole del firewall del server per aprirla"_s
                    .arg(p.host));
        name = p.host + u':' + p.databaseName;
    }
    m_database->setDatabaseName(name);
    m_database->setUserName(p.user);
    m_database->setPassword(p.password);
    // The connected signal opens the lookups; a failed open says which
    // database and where to fix it. A connection whose lookups cannot be read
    // (no permission, say) is of no use: it is closed again.
    std::exception_ptr failure;
    try {
        const QScopedValueRollback watching(t_connectFailure, &failure);
        m_database->open();
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        try {
            disconnectDatabase();
        } catch (...) {
        }
        throw;
    }
}

void AppContext::disconnectDatabase()
{
    if (!m_database->isConnected())
        return;
    closeLookups();
    m_database->close();
}

bool AppContext::isConnected() const
{
    return m_database->isConnected();
}

// ---- settings --------------------------------------------------------------

QString AppContext::setting(const settings::Key &key) const
{
    return settings::read(key);
}

void AppContext::setSetting(const settings::Key &key, const QString &value)
{
    settings::write(key, value);
}

void AppContext::setSettings(const QList<std::pair<settings::Key, QString>> &values)
{
    settings::write(values);
}

// ---- login -----------------------------------------------------------------

void AppContext::resetLogin()
{
    m_login.userConnected = false;
    m_login.isAdmin = false;
    m_login.currentUser = u"ADMIN"_s;
    emit loginChanged();
}

void AppContext::logOut()
{
    m_login.userConnected = false;
    emit loginChanged();
}

bool AppContext::checkLogin(const QString &user, const QString &password)
{
    if (user.isEmpty() || password.isEmpty())
        return false;
    if (user.size() > MaxUserCodeLength) {
        m_login.userConnected = false;
        emit loginChanged();
        return false;
    }
    db::DataSet query(*m_database);
    query.setSql(sql::userLoginSql());
    query.setReadOnly(true);
    query.setParam(u"codUtente"_s, user);
    query.open();
    bool accepted = false;
    bool isAdmin = false;
    if (query.recNo() >= 0) {
        const QString stored = query.fieldByName(u"PASSWD"_s).asString();
        isAdmin = query.fieldByName(u"IS_ADMIN"_s).asString() == u"S"_s;
        if (isPasswordHash(stored)) {
            accepted = verifyPassword(stored, password);
        } else if (!stored.isEmpty() && stored == password) {
            // A password left in clear by an older version: accepted once, then hashed.
            accepted = true;
            m_database->execute(sql::userPasswordUpdateSql(),
                                {{u"PASSWD"_s, hashPassword(password)}, {u"COD_UTENTE"_s, user}});
            db::DataSet *list = users();
            if (list->isActive() && !list->isEditing())
                db::RefreshDataSet(*list);
        }
    }
    query.close();
    m_login.userConnected = accepted;
    if (accepted) {
        m_login.currentUser = user;
        m_login.isAdmin = isAdmin;
    }
    emit loginChanged();
    return accepted;
}

void AppContext::applyLoginSetting()
{
    int useLogin = 0;
    db::DataSet *row = company();
    if (row->isActive() && row->recNo() >= 0)
        useLogin = row->fieldByName(u"USELOGIN"_s).asInteger();
    if (useLogin != 0) {
        m_login.enabled = true;
    } else {
        m_login.enabled = false;
        m_login.userConnected = true;
        m_login.isAdmin = true;
    }
    emit loginChanged();
}

bool AppContext::hasAdministratorWithPassword() const
{
    if (!m_database->isConnected())
        return false;
    const QVariant count = m_database->selectValue(sql::administratorsWithPasswordSql());
    return count.toInt() > 0;
}

QDateTime AppContext::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// ---- passwords -------------------------------------------------------------

QString hashPassword(const QString &password)
{
    if (sodium_init() < 0)
        throw Error(u"Impossibile inizializzare la libreria crittografica"_s);
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Error(u"Memoria insufficiente per cifrare la password"_s);
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &stored, const QString &password)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), static_cast<unsigned long long>(plain.size()))
           == 0;
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(HashPrefix);
}

} // namespace rovenzia

#include "moc_AppContext.cpp"
