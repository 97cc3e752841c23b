// Source values the import cannot store as the source holds them, and a
// source value of megabytes: each odd value refuses its row with a line that
// says which value and why, the preview and the import stay quick, and
// "Annulla" stops a copy at once.
#include "tests/legacy_import/LegacyImportFixture.h"

#include "import/ValueConversion.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

// Helpers over the import window, for reading the refusal lines and importing one tab.
class OutsideValues : public LegacyImportTest
{
protected:
    QStringList errorLines(const TfrmSQLConfig &w) const
    {
        // Empty pieces are skipped, so a trailing line break is not counted as a line. Each
        // refused row is expected as one line, since refusal lines contain no line break.
        return testsupport::part<QPlainTextEdit>(w, u"MemoError"_s)->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    void importTab(TfrmSQLConfig &w, int tab)
    {
        // Clicked at the tab's centre, as a user would, so the tab change runs through the mouse
        // path.
        QTest::mouseClick(testsupport::part<QTabBar>(w, u"tcTabelle"_s), Qt::LeftButton, {},
                          testsupport::part<QTabBar>(w, u"tcTabelle"_s)->tabRect(tab).center());
        // A fatal failure in a helper returns only from the helper; the test goes on and fails at
        // its own checks.
        ASSERT_EQ(testsupport::part<QTabBar>(w, u"tcTabelle"_s)->currentIndex(), tab);
        QTest::mouseClick(testsupport::part<QPushButton>(w, u"btImportTabella"_s), Qt::LeftButton);
    }
};

struct OddValue
{
    const char *name;
    // The parenthesised VALUES tuple for key, date and depth.
    const char16_t *row;  // inserted into the source's GOMME
    const char16_t *line; // what the error line holds
};

} // namespace

TEST_F(OutsideValues, ValuesThatCannotBeStoredAsTheyAreRefuseTheirRowWithALine)
{
    // Each expected line is matched as a substring. The last case has no key part, because the key
    // itself is the refused value.
    const OddValue cases[] = {
        {"year -5000", u"(3001, '-5000-01-01 10:00:00', NULL)",
         u"riga con chiave \"3001\", colonna DATA_USATO: il valore \"-5000-01-01 10:00:00\" non è una data valida"},
        {"not a date", u"(3002, 'non una data', NULL)",
         u"chiave \"3002\", colonna DATA_USATO: il valore \"non una data\" non è una data valida"},
        {"month 13", u"(3003, '2020-13-45 25:61:61', NULL)",
         u"chiave \"3003\", colonna DATA_USATO: il valore \"2020-13-45 25:61:61\" non è una data valida"},
        {"year 0", u"(3004, '0000-00-00', NULL)",
         u"chiave \"3004\", colonna DATA_USATO: il valore \"0000-00-00\" non è una data valida"},
        {"a huge number as a date", u"(3005, 1e30, NULL)",
         u"chiave \"3005\", colonna DATA_USATO: il valore \"1.0e+30\" non è una data valida"},
        {"letters as a depth", u"(3006, NULL, 'abc')",
         u"chiave \"3006\", colonna BATTI_SX_ANT: il valore \"abc\" non è un numero"},
        {"a negative key", u"(-3007, NULL, NULL)",
         u"chiave \"-3007\", colonna ID_TRENO_GOMMA: il valore \"-3007\" è una chiave negativa"},
        {"a key too large", u"(1e30, NULL, NULL)",
         u"colonna ID_TRENO_GOMMA: il valore \"1.0e+30\" è fuori dall'intervallo dei numeri interi"},
    };
    // Inserted before the window opens, so both the preview and the import read them.
    for (const OddValue &c : cases)
        source->exec(u"INSERT INTO GOMME (ID_TRENO_GOMMA, DATA_USATO, BATTI_SX_ANT) VALUES "_s
                     + QString::fromUtf16(c.row));

    TfrmSQLConfig &w = connectedWindow();
    w.show();
    // Tab 9; the error lines below show that its table is GOMME.
    importTab(w, 9);

    const QStringList lines = errorLines(w);
    // One line per case, compared by position, so the lines must come in the order the rows were
    // inserted.
    ASSERT_EQ(lines.size(), std::size(cases)) << lines.join(u'\n').toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(lines[int(i)].startsWith(u"Errore Tabella: GOMME - "_s)) << cases[i].name;
        EXPECT_TRUE(lines[int(i)].contains(QString::fromUtf16(cases[i].line)))
            << cases[i].name << ": " << lines[int(i)].toStdString();
    }
    // Refused, not stored changed; every other row came over.
    EXPECT_EQ(count(u"GOMME"_s), 101);
    // No refused row was stored in a changed form, not even with its key altered.
    EXPECT_EQ(testDb.value(u"SELECT COUNT(*) FROM GOMME WHERE ID_TRENO_GOMMA > 3000 OR ID_TRENO_GOMMA < 0"_s).toInt(),
              0);
    // A valid row's date comes over exactly, down to the second.
    EXPECT_EQ(testDb.value(u"SELECT DATA_USATO FROM GOMME WHERE ID_TRENO_GOMMA = 1001"_s).toDateTime(),
              QDateTime(QDate(2019, 3, 4), QTime(10, 11, 12)));
}

