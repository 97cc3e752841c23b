/*
 * Tests the stock search window's print by capturing the report as a PDF instead of previewing it,
 * then reading that PDF back with the pdfinfo and pdftotext tools and with word positions. The
 * tests check paging over a long list, that the print follows the current search and header sort,
 * and that long values stay inside the columns laid out in "report.fr3". A missing, damaged or
 * empty layout is checked by running a copy of this test program beside a folder of the test's
 * own, where that copy runs one otherwise skipped test.
 */
#include "StockFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Application.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/UserInput.h"

#include <QAbstractItemView>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// Runs a tool and returns its standard output only. If the tool runs past 60 s it is killed and
// the result is empty, so callers see no text rather than hanging.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns -1 when there is no "Pages:" line, as happens when the tool failed or timed out. mid(6)
// skips the six characters of "Pages:".
int pdfPages(const QString &pdf)
{
    const QString info = runTool(u"pdfinfo"_s, {pdf});
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfPageText(const QString &pdf, int page)
{
    // -layout keeps the report's columns apart on each text line. Equal -f and -l values limit the
    // output to one page, and "-" sends it to standard output.
    return runTool(u"pdftotext"_s,
                   {u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
}

// Presses "Stampa" and writes the report that the preview would show to a
// PDF; `pages` (when given) takes the report's page count.
QString printToPdf(TfrmRicercaStock &w, const QString &pdf, int *pages = nullptr)
{
    bool previewed = false;
    // While the hook is set, the report is exported instead of being shown. The page count is
    // taken from the same report.
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
        previewed = report.exportToPdf(pdf);
        if (pages)
            *pages = report.pageCount();
    });
    testsupport::part<QPushButton>(w, u"btnStampa"_s)->click();
    // The hook is cleared so that later prints in the process show a preview again. The path comes
    // back only if the export reported success.
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    return previewed ? pdf : QString();
}

// Where a memo of "report.fr3" prints across the page, in points: its Left
// and Width after the 10 mm left margin.
std::pair<double, double> columnOf(const QString &memo)
{
    QFile file(QStringLiteral(ROVENZIA_SOURCE_DIR) + u"/templates/report.fr3"_s);
    // An unreadable file or an unknown memo gives {0, 0}, which the caller's check that from is
    // less than to rejects.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().value(u"Name"_s) == memo) {
            // Layout units are 96-dpi pixels, so 37.795 is the 10 mm margin and 0.75 turns pixels
            // into points. For example, Left 100 and Width 50 give 103.35 to 140.85 pt.
            const double left = 37.795 + xml.attributes().value(u"Left"_s).toDouble();
            const double width = xml.attributes().value(u"Width"_s).toDouble();
            return {left * 0.75, (left + width) * 0.75};
        }
    }
    return {};
}

} // namespace

TEST_F(StockTest, ReportPrintsOneLinePerSetWithPageNumbersOfTheWholeList)
{
    constexpr int Sets = 450;
    insertManySets(Sets);
    TfrmRicercaStock &w = openWindow();
    w.resize(1200, 700);
    w.show();
    // The first screen is shown without reading the whole list.
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui->AdvgridStock->model()->rowCount() > 10; }, 5000));
    // Fewer records than sets means the grid has fetched only part of the list.
    EXPECT_LT(ui->qryStock->recordCount(), Sets);

    QTemporaryDir dir;
    const QString pdf = dir.path() + u"/stock.pdf"_s;
    int reportPages = 0;
    ASSERT_EQ(printToPdf(w, pdf, &reportPages), pdf);
    EXPECT_EQ(ui->qryStock->recordCount(), Sets); // printing reads every row

    const int pages = pdfPages(pdf);
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pages, reportPages);
    // Each set's plate is matched as P followed by five digits standing as a whole word. Each
    // match counts as one printed line.
    static const QRegularExpression plate(u"\\bP\\d{5}\\b"_s);
    QSet<QString> plates;
    int lines = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPageText(pdf, page);
        // Every page needs a footer with its own number and the whole report's page count. The
        // title appears on page 1 only, and the column caption appears on every page.
        EXPECT_TRUE(text.contains(u"Rovenzia - Pag. %1 di %2"_s.arg(page).arg(pages))) << page;
        EXPECT_EQ(text.contains(u"Situazione stock"_s), page == 1) << page;
        EXPECT_TRUE(text.contains(u"Ubicazione"_s)) << page;
        for (auto it = plate.globalMatch(text); it.hasNext(); ++lines)
            plates.insert(it.next().captured());
    }
    // Equal line and distinct-plate counts mean that no plate printed twice and none is missing.
    EXPECT_EQ(lines, Sets);
    EXPECT_EQ(plates.size(), Sets);
}

