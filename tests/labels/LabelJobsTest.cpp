// The four labels of a set as raw jobs through a real CUPS scheduler to a
// socket:// queue whose printer is a listener on 127.0.0.1.
#include "core/AppContext.h"
#include "printing/RAWPrinting.h"
#include "tests/labels/LabelsFixture.h"
#include "tests/raw_printing/PrivateCups.h"

#include <QComboBox>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString Queue = u"Etichette"_s;

class LabelJobs : public LabelsTest
{
protected:
    void SetUp() override
    {
        LabelsTest::SetUp();
        cups = std::make_unique<PrivateCups>();
        if (!cups->unavailable().isEmpty())
            GTEST_SKIP() << "CUPS cannot run here: " << cups->unavailable().toStdString();
        ASSERT_TRUE(cups->admin(u"lpadmin"_s,
                                {u"-p"_s, Queue, u"-E"_s, u"-v"_s, u"socket://127.0.0.1:%1"_s.arg(printer.port())}))
            << cups->errorLog().toStdString();
    }
    RawListener printer;
    std::unique_ptr<PrivateCups> cups;
};

} // namespace

// One job per wheel, in wheel order, each the label's bytes unchanged. Only
// "DEBUG STAMPA" = "1" diverts the labels to the file.
TEST_F(LabelJobs, FourJobsInWheelOrder)
{
    WriteSetting(u"DEBUG STAMPA"_s, u"true"_s);
    labels(Queue).printAll(7);

    const auto received = printer.waitForJobs(4, 30s);
    ASSERT_EQ(received.size(), 4u) << cups->errorLog().toStdString();
    const QStringList positions = stockLabelPositions();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(received[i], labels().BuildStockLabel(7, positions[i])) << i;
    EXPECT_TRUE(received[3].contains("P=POST. DX"));

    const auto jobs = cups->jobs(Queue, false);
    ASSERT_EQ(jobs.size(), 4u);
    for (const auto &job : jobs)
        EXPECT_EQ(job.title, u"Etichette Rovenzia"_s);
    EXPECT_FALSE(QFileInfo::exists(StockLabels::debugFileName()));
}

// The entry point the windows call: the template and label printer of the
// settings, and our own ZPL template from the templates folder.
TEST_F(LabelJobs, PrintStockLabelsThroughTheConfiguration)
{
    rovenzia::AppContext context(database());
    context.setSetting(rovenzia::settings::LabelTemplate, u"etichettaStock_ZPL.txt"_s);
    context.setSetting(rovenzia::settings::Printer, Queue);

    PrintStockLabels(context, 7);

    const auto received = printer.waitForJobs(4, 30s);
    ASSERT_EQ(received.size(), 4u) << cups->errorLog().toStdString();
    const char *wheels[] = {"ANT. SX   3,5 mm", "ANT. DX   7 mm", "POST. SX   6,25 mm", "POST. DX    mm"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray &job = received[i];
        EXPECT_TRUE(job.startsWith("^XA\r\n^CI27\r\n")) << i;
        EXPECT_TRUE(job.endsWith("^XZ\r\n")) << i;
        EXPECT_TRUE(job.contains(QByteArray("^FD") + wheels[i] + "^FS")) << job.toStdString();
        EXPECT_TRUE(job.contains("^FDSOCIET\xe0 R\xf2SSI NICOL\xf2^FS"));
        EXPECT_TRUE(job.contains("^B3N,N,150,N,N^FH^FDAB123CD^FS"));
        EXPECT_TRUE(job.contains("^FDIn deposito dal: 20/10/2025^FS"));
        EXPECT_FALSE(job.contains('%')) << "every placeholder filled";
    }

    // Our EPL template fills every placeholder as well.
    context.setSetting(rovenzia::settings::LabelTemplate, u"etichettaStock_EPL.txt"_s);
    PrintStockLabels(context, 8);
    const auto epl = printer.waitForJobs(8, 30s);
    ASSERT_EQ(epl.size(), 8u);
    EXPECT_TRUE(epl[4].startsWith("N\r\nI8,A,039\r\n"));
    EXPECT_TRUE(epl[4].contains("\"ANT. SX   8 mm\""));
    EXPECT_FALSE(epl[7].contains('%'));
}

// An unavailable label printer reaches the caller; no job is made.
TEST_F(LabelJobs, UnavailablePrinterIsReported)
{
    EXPECT_EQ(messageOf<ERAWPrintErrorPrinterName>([&] { labels(u"Zebra"_s).printAll(7); }),
              u"La stampante \"Zebra\" non è disponibile."_s);
    EXPECT_TRUE(cups->jobs(QString(), false).empty());
}
