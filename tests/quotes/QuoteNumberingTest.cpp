// Quote numbers stay unique when two connections save new quotes at once.
#include "QuotesFixture.h"

#include "database/DataSet.h"
#include "database/StoredProc.h"
#include "sales/QuoteNumbering.h"
#include "sales/SalesQuery.h"

#include <atomic>
#include <mutex>
#include <thread>

// Each of two threads saves 40 new quote headers on its own connection, and the checks at the end
// show that no number was used twice and that the counter ended at the highest number.
TEST_F(QuotesTest, TwoConnectionsSavingAtOnceNeverShareANumber)
{
    // With 40 per connection the table must end with 2 * 40 = 80 rows, holding 80 distinct
    // numbers.
    constexpr int PerConnection = 40;
    std::mutex lock;
    QStringList failures;
    // Each thread bumps this counter once its connection and procedures are ready, then spins
    // until it reaches 2, so both save loops start together and overlap.
    std::atomic<int> ready{0};
    // One workstation: its own connection, a new header at a time, as the
    // editor saves it.
    auto workstation = [&] {
        try {
            auto connection = testDb.secondConnection();
            db::DataSet header(*connection);
            header.setSql(sales::quoteHeaderSql());
            header.setUpdateTable(u"G_PREVENTIVI"_s, {u"ID_PREVENTIVO"_s});
            header.setParam(u"idPreventivo"_s, -1);
            header.open();
            db::StoredProc next(*connection, u"PROSSIMO_NUMERO_PREV"_s);
            db::StoredProc advance(*connection, u"AGGIORNA_ULTIMO_NUMERO_PREV"_s);
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int i = 0; i < PerConnection; ++i) {
                header.insert();
                // The number comes from the procedure and is copied into NUMERO before the post,
                // so the header is posted with that number.
                next.execProc();
                header.fieldByName(u"NUMERO"_s).setValue(next.param(u"NUMERO"_s));
                header.fieldByName(u"COD_UTENTE"_s).setValue(u"ADMIN"_s);
                sales::postNewQuoteHeader(header, next);
                // The counter moves on after each post; the last check needs it to equal the
                // highest saved NUMERO.
                sales::advanceQuoteCounter(advance);
            }
        } catch (const std::exception &e) {
            // Both threads can fail, and QStringList has no locking of its own, so each append is
            // made under the mutex.
            const std::lock_guard<std::mutex> guard(lock);
            failures << QString::fromUtf8(e.what());
        }
    };
    std::thread first(workstation), second(workstation);
    first.join();
    second.join();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(u"|"_s).toStdString();
    EXPECT_EQ(committed(u"select count(*) from G_PREVENTIVI"_s).toInt(), 2 * PerConnection);
    // A distinct count equal to the row count means no two headers got the same number.
    EXPECT_EQ(committed(u"select count(distinct NUMERO) from G_PREVENTIVI"_s).toInt(), 2 * PerConnection);
    // The counter has followed every saved quote.
    EXPECT_EQ(counter(), committed(u"select max(NUMERO) from G_PREVENTIVI"_s).toInt());
}