TEST_F(StockTest, ReportFollowsTheSearchAndTheHeaderSort)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    ui->cbStockMontateButtons->button(1)->click(); // "A stock": sets 2, 3, 4, 5, 7
    ui->btnCerca->click();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The first click sorts column 0 ascending and the second sorts it descending.
    testsupport::clickHeader(ui->AdvgridStock, 0); // by plate,
    testsupport::clickHeader(ui->AdvgridStock, 0); // then the other way round
    ASSERT_EQ(ui->AdvgridStock->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTemporaryDir dir;
    const QString pdf = dir.path() + u"/stock.pdf"_s;
    ASSERT_EQ(printToPdf(w, pdf), pdf);
    const QString text = pdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains(u"Situazione stock"_s));
    // Starting from -1 makes a plate that is absent (indexOf returns -1) fail the order check as
    // well.
    int last = -1;
    for (const QString &p : {u"QU'OTE"_s, u"NOVEH1"_s, u"AB123CD"_s}) {
        const int at = text.indexOf(p);
        EXPECT_GT(at, last) << p.toStdString();
        last = at;
    }
    // " +" lets any run of spaces that -layout puts before PIR match.
    static const QRegularExpression size(u"L205/A55 R R16 +PIR"_s);
    EXPECT_TRUE(text.contains(size)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"XY%55"_s)); // mounted, not listed
}

// A location of the column's full width prints whole in its column; a long
// customer name keeps its beginning.
TEST_F(StockTest, ReportPrintsLongValuesFromTheirBeginning)
{
    insertFixture();
    QString name = u"Primaparola"_s;
    // Builds a name of exactly 128 characters that starts with "Primaparola", so only the tail can
    // be cut.
    while (name.size() < 128)
        name += u" Autofficina"_s;
    name.truncate(128);
    testDb.exec(u"update CLIENTI set RAGIONE_SOCIALE = :rs where CODICE_CLIENTE = '00001'"_s, {{u"rs"_s, name}});
    testDb.exec(u"update GOMME set UBICAZIONE = 'SCAFFALE-LUNGO-X', UBICAZIONE_2 = 'SCAFFALE-LUNGO-X-999' "
                u"where ID_TRENO_GOMMA = 2"_s);
    TfrmRicercaStock &w = openWindow();
    QTemporaryDir dir;
    const QString pdf = dir.path() + u"/stock.pdf"_s;
    ASSERT_EQ(printToPdf(w, pdf), pdf);

    const struct
    {
        QString word;
        QString memo;
    } expected[] = {
        {u"SCAFFALE-LUNGO-X"_s, u"frDtsStockUBICAZIONE"_s},
        {u"SCAFFALE-LUNGO-X-999"_s, u"frDtsStockUBICAZIONE_2"_s},
        {u"Primaparola"_s, u"frDtsStockCLIENTE"_s},
    };
    const QVector<pdfcheck::Word> words = pdfcheck::words(pdf);
    for (const auto &e : expected) {
        const auto [from, to] = columnOf(e.memo);
        ASSERT_LT(from, to) << e.memo.toStdString();
        int found = 0;
        for (const pdfcheck::Word &word : words) {
            if (word.text != e.word)
                continue;
            ++found;
            // Every occurrence must fall within the memo's column, with 0.5 pt of tolerance for
            // rounding.
            EXPECT_TRUE(word.xMin >= from - 0.5 && word.xMax <= to + 0.5)
                << e.word.toStdString() << " from " << word.xMin << " to " << word.xMax << ", column " << from << " to "
                << to;
        }
        EXPECT_GE(found, 1) << e.word.toStdString();
    }
}

// The templates folder sits beside the program's folder, so a missing or
// damaged "report.fr3" is seen by a copy of this program placed beside a
// folder of our own. The parent test below runs this one in such copies.
TEST_F(StockTest, DISABLED_ReportLayoutInThisFolderIsReported)
{
    insertFixture();
    openWindow();
    bool previewed = false;
    // The hook only records that a preview was reached. With a bad layout it must never run.
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &) { previewed = true; });
    rovenzia::runGuarded([&] { ui->btnStampa->click(); });
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    EXPECT_FALSE(previewed);
    // Exactly one message must be shown: the layout error and nothing else.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].text,
              u"Il modello di stampa \"report.fr3\" non esiste o non è leggibile."_s);
}

// A missing, damaged or empty "report.fr3" is reported as a missing
// "etichette.fr3" is, instead of an empty preview.
TEST(StockReportLayout, MissingOrDamagedIsReported)
{
    const struct
    {
        const char *name;
        const char *content; // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"damaged", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The root holds bin and DocTemplates side by side, which matches the templates folder
        // sitting beside the program's folder. The copy is placed in bin.
        QTemporaryDir root(QStringLiteral(ROVENZIA_BINARY_DIR "/report-layout-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(u"bin"_s));
        ASSERT_TRUE(QDir(root.path()).mkpath(u"DocTemplates"_s));
        if (c.content) {
            QFile layout(root.filePath(u"DocTemplates/report.fr3"_s));
            ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
            layout.write(c.content);
        }
        const QString copy = root.filePath(u"bin/test_stock"_s);
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        // The copy must be executable by its owner to be started.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, {u"--gtest_also_run_disabled_tests"_s,
                           u"--gtest_filter=StockTest.DISABLED_ReportLayoutInThisFolderIsReported"_s});
        ASSERT_TRUE(child.waitForFinished(60000)) << "the copy did not finish";
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The pass line is checked as well as the exit code, because a filter that matches no test
        // still exits 0.
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
    }
}
