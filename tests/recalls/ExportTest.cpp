// The recall list exported to .xls, read back by python3-xlrd.
#include "RecallFixture.h"

#include "platform/Shell.h"
#include "tests/support/HeaderDropDown.h"
#include "tests/support/LibreOffice.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Every sheet's name and cells as [type, value] (xlrd: 0 empty, 1 text, 2 number).
const char *const Reader = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
print(json.dumps([{'name': sh.name, 'rows': [[[c.ctype, c.value] for c in sh.row(r)] for r in range(sh.nrows)]}
                  for sh in book.sheets()]))
)PY";

// Runs the Reader script with the file as sys.argv[1]; failures are EXPECTs, so the test continues
// with an empty array and the size checks that follow fail.
QJsonArray readBack(const QString &path)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(Reader), path});
    EXPECT_TRUE(python.waitForFinished(60'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

class ExportTest : public RecallTest
{
protected:
    void SetUp() override
    {
        RecallTest::SetUp();
        // A fixed clock makes the date in the suggested file name predictable.
        context().setClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); });
        // The opener only records the path and returns openerWorks, so no program is started;
        // TearDown restores the default.
        rovenzia::setDocumentOpener([this](const QString &path) {
            opened << path;
            return openerWorks;
        });
    }
    void TearDown() override
    {
        rovenzia::setDocumentOpener({});
        RecallTest::TearDown();
    }

    QTemporaryDir dir;
    QStringList opened;
    bool openerWorks = true;
};

} // namespace

TEST_F(ExportTest, SheetRichiamiWithTheHeadersAndOneRowPerSet)
{
    insertFixture();
    openWindow();
    ui->teUbiDa->setText(u"B"_s);
    ui->btnCerca->click();
    const int listed = static_cast<int>(listedIds(*ui->qryStock).size());
    ASSERT_EQ(listed, 6);
    // The queued name has no extension, and the file is written with ".xls" added.
    rovenzia::Dialogs::queueFileName(dir.filePath(u"campagna"_s));

    ui->btExportExcel->click();

    const QString file = dir.filePath(u"campagna.xls"_s);
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    // Exactly one dialog was recorded, and its text is the default name built from the fixed
    // clock's date.
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().front().text, u"Richiami 05_03_2025.xls"_s);
    EXPECT_EQ(opened, QStringList{file});
    const QJsonArray sheets = readBack(file);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]["name"_L1].toString(), u"Richiami"_s);
    const QJsonArray rows = sheets[0]["rows"_L1].toArray();
    // One header row plus one row per listed set.
    ASSERT_EQ(rows.size(), listed + 1);
    QStringList headers;
    for (const QJsonValue &c : rows[0].toArray())
        headers << c[1].toString();
    EXPECT_EQ(headers,
              (QStringList{u"Targa"_s, u"Cliente"_s, u"Cellulare"_s, u"Email"_s, u"Marca"_s, u"Largh."_s, u"Spalla"_s,
                           u"R"_s, u"Categoria"_s, u"Tipo"_s, u"Stock"_s, u"Montate"_s, u"Nuove/Usate"_s,
                           u"Ubicazione"_s, u"Altra Ubic."_s, u"Sx Ant"_s, u"Dx Ant"_s, u"Sx Post"_s, u"Dx Post"_s}));
    // The rows in list order; set 2 of the fixture as an example.
    for (int r = 1; r <= listed; ++r) {
        const QJsonArray row = rows[r].toArray();
        EXPECT_EQ(row[0][1].toString(), ui->qryStock->valueAt(r - 1, u"TARGA"_s).toString());
        if (ui->qryStock->valueAt(r - 1, u"ID_TRENO_GOMMA"_s).toInt() != 2)
            continue;
        EXPECT_EQ(row[0].toArray(), (QJsonArray{1, u"AA111AA"_s}));
        EXPECT_EQ(row[1].toArray(), (QJsonArray{1, u"ROSSI SRL Mario"_s}));
        EXPECT_EQ(row[2].toArray(), (QJsonArray{1, u"333 111 2222"_s}));
        // Size codes stay text (type 1) even when they look like numbers, while the wear values
        // below are numbers (type 2).
        EXPECT_EQ(row[5].toArray(), (QJsonArray{1, u"205"_s})); // a size code is text
        EXPECT_EQ(row[8].toArray(), (QJsonArray{0, u""_s}));    // no category
        EXPECT_EQ(row[11].toArray(), (QJsonArray{1, u"S"_s}));  // mounted
        EXPECT_EQ(row[13].toArray(), (QJsonArray{1, u"B05"_s}));
        EXPECT_EQ(row[15].toArray(), (QJsonArray{2, 2.5}));
        EXPECT_EQ(row[18].toArray(), (QJsonArray{2, 3.0}));
    }

    // LibreOffice reads the same values: texts as they are, numbers as numbers.
    QString why;
    // officeCsv converts the file with LibreOffice; `why` carries the reason when it returns
    // nothing.
    const QList<QStringList> office = testsupport::officeCsv(file, &why);
    ASSERT_EQ(office.size(), rows.size()) << why.toStdString();
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(office[r].size(), row.size()) << "row " << r;
        for (int c = 0; c < row.size(); ++c) {
            const QJsonArray cell = row[c].toArray();
            // Numbers are compared in QString::number form: 2.5 gives "2.5" and 3.0 gives "3", as
            // the CSV shows them.
            const QString shown = cell[0].toInt() == 2 ? QString::number(cell[1].toDouble()) : cell[1].toString();
            EXPECT_EQ(office[r][c], shown) << "row " << r << " column " << c;
        }
    }
}

