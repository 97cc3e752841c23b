// Customer codes, quote numbers and appointment keys handed out by procedures.

#include "ProcedureTest.h"

#include <optional>

namespace {

// ---- customer codes

struct CustomerCounterCase
{
    // An empty string is a distinct case from nullopt: the counter column is set to empty text.
    std::optional<const char *> counter; // nullopt: the counter row deleted
    // Worked: "00042" gives "42", the number without the padding.
    const char *next;                    // PROSSIMO_CODICE_CLIENTE: the last number handed out
    // Worked: "42" gives "00043", last plus one padded to five digits; "99999" gives "100000", so
    // five is a minimum width.
    const char *advanced;                // AGGIORNA_ULTIMO_CODICE: the code handed out
};

// Readable case names in test listings.
void PrintTo(const CustomerCounterCase &c, std::ostream *os)
{
    *os << "counter " << (c.counter ? *c.counter : "deleted") << ", next " << c.next;
}

class CustomerCounter : public ProcedureTest, public ::testing::WithParamInterface<CustomerCounterCase>
{
};

TEST_P(CustomerCounter, NextGivesTheLastNumberAndUpdateHandsOutTheNextCode)
{
    const CustomerCounterCase &c = GetParam();
    exec(u"delete from NUMERATORE_CLIENTI"_s);
    if (c.counter)
        exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = :N"_s, {{u"N"_s, QString::fromLatin1(*c.counter)}});

    // Only reads the counter; the advance below is what moves it.
    EXPECT_EQ(call(u"PROSSIMO_CODICE_CLIENTE"_s).value(u"CODCLI"_s).toString(), QString::fromLatin1(c.next));

    const QString advanced = QString::fromLatin1(c.advanced);
    EXPECT_EQ(call(u"AGGIORNA_ULTIMO_CODICE"_s).value(u"CODCLI"_s).toString(), advanced);
    // Exactly one counter row remains, also when the row was deleted beforehand.
    EXPECT_EQ(count(u"select count(*) from NUMERATORE_CLIENTI"_s), 1);
    // Strips the padding ("00043" becomes "43"), which is how the counter column stores the
    // number.
    const QString number = QString::number(advanced.toLongLong());
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), number);
    // The next proposal starts from the code just handed out.
    EXPECT_EQ(call(u"PROSSIMO_CODICE_CLIENTE"_s).value(u"CODCLI"_s).toString(), number);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerCounter,
    ::testing::Values(CustomerCounterCase{"0", "0", "00001"}, CustomerCounterCase{"42", "42", "00043"},
                      CustomerCounterCase{"00042", "42", "00043"}, CustomerCounterCase{"99999", "99999", "100000"},
                      CustomerCounterCase{"1234567", "1234567", "1234568"}, CustomerCounterCase{"", "0", "00001"},
                      CustomerCounterCase{std::nullopt, "0", "00001"}));

TEST_F(ProcedureTest, CustomerCounterThatIsNoNumberIsRefused)
{
    // A valid value first, so the final check can show the refused update changed nothing.
    exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = '7'"_s);
    try {
        exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = 'C12'"_s);
        ADD_FAILURE() << "accepted";
    } catch (const db::DbError &error) {
        // Only the Italian phrase is checked, not the whole message.
        EXPECT_TRUE(error.message().contains(u"non è un numero valido"_s)) << error.message().toStdString();
    }
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"7"_s);
}

// Codes already taken (typed by hand, imported) are passed over; each call
// hands out a code of its own.
TEST_F(ProcedureTest, CustomerCodesTakenArePassedOver)
{
    // Worked: counter 4 with 5, 6 and 8 taken; the calls skip 5 and 6 to give 7, skip 8 to give 9,
    // then give 10, and the counter ends at 10.
    exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = '4'"_s);
    for (const char *taken : {"00005", "00006", "00008"})
        exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values (:C, 'X')"_s,
             {{u"C"_s, QString::fromLatin1(taken)}});
    QStringList handedOut;
    for (int i = 0; i < 3; ++i)
        handedOut << call(u"AGGIORNA_ULTIMO_CODICE"_s).value(u"CODCLI"_s).toString();
    EXPECT_EQ(handedOut, (QStringList{u"00007"_s, u"00009"_s, u"00010"_s}));
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"10"_s);
}

// ---- quote numbers

struct QuoteNumberCase
{
    int counter;
    std::vector<int> existing; // numbers of quotes already in the table
    int proposed;
};

// Readable case names in test listings.
void PrintTo(const QuoteNumberCase &c, std::ostream *os)
{
    *os << "counter " << c.counter << ", " << c.existing.size() << " quotes, proposed " << c.proposed;
}

