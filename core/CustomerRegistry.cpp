/*
 * Works out new customer codes from the server's stored procedures and looks up towns by postal
 * code. NewCustomerCode keeps the last proposal and whether the counter has already handed it out,
 * so a save that is tried again takes no second code.
 */
#include "core/CustomerRegistry.h"

#include "core/CoreQuery.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "platform/Errors.h"
#include "platform/Locale.h"

using namespace Qt::StringLiterals;

namespace rovenzia::customerdata {

QString nextCode(const QVariant &lastCode)
{
    const QString text = lastCode.isNull() ? QString() : lastCode.toString().trimmed();
    // For example, a counter of "41" gives 42, then "00042"; "123456" gives "123457", which is
    // longer than five digits and is not cut.
    const qint64 n = text.isEmpty() ? 0 : locale_it::largeIntegerFromText(lastCode.toString());
    return PadLeft(QString::number(n + 1), u'0', 5);
}

QString NewCustomerCode::propose(db::Database &database)
{
    db::StoredProc last(database, u"PROSSIMO_CODICE_CLIENTE"_s);
    last.execProc();
    // PROSSIMO_CODICE_CLIENTE returns the last code in CODCLI; the proposal is the code after it.
    m_proposed = nextCode(last.param(u"CODCLI"_s));
    // A fresh proposal has not been handed out yet, so the next save advances the counter.
    m_handedOut = false;
    return m_proposed;
}

QString NewCustomerCode::codeToSave(db::Database &database, const QString &shown)
{
    // Either an earlier save already took a code from the counter, or the user typed a different
    // code; in both cases the shown code is kept.
    if (m_handedOut || shown != m_proposed)
        return shown;
    db::StoredProc handOut(database, u"AGGIORNA_ULTIMO_CODICE"_s);
    handOut.execProc();
    // The counter's answer may differ from the proposal when another workstation took it
    // meanwhile.
    m_proposed = handOut.param(u"CODCLI"_s).toString();
    m_handedOut = true;
    return m_proposed;
}

QString NewCustomerCode::savedUnderAnotherCode(const QString &shown, const QString &saved)
{
    if (shown == saved)
        return QString();
    return u"Il codice %1 è stato preso nel frattempo da un'altra postazione: il cliente è stato salvato con il "
           "codice %2."_s.arg(shown, saved);
}

bool findTown(db::Database &database, const QString &postalCode, Town &town)
{
    db::DataSet towns(database);
    towns.setReadOnly(true);
    towns.setSql(rovenzia::sql::townsByPostalCodeSql());
    towns.setParam(u"CAP"_s, postalCode);
    // For example, "20121" also searches "201xx". The query takes the first row found with either
    // code.
    towns.setParam(u"CAP_ZONA"_s, postalCode.left(3) + u"xx"_s);
    towns.open();
    // A negative record number after opening is taken to mean that no row matched.
    if (towns.recNo() < 0)
        return false;
    town.name = towns.fieldByName(u"COMUNE"_s).asString();
    town.province = towns.fieldByName(u"PROVINCIA"_s).asString();
    return true;
}

} // namespace rovenzia::customerdata