TEST_F(ExportTest, SaysWhereTheFileIsWhenNothingOpensItAndCancelWritesNothing)
{
    insertFixture();
    openWindow();
    // With the opener failing, a second message has to tell the user where the file was saved.
    openerWorks = false;
    rovenzia::Dialogs::queueFileName(dir.filePath(u"elenco.xls"_s));
    ui->btExportExcel->click();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"elenco.xls"_s)));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].contains(dir.filePath(u"elenco.xls"_s))) << messages()[1].toStdString();

    rovenzia::Dialogs::reset();
    opened.clear();
    // No queued file name stands for a cancelled save dialog: nothing is opened, and the folder
    // still holds only the first file.
    ui->btExportExcel->click(); // no file name: cancelled
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"elenco.xls"_s});
}

// A header filter narrows what is exported: the rows shown, no more.
TEST_F(ExportTest, AFilteredListExportsTheRowsShown)
{
    insertFixture();
    TfrmRichiami &w = openWindow();
    // The window gets a size large enough for the header clicks that filterColumn makes.
    testsupport::showForClicks(w, {1400, 800});
    // Grid column 10 is the sheet's column 9 ("Tipo"), as the header check below shows.
    testsupport::filterColumn(*ui->AdvgridStock, 10, u"EST"_s); // "Tipo"
    ASSERT_EQ(listedIds(*ui->qryStock), (std::vector<int>{2, 5, 7}));
    rovenzia::Dialogs::queueFileName(dir.filePath(u"estive.xls"_s));

    ui->btExportExcel->click();

    const QJsonArray sheets = readBack(dir.filePath(u"estive.xls"_s));
    ASSERT_EQ(sheets.size(), 1);
    const QJsonArray rows = sheets[0]["rows"_L1].toArray();
    // One header row plus the three filtered sets.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray()[9].toArray(), (QJsonArray{1, u"Tipo"_s}));
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        EXPECT_EQ(row[0][1].toString(), ui->qryStock->valueAt(r - 1, u"TARGA"_s).toString());
        EXPECT_EQ(row[9].toArray(), (QJsonArray{1, u"EST"_s})) << "row " << r;
    }
}