// What the reader cannot show the import (a text the SQLite driver cuts at
// its NUL before anyone sees it) is checked where the value is converted.
TEST(ValueConversion, EveryValueIsStoredAsItIsOrRefusedWithItsReason)
{
    using legacy::TargetKind;
    // stored is checked only when problem is empty; an accepted case leaves problem empty.
    struct Case
    {
        QString text;
        TargetKind kind;
        QVariant stored; // when accepted
        QString problem; // when refused
    };
    // Worked cases: 2019-02-29 is refused because 2019 is not a leap year. Seven fractional digits
    // are refused, while three (.997) are kept. "1001.0" as a key becomes the integer 1001, and
    // 40000 exceeds the SmallInt maximum of 32767.
    const Case cases[] = {
        {u"a"_s + QChar(0) + u"b"_s, TargetKind::Text, {}, u"contiene il carattere NUL"_s},
        {u"Via dell'Orso 1"_s, TargetKind::Text, u"Via dell'Orso 1"_s, {}},
        {u"2019-03-04 10:11:12.000"_s, TargetKind::Timestamp, QDateTime(QDate(2019, 3, 4), QTime(10, 11, 12)), {}},
        {u"2019-03-04"_s, TargetKind::Timestamp, QDateTime(QDate(2019, 3, 4), QTime(0, 0)), {}},
        {u"9999-12-31 23:59:59.997"_s,
         TargetKind::Timestamp,
         QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 997)),
         {}},
        {u"2019-03-04 10:11:12.1234567"_s,
         TargetKind::Timestamp,
         {},
         u"ha una precisione oltre il millesimo di secondo"_s},
        {u"10000-01-01 00:00:00"_s, TargetKind::Timestamp, {}, u"non è una data valida (anni da 1 a 9999)"_s},
        {u"2019-02-29"_s, TargetKind::Timestamp, {}, u"non è una data valida (anni da 1 a 9999)"_s},
        {u"1001"_s, TargetKind::Key, qint64(1001), {}},
        {u"1001.0"_s, TargetKind::Key, qint64(1001), {}},
        {u"2.5"_s, TargetKind::Integer, {}, u"non è un numero intero"_s},
        {u"40000"_s, TargetKind::SmallInt, {}, u"è fuori dall'intervallo da -32768 a 32767"_s},
        {u"-7"_s, TargetKind::SmallInt, qint64(-7), {}},
        {u"3.75"_s, TargetKind::Double, 3.75, {}},
        {u"NaN"_s, TargetKind::Double, {}, u"non è un numero"_s},
        {u"12abc"_s, TargetKind::Integer, {}, u"non è un numero"_s},
    };
    for (const Case &c : cases) {
        // The third field decides the length refusal: at 225 the one-letter text "x" is refused as
        // too long when it is true.
        const legacy::Converted converted = legacy::convertValue({false, c.text, false}, c.kind);
        EXPECT_EQ(converted.problem, c.problem) << c.text.toStdString();
        if (c.problem.isEmpty()) {
            EXPECT_EQ(converted.value, c.stored) << c.text.toStdString();
        }
    }
    // With the first field true, the result is an empty QVariant even for a timestamp.
    EXPECT_EQ(legacy::convertValue({true, {}, false}, TargetKind::Timestamp).value, QVariant());
    EXPECT_EQ(legacy::convertValue({false, u"x"_s, true}, TargetKind::Text).problem,
              u"è più lungo di 65536 caratteri"_s);
    // The line shows a NUL and line breaks as marks, and a long value short.
    const QString line = legacy::refusedValueLine(u"CLIENTI"_s, {false, u"00001"_s, false}, u"NOME"_s,
                                                  {false, u"a"_s + QChar(0) + u"b\nc"_s + QString(500, u'x'), false},
                                                  u"contiene il carattere NUL"_s);
    EXPECT_TRUE(line.startsWith(u"Errore Tabella: CLIENTI - riga con chiave \"00001\", colonna NOME: il valore "
                                "\"a\\x00b\\nc"_s))
        << line.toStdString();
    // Over 500 characters of value, shortened, must leave the whole line under 200.
    EXPECT_LT(line.size(), 200);
    EXPECT_FALSE(line.contains(u'\n'));
}

