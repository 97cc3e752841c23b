// Raw storage labels: the template's placeholders filled from the tyre set in
// Windows-1252, the debug spool file, and the failures that stop a print.
#include "tests/labels/LabelsFixture.h"
#include "tests/support/SmallFilesystem.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The fixture template after the substitutions that do not depend on the
// position, for the stored set 7 ("%POS%" stands for the position line).
QByteArray storedSetLabel(const QByteArray &positionLine)
{
    return QByteArray("T=AB123CD|U=SCAFFALE B3 \x80|G=INV|M=MICHELIN\r\n"
                      "S=205/55 R16 H\r\n"
                      "C=SOCIET\xe0 R\xf2SSI NICOL\xf2|V=FIAT ?ADA 4X4\r\n")
           + positionLine
           + "\r\n\r\nagain AB123CD %targa% \xb0"
             "C\r\n";
}

struct PositionCase
{
    const char *position;
    const char *line;
};

void PrintTo(const PositionCase &c, std::ostream *out)
{
    *out << '"' << c.position << '"';
}

class LabelPositions : public LabelsTest, public ::testing::WithParamInterface<PositionCase>
{
};

} // namespace

// Every placeholder in order, accented letters as single Windows-1252 bytes,
// a character the code page lacks as "?", only a-z upper-cased, the
// placeholder written twice replaced twice and the lower-case one left; the
// template's lines (LF, CR, CR LF, none at the end, a zero byte ending the
// text) all end in CR LF.
TEST_F(LabelsTest, OneLabelByteForByte)
{
    EXPECT_EQ(labels().BuildStockLabel(7, u"ANT_SX"_s), storedSetLabel("D=20/10/2025|P=ANT. SX|B=3,5"));
}

