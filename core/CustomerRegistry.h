#pragma once

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

// What every window that registers customers shares.
namespace rovenzia::customerdata {

// The code after the last number handed out: n + 1, padded with zeros to
// five digits, never cut ("" or null counts as 0). Throws rovenzia::Error
// for a counter that is not a whole number.
QString nextCode(const QVariant &lastCode);

// The code of a new customer. What the window shows is a proposal only:
// another workstation may take that code meanwhile. When the customer is
// saved with the proposal unchanged, the counter hands out the next free
// code and advances in one step (PROSSIMO_CODICE_CLIENTE,
// AGGIORNA_ULTIMO_CODICE), so no two customers get the same one; a code the
// user typed is saved as typed and takes nothing from the counter.
class NewCustomerCode
{
public:
    // The code to show now.
    QString propose(db::Database &database);
    // The code to save the customer with, given the code shown. A refused
    // save keeps a code already handed out for the next try.
    QString codeToSave(db::Database &database, const QString &shown);
    // What to tell the user when the customer shown as `shown` was saved
    // under `saved` (another workstation took the code meanwhile); empty when
    // they are the same.
    static QString savedUnderAnotherCode(const QString &shown, const QString &saved);

private:
    QString m_proposed;
    bool m_handedOut = false;
};

struct Town
{
    QString name;
    QString province;
};

// The town of a postal code from COMUNI: the code itself, or the area's
// generic entry (its first three characters and "xx"). False when neither
// is there.
bool findTown(db::Database &database, const QString &postalCode, Town &town);

} // namespace rovenzia::customerdata