// A source value of 10 MB: the tab shows its start at once, the import
// refuses its row at once, and "Annulla" ends a copy within a second or two.
TEST_F(OutsideValues, ATenMegabyteValueKeepsThePreviewAndTheImportQuick)
{
    // hex() of 5,000,000 zero bytes gives 10,000,000 '0' characters, and replace turns each into
    // 'x', so the value is ten million characters.
    source->exec(u"UPDATE CLIENTI SET INDIRIZZO = replace(hex(zeroblob(5000000)), '0', 'x') "
                 "WHERE CODICE_CLIENTE = '00005'"_s);
    TfrmSQLConfig &w = connectedWindow();
    w.show();
    // Waits until the window is on screen, so the clicks reach real geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QElapsedTimer clock;
    clock.start();
    auto *tabs = testsupport::part<QTabBar>(w, u"tcTabelle"_s);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(7).center());
    QTest::qWait(20);
    EXPECT_LT(clock.elapsed(), 10'000);
    auto *grid = testsupport::part<QTableView>(w, u"dgTabella"_s);
    ASSERT_NE(grid->model(), nullptr);
    // Row 4, column 3 holds the huge value; the preview keeps only its start, at most 201
    // characters.
    const QString cell = grid->model()->index(4, 3).data().toString();
    EXPECT_TRUE(cell.startsWith(u"xxxx"_s));
    EXPECT_LE(cell.size(), 201);
    // The long value must not widen its column beyond 2000 pixels.
    EXPECT_LT(grid->columnWidth(3), 2000);

    // "Annulla" as soon as the customers start.
    qint64 cancelledAt = -1;
    // Fires on each progress step; cancelledAt < 0 makes the lambda click "Annulla" only once, and
    // only once CLIENTI is being imported with the button visible.
    QObject::connect(testsupport::part<QProgressBar>(w, u"importProgress"_s), &QProgressBar::valueChanged, &w, [&] {
        if (cancelledAt < 0
            && testsupport::part<QLabel>(w, u"importStatus"_s)->text().startsWith(u"Importazione CLIENTI"_s)
            && !testsupport::part<QPushButton>(w, u"cancelImport"_s)->isHidden()) {
            cancelledAt = clock.elapsed();
            QTest::mouseClick(testsupport::part<QPushButton>(w, u"cancelImport"_s), Qt::LeftButton);
        }
    });
    clock.restart();
    // The import runs within this click, so when it returns the lambda has already run, if it was
    // going to.
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btImportAll"_s), Qt::LeftButton);
    ASSERT_GE(cancelledAt, 0);
    // Measures from the cancel click to the end of the import call.
    EXPECT_LT(clock.elapsed() - cancelledAt, 5'000); // within a second or two, with room for a loaded machine
    EXPECT_EQ(testsupport::part<QLabel>(w, u"importStatus"_s)->text(),
              u"Importazione annullata: nessun dato importato"_s);
    EXPECT_EQ(count(u"CLIENTI"_s), 0);

    // Uncancelled, the huge value refuses its own row only.
    QObject::disconnect(testsupport::part<QProgressBar>(w, u"importProgress"_s), nullptr, &w, nullptr);
    clock.restart();
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btImportAll"_s), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 30'000);
    // Forty rows are stored while the huge one is refused, with exactly one line.
    EXPECT_EQ(count(u"CLIENTI"_s), 40);
    const QStringList lines = errorLines(w);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').left(2000).toStdString();
    EXPECT_TRUE(lines[0].contains(u"chiave \"00005\", colonna INDIRIZZO: il valore \"xxx"_s))
        << lines[0].left(300).toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"è più lungo di 65536 caratteri"_s)) << lines[0].right(100).toStdString();
}
