// Raw label jobs through a real CUPS scheduler to a socket:// queue whose
// printer is a listener on 127.0.0.1.
#include "printing/RAWPrinting.h"
#include "platform/spool/RawSpooler.h"
#include "tests/raw_printing/PrivateCups.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Queue names the socket queue that SetUp creates; PrintError is the message expected whenever a
// job fails, and it quotes Document.
const QString Queue = u"Etichette"_s;
const QString Document = u"Etichette Rovenzia"_s;
const QString PrintError = u"Errore in fase di stampa del documento \"Etichette Rovenzia\"."_s;

// A label in the printer's own language, with every byte value in it.
QByteArray labelBytes()
{
    // Fixed label text, then each byte value from 0 to 255 once, then closing text, so any
    // filtering or conversion on the way changes what the listener receives.
    QByteArray data("N\r\nq816\r\nA50,30,0,4,1,1,N,\"AB123CD  ANT_SX\"\r\n");
    for (int b = 0; b < 256; ++b)
        data.append(static_cast<char>(b));
    data.append("\r\nP1\r\n");
    return data;
}

// Checks the condition every 50 ms; true as soon as it holds, false once more than `timeout` has
// passed.
template <typename F>
bool waitUntil(F condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Only an exception of type E is caught; any other type propagates and fails the test, and a call
// that throws nothing gives a marker text that no expected message equals.
template <typename E>
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.message();
    }
    return u"<nothing thrown>"_s;
}

} // namespace

class RawPrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The virtual requestBodyLimit, called here rather than in a constructor, lets
        // RawPrintingLimited start its scheduler with a limit; `printer` is declared before
        // `cups`, so its port exists when the queue is created.
        cups = std::make_unique<PrivateCups>(requestBodyLimit());
        if (!cups->unavailable().isEmpty())
            GTEST_SKIP() << "CUPS cannot run here: " << cups->unavailable().toStdString();
        // -E makes the new queue enabled and accepting, with the listener as its socket device.
        ASSERT_TRUE(cups->admin(u"lpadmin"_s,
                                {u"-p"_s, Queue, u"-E"_s, u"-v"_s, u"socket://127.0.0.1:%1"_s.arg(printer.port())}))
            << cups->errorLog().toStdString();
    }
    virtual qint64 requestBodyLimit() const { return 0; }

    // An empty name asks about all queues.
    bool noActiveJobs() const { return cups->jobs(QString(), true).empty(); }

    RawListener printer;
    std::unique_ptr<PrivateCups> cups;
};

TEST_F(RawPrinting, BytesArriveUnchangedAsOneNamedJob)
{
    const QByteArray data = labelBytes();
    PrintRawData(Queue, Document, data);

    // The received bytes must equal the sent ones exactly, including every byte value from
    // labelBytes.
    const auto received = printer.waitForJobs(1, 20s);
    ASSERT_EQ(received.size(), 1u) << cups->errorLog().toStdString();
    EXPECT_EQ(received[0], data);

    const auto jobs = cups->jobs(Queue, false);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, Document);
    // The job has to leave the active list before its final state is read as completed.
    EXPECT_TRUE(waitUntil([&] { return noActiveJobs(); }, 10s));
    EXPECT_EQ(cups->jobs(Queue, false).at(0).state, IPP_JSTATE_COMPLETED);
}

TEST_F(RawPrinting, DefaultPrinterIsUsedForAnEmptyName)
{
    const QString none = u"Nessuna stampante predefinita trovata!"_s;
    // Before any default is set, both the lookup and a print with an empty name throw the same
    // message.
    EXPECT_EQ(messageOf<ERAWPrintErrorPrinterName>([] { GetDefaultPrinterName(); }), none);
    EXPECT_EQ(messageOf<ERAWPrintErrorPrinterName>([] { PrintRawData(QString(), Document, "x"); }), none);

    ASSERT_TRUE(cups->admin(u"lpadmin"_s, {u"-d"_s, Queue}));
    EXPECT_EQ(GetDefaultPrinterName(), Queue);
    PrintRawData(QString(), Document, "^XA^FDdefault^FS^XZ");
    const auto received = printer.waitForJobs(1, 20s);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "^XA^FDdefault^FS^XZ");
}

TEST_F(RawPrinting, UnknownPrinterIsNamedAndNoJobIsMade)
{
    // A name of spaces is not trimmed away: it is reported in the message as given.
    for (const QString &name : {u"Zebra 2844"_s, u"   "_s}) {
        const QString expected = u"La stampante \"%1\" non è disponibile."_s.arg(name);
        EXPECT_EQ(messageOf<ERAWPrintErrorPrinterName>([&] { PrintRawData(name, Document, labelBytes()); }), expected);
        // Callers that only know the general print error still catch it.
        EXPECT_EQ(messageOf<ERAWPrintError>([&] { PrintRawData(name, Document, labelBytes()); }), expected);
        // The same message must reach a caller that catches the most general error type.
        EXPECT_EQ(messageOf<rovenzia::Error>([&] { PrintRawData(name, Document, labelBytes()); }), expected);
    }
    EXPECT_TRUE(cups->jobs(QString(), false).empty());
}

