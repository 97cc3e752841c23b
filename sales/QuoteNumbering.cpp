#include "sales/QuoteNumbering.h"

#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/StoredProc.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// Another workstation's advance holds the counter row for a moment only:
// each advance is committed as soon as it is made.
constexpr int CounterWaitMs = 5000;
constexpr int MaxNumberAttempts = 1000;
} // namespace

void postNewQuoteHeader(db::DataSet &header, db::StoredProc &nextNumber)
{
    for (int attempt = 1;; ++attempt) {
        try {
            header.post();
            return;
        } catch (const db::DbError &e) {
            // A number saved elsewhere is a duplicate; one being saved
            // elsewhere, not yet committed, a lock conflict on its key.
            if (!(e.isUniqueViolation() || e.isLockConflict()) || attempt >= MaxNumberAttempts)
                throw;
            db::Field number = header.fieldByName(u"NUMERO"_s);
            const int taken = number.asInteger();
            nextNumber.execProc();
            number.setValue(std::max(nextNumber.param(u"NUMERO"_s).toInt(), taken + 1));
        }
    }
}

void advanceQuoteCounter(db::StoredProc &advance)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            advance.execProc();
            return;
        } catch (const db::DbError &e) {
            if (!e.isLockConflict() || waited.elapsed() > CounterWaitMs)
                throw;
            QThread::msleep(5);
        }
    }
}

} // namespace sales