class QuoteNumbers : public ProcedureTest, public ::testing::WithParamInterface<QuoteNumberCase>
{
protected:
    // Each header is saved under the user ADMIN with the given number.
    void addQuote(int number)
    {
        exec(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (:N, 'ADMIN')"_s, {{u"N"_s, number}});
    }
    int proposal() { return call(u"PROSSIMO_NUMERO_PREV"_s).value(u"NUMERO"_s).toInt(); }
    int counter() { return value(u"select ULTIMO_NUMERO from G_NUMERATORE_PREVENTIVI"_s).toInt(); }
};

// Worked: counter 5 with quotes 3 and 10 proposes 11, one past the higher of the two; counter 20
// with quotes 3 and 7 proposes 21.
TEST_P(QuoteNumbers, ProposalPassesCounterAndQuotesAndSavingAdvances)
{
    const QuoteNumberCase &c = GetParam();
    exec(u"update G_NUMERATORE_PREVENTIVI set ULTIMO_NUMERO = :N"_s, {{u"N"_s, c.counter}});
    for (int n : c.existing)
        addQuote(n);

    const int proposed = proposal();
    EXPECT_EQ(proposed, c.proposed);
    // Asking twice gives the same number, because the proposal must not write the counter.
    EXPECT_EQ(proposal(), proposed) << "taking a number must not advance the counter";

    // The editor saves the new header with that number, then advances.
    addQuote(proposed);
    // The advance comes after the header is saved, as the editor does, and leaves the counter
    // equal to the number just used.
    call(u"AGGIORNA_ULTIMO_NUMERO_PREV"_s);
    EXPECT_EQ(counter(), proposed);
    EXPECT_EQ(proposal(), proposed + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuoteNumbers,
                         ::testing::Values(QuoteNumberCase{0, {}, 1}, QuoteNumberCase{5, {}, 6},
                                           QuoteNumberCase{5, {3, 10}, 11}, QuoteNumberCase{20, {3, 7}, 21}));

TEST_F(ProcedureTest, QuoteCounterWithoutRowIsRecreated)
{
    exec(u"delete from G_NUMERATORE_PREVENTIVI"_s);
    // With no counter row the proposal starts at 1.
    EXPECT_EQ(call(u"PROSSIMO_NUMERO_PREV"_s).value(u"NUMERO"_s).toInt(), 1);
    // The editor saves the quote with that number, then advances.
    exec(u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE) values (1, 'ADMIN')"_s);
    // The advance writes the counter row again, here with 1.
    call(u"AGGIORNA_ULTIMO_NUMERO_PREV"_s);
    EXPECT_EQ(value(u"select ULTIMO_NUMERO from G_NUMERATORE_PREVENTIVI"_s).toInt(), 1);
    EXPECT_EQ(call(u"PROSSIMO_NUMERO_PREV"_s).value(u"NUMERO"_s).toInt(), 2);
}

// A saved header is read back by its number, so two headers never share one.
TEST_F(ProcedureTest, QuoteNumberIsUnique)
{
    exec(u"insert into G_PREVENTIVI (NUMERO) values (7)"_s);
    // The second header with number 7 is refused and the first stays alone.
    EXPECT_THROW(exec(u"insert into G_PREVENTIVI (NUMERO) values (7)"_s), db::DbError);
    EXPECT_EQ(count(u"select count(*) from G_PREVENTIVI"_s), 1);
}

// ---- appointment keys

TEST_F(ProcedureTest, AppointmentKeysAreFreshAlsoAfterImportedEvents)
{
    // Keys 1 to 5 are taken without going through the procedure, as an import would.
    for (int id = 1; id <= 5; ++id)
        exec(u"insert into AGD_EVENTS (ID, CAPTION) values (:ID, 'importato')"_s, {{u"ID"_s, id}});

    // The key handed out must pass over the imported ones.
    const int first = call(u"AGGIORNA_ULTIMO_NUMERO_EVENT"_s).value(u"ID"_s).toInt();
    EXPECT_GT(first, 5);
    exec(u"insert into AGD_EVENTS (ID, CAPTION) values (:ID, 'nuovo')"_s, {{u"ID"_s, first}});
    const int second = call(u"AGGIORNA_ULTIMO_NUMERO_EVENT"_s).value(u"ID"_s).toInt();
    EXPECT_GT(second, first);

    // An imported key far ahead of the last one handed out; the next key must still go past it.
    exec(u"insert into AGD_EVENTS (ID, CAPTION) values (500, 'importato dopo')"_s);
    EXPECT_GT(call(u"AGGIORNA_ULTIMO_NUMERO_EVENT"_s).value(u"ID"_s).toInt(), 500);
}

} // namespace