TEST_F(RawPrinting, RefusingQueueGivesThePrintErrorAndNoJob)
{
    // cupsreject keeps the queue but refuses new jobs, so the failure happens while the job is
    // submitted and leaves no job behind.
    ASSERT_TRUE(cups->admin(u"cupsreject"_s, {Queue}));
    try {
        PrintRawData(Queue, Document, labelBytes());
        FAIL() << "a queue that refuses jobs printed";
    } catch (const ERAWPrintErrorPrinterName &) {
        FAIL() << "the printer exists: the failure is the job's";
    } catch (const ERAWPrintError &e) {
        EXPECT_EQ(e.message(), PrintError);
    }
    EXPECT_TRUE(cups->jobs(QString(), false).empty());
}

TEST_F(RawPrinting, EmptyDataIsRefusedWithoutAJob)
{
    EXPECT_EQ(messageOf<ERAWPrintError>([] { PrintRawData(Queue, Document, QByteArray()); }), PrintError);
    EXPECT_TRUE(cups->jobs(QString(), false).empty());
    // A short wait is enough here, because no job exists that could print.
    EXPECT_TRUE(printer.waitForJobs(1, 300ms).empty());
}

TEST_F(RawPrinting, StoppedQueueKeepsTheJobUntilItIsStarted)
{
    // A paused printer still accepts jobs: printing succeeds and the job waits.
    ASSERT_TRUE(cups->admin(u"cupsdisable"_s, {Queue}));
    PrintRawData(Queue, Document, "^XA^XZ");
    // A disabled queue accepts the job and holds it as pending, and nothing reaches the listener
    // until cupsenable.
    const auto waiting = cups->jobs(Queue, true);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].state, IPP_JSTATE_PENDING);
    EXPECT_TRUE(printer.waitForJobs(1, 300ms).empty());

    ASSERT_TRUE(cups->admin(u"cupsenable"_s, {Queue}));
    const auto received = printer.waitForJobs(1, 20s);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "^XA^XZ");
}

// A scheduler that refuses large requests fails the job after it was created.
class RawPrintingLimited : public RawPrinting
{
protected:
    // 16 KiB, so the 256 KiB job below is sixteen times over the limit.
    qint64 requestBodyLimit() const override { return 16 * 1024; }
};

TEST_F(RawPrintingLimited, FailureHalfWayCancelsTheJob)
{
    const QByteArray big(256 * 1024, 'Z');
    EXPECT_EQ(messageOf<ERAWPrintError>([&] { PrintRawData(Queue, Document, big); }), PrintError);
    // The job was created, then taken back: nothing of it stays queued or prints.
    EXPECT_TRUE(noActiveJobs()) << cups->errorLog().toStdString();
    // Exactly one job exists and it is canceled: the job was created, and the failed transfer did
    // not leave it queued.
    const auto jobs = cups->jobs(QString(), false);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    EXPECT_TRUE(printer.waitForJobs(1, 1s).empty());

    // The scheduler is fine afterwards: a small label prints.
    PrintRawData(Queue, Document, "^XA^XZ");
    const auto received = printer.waitForJobs(1, 20s);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "^XA^XZ");
}

struct NameCase
{
    QString entry;
    QString name;
};

TEST(RawPrintingNames, ExtractPrinterName)
{
    // Leading whitespace is dropped, trailing kept, and everything from the first comma cut;
    // nothing before the comma gives an empty name.
    const NameCase cases[] = {
        {u" \t Zebra 2844,winspool,Ne01:"_s, u"Zebra 2844"_s},
        {u"   Etichette"_s, u"Etichette"_s},
        {u"Zebra GK420 "_s, u"Zebra GK420 "_s},
        {u",winspool"_s, QString()},
        {u"\r\n "_s, QString()},
        {QString(), QString()},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(ExtractPrinterName(c.entry), c.name) << c.entry.toStdString();
}

TEST(RawSpoolerTimeout, SilentSchedulerIsGivenUp)
{
    // A "scheduler" that accepts the connection and never answers.
    RawListener silent;
    // A RawListener accepts and reads but never writes, so it stands in for a scheduler that never
    // answers.
    const QByteArray server = "127.0.0.1:" + QByteArray::number(silent.port());
    cupsSetServer(server.constData());
    rovenzia::RawSpooler spooler;
    spooler.setTimeout(1s);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(spooler.openPrinter(Queue));
    // The 15 s bound is far above the 1 s timeout, so only a spooler that ignores its timeout
    // fails here.
    EXPECT_LT(timer.elapsed(), 15000);
    // Restores the default server for later tests; EXPECT failures do not return early, so this
    // line always runs.
    cupsSetServer(nullptr);
}