TEST_P(LabelPositions, PositionSideAndDepthOfTheWheel)
{
    EXPECT_EQ(labels().BuildStockLabel(7, QString::fromLatin1(GetParam().position)), storedSetLabel(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelPositions,
    ::testing::Values(PositionCase{"ANT_DX", "D=20/10/2025|P=ANT. DX|B=7"},
                      PositionCase{"POST_SX", "D=20/10/2025|P=POST. SX|B=6,25"},
                      // no depth recorded for the wheel
                      PositionCase{"POST_DX", "D=20/10/2025|P=POST. DX|B="},
                      // anything but the four positions, also in another case, leaves the wheel's fields
                      PositionCase{"ant_sx", "D=20/10/2025|P=%POSIZIONE GOMMA% %LATO GOMMA%|B=%BATTISTRADA%"},
                      PositionCase{"", "D=20/10/2025|P=%POSIZIONE GOMMA% %LATO GOMMA%|B=%BATTISTRADA%"}));

// A free stock set has no plate, vehicle, customer or removal date.
TEST_F(LabelsTest, FreeSetHasEmptyCustomerFields)
{
    EXPECT_EQ(labels().BuildStockLabel(8, u"POST_DX"_s), QByteArray("T=|U=A1|G=EST|M=MICHELIN\r\n"
                                                                    "S=195/65 R15 T\r\n"
                                                                    "C= |V= \r\n"
                                                                    "D=|P=POST. DX|B=8\r\n"
                                                                    "\r\n"
                                                                    "again  %targa% \xb0"
                                                                    "C\r\n"));
}

TEST_F(LabelsTest, TemplateNamesOutsideTheFolderAreRefused)
{
    for (const QString &name :
         {u"../labels/etichettaStock_TEST.txt"_s, u"../../templates/etichettaStock_ZPL.txt"_s,
          u"sub/etichettaStock_TEST.txt"_s, u"etichettaStock_/../TEST.txt"_s, u"etichettaStock_..txt"_s,
          u"..\\etichettaStock_TEST.txt"_s, u"/etc/passwd"_s, u"report.fr3"_s, u"etichettaStock_TEST.txt.bak"_s}) {
        templateName = name;
        EXPECT_EQ(messageOf([&] { labels().printAll(7); }),
                  u"Il nome del modello di etichetta \"%1\" non è valido: deve essere della forma "
                  u"\"etichettaStock_*.txt\"."_s.arg(name))
            << name.toStdString();
    }
    for (const QString &name :
         {u"etichettaStock_ZEBRA 2844.txt"_s, u"EtichettaStock_zpl.TXT"_s, u"etichettaStock_.txt"_s})
        EXPECT_TRUE(isLabelTemplateName(name)) << name.toStdString();
}

// Nothing reaches the printer ("Nessuna" does not exist: a job would fail
// with another message) nor the debug file.
TEST_F(LabelsTest, MissingTemplateOrSetIsReportedAndNothingIsSent)
{
    struct Case
    {
        QString templateName;
        int tyreSetId;
        QString message;
    };
    const Case cases[] = {
        {u""_s, 7, u"Nessun modello di etichetta scelto nella configurazione."_s},
        {u"etichettaStock_MANCANTE.txt"_s, 7,
         u"Il modello di etichetta \"etichettaStock_MANCANTE.txt\" non esiste o è vuoto."_s},
        {u"etichettaStock_EMPTY.txt"_s, 7,
         u"Il modello di etichetta \"etichettaStock_EMPTY.txt\" non esiste o è vuoto."_s},
        {u"etichettaStock_TEST.txt"_s, 999, u"Il treno gomme 999 non esiste."_s},
    };
    for (const QString &debug : {u"0"_s, u"1"_s}) {
        WriteSetting(u"DEBUG STAMPA"_s, debug);
        for (const Case &c : cases) {
            templateName = c.templateName;
            EXPECT_EQ(messageOf([&] { labels().printAll(c.tyreSetId); }), c.message);
            EXPECT_FALSE(QFileInfo::exists(StockLabels::debugFileName()));
        }
    }
}

// In debug mode every label rewrites the file with all labels so far, each
// followed by CR LF; the printer is never asked.
TEST_F(LabelsTest, DebugFileInsteadOfThePrinter)
{
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    ASSERT_FALSE(QDir(DocumentsFolder()).exists());

    QList<QByteArray> jobs;
    labels().printLabel(7, u"POST_SX"_s, jobs);
    EXPECT_EQ(readFile(StockLabels::debugFileName()), labels().BuildStockLabel(7, u"POST_SX"_s) + "\r\n");

    labels().printAll(7);
    QByteArray expected;
    for (const QString &position : stockLabelPositions())
        expected += labels().BuildStockLabel(7, position) + "\r\n";
    EXPECT_EQ(readFile(StockLabels::debugFileName()), expected);
    EXPECT_TRUE(expected.startsWith("T=AB123CD"));
}

TEST_F(LabelsTest, DebugFileThatCannotBeWrittenStopsThePrint)
{
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    // A file where the documents folder should be.
    const QString documents = QDir::cleanPath(DocumentsFolder());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(documents).absolutePath()));
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(messageOf([&] { labels().printAll(7); }),
              u"Impossibile scrivere il file \"%1\"."_s.arg(StockLabels::debugFileName()));
}

// The debug file on a full disk: the print stops with the message and the
// file keeps what the last complete write put there.
TEST_F(LabelsTest, DebugFileOnAFullDiskStopsThePrintAndStaysWhole)
{
    testsupport::SmallFilesystem disk(16);
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    const QString documents = QDir::cleanPath(DocumentsFolder());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(documents).absolutePath()));
    ASSERT_TRUE(QFile::link(disk.path(), documents));

    QList<QByteArray> jobs;
    labels().printLabel(7, u"ANT_SX"_s, jobs);
    const QByteArray before = readFile(StockLabels::debugFileName());
    ASSERT_FALSE(before.isEmpty());

    disk.fill();
    EXPECT_EQ(messageOf([&] { labels().printAll(7); }),
              u"Impossibile scrivere il file \"%1\"."_s.arg(StockLabels::debugFileName()));
    EXPECT_EQ(readFile(StockLabels::debugFileName()), before);
}
