// The warehouse list's header drop-downs, driven by clicks and keys.
#include "WarehouseFixture.h"

#include "database/Statement.h"
#include "database/widgets/DataSetGrid.h"
#include "tests/support/HeaderDropDown.h"

#include <QAbstractItemModelTester>
#include <QPushButton>

using rovenzia::Dialogs;
using namespace testsupport;

namespace {

enum Column { Code = 0, Brand = 1, Type = 6, Kit = 7, Description = 8, Price = 9, Stock = 10, Location = 11 };

class HeaderFilterTest : public WarehouseTest
{
protected:
    // The fixture's six articles, one whose code differs from "G_1" only
    // where "_" stands, an accented description and locations that differ
    // only in their blanks.
    TfrmRicercaMagazzino &openOnArticles()
    {
        insertFixture();
        testDb.exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, COD_TIPO_GOMME, FLG_COMPLETE, "
                    "UBICAZIONE, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) values "
                    "(7, 'GA1', 'MICH', 'EST', 'N', 'B 12', 2, 70, 'Più grip, è meglio')"_s);
        testDb.exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, COD_TIPO_GOMME, FLG_COMPLETE, "
                    "UBICAZIONE, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) values "
                    "(8, 'X11', 'PIR', 'EST', 'N', 'B12 ', 3, 70, '  ')"_s);
        TfrmRicercaMagazzino &w = openWindow();
        showForClicks(w, {1300, 700});
        return w;
    }
    int currentId() { return ui->qryMagazzino->fieldByName(u"ID_MAGAZZINO"_s).asInteger(); }
    void clickRow(const QString &code)
    {
        const int row = columnTexts(*ui->DBAdvGrid1, Code).indexOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        QTest::mouseClick(ui->DBAdvGrid1->viewport(), Qt::LeftButton, {},
                          ui->DBAdvGrid1->visualRect(ui->DBAdvGrid1->model()->index(row, Description)).center());
    }
};

struct PickCase
{
    const char *name;
    int column;
    QString entry;
    std::vector<int> expected;
};

void PrintTo(const PickCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeaderFilterPickTest : public HeaderFilterTest, public ::testing::WithParamInterface<PickCase>
{
};

const PickCase kPicks[] = {
    {"percent_is_data", Code, u"X%1"_s, {4}},
    {"underscore_is_data", Code, u"G_1"_s, {5}},
    {"apostrophe", Description, u"Michelin L'Alpin"_s, {3}},
    {"accents", Description, u"Più grip, è meglio"_s, {7}},
    {"blanks_only_are_blank", Description, u"(Vuoti)"_s, {8}},
    {"null_is_blank", Brand, u"(Vuoti)"_s, {5}},
    {"inner_blank_counts", Location, u"B 12"_s, {7}},
    {"trailing_blank_does_not_show", Location, u"B12"_s, {3, 8}},
    {"amount_as_shown", Price, u"€ 10,13"_s, {5}},
    {"negative_number", Stock, u"-2"_s, {3}},
};

} // namespace

// A click on the column's button lists its values; a click on one shows the
// rows that show it, whatever characters it holds.
TEST_P(HeaderFilterPickTest, PickingAValueShowsItsRows)
{
    const PickCase &c = GetParam();
    openOnArticles();
    QAbstractItemModelTester tester(ui->DBAdvGrid1->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    filterColumn(*ui->DBAdvGrid1, c.column, c.entry);
    EXPECT_EQ(listedIds(*ui->qryMagazzino), c.expected);
    EXPECT_EQ(ui->DBAdvGrid1->model()->rowCount(), static_cast<int>(c.expected.size()));
    EXPECT_TRUE(filterHeader(*ui->DBAdvGrid1)->isFiltered(c.column));
    EXPECT_EQ(testDb.value(u"select count(*) from G_MAGAZZINO"_s).toInt(), 8); // nothing written
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderFilterPickTest, ::testing::ValuesIn(kPicks),
                         [](const ::testing::TestParamInfo<PickCase> &info) { return std::string(info.param.name); });

TEST_F(HeaderFilterTest, ListsTheColumnsValuesSortedWithBlanksAsOneEntry)
{
    openOnArticles();
    clickDropDownButton(*ui->DBAdvGrid1, Location);
    EXPECT_EQ(dropDownEntries(*ui->DBAdvGrid1), (QStringList{u"Tutti"_s, u"(Vuoti)"_s, u"A1"_s, u"B 12"_s, u"B10"_s,
                                                             u"b11"_s, u"B12"_s, u"C1"_s}));
    QTest::keyClick(dropDownSearch(*ui->DBAdvGrid1), Qt::Key_Escape);
    EXPECT_FALSE(openDropDown(*ui->DBAdvGrid1));
    // Numbers in their order, as the column shows them.
    clickDropDownButton(*ui->DBAdvGrid1, Stock);
    EXPECT_EQ(dropDownEntries(*ui->DBAdvGrid1),
              (QStringList{u"Tutti"_s, u"-2"_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"10"_s}));
    clickEntry(*ui->DBAdvGrid1, u"Tutti"_s);
    EXPECT_FALSE(ui->qryMagazzino->isFiltered());
}

// Filters on several columns combine; the header sort and the current
// record hold through them; a column's list offers what the other filters
// let through; Ricerca and Reset take every filter off.
TEST_F(HeaderFilterTest, FiltersCombineKeepTheSortAndTheCurrentRecord)
{
    openOnArticles();
    db::DataSetGrid &grid = *ui->DBAdvGrid1;
    clickCaption(grid, Code);
    clickRow(u"M205I"_s);
    ASSERT_EQ(currentId(), 3);

    filterColumn(grid, Brand, u"MICH"_s);
    EXPECT_EQ(columnTexts(grid, Code), (QStringList{u"GA1"_s, u"m195"_s, u"M205I"_s}));
    EXPECT_EQ(currentId(), 3);
    filterColumn(grid, Type, u"INV"_s);
    EXPECT_EQ(columnTexts(grid, Code), (QStringList{u"m195"_s, u"M205I"_s}));
    EXPECT_EQ(currentId(), 3);
    EXPECT_TRUE(filterHeader(grid)->isFiltered(Brand));
    EXPECT_TRUE(filterHeader(grid)->isFiltered(Type));
    EXPECT_FALSE(filterHeader(grid)->isFiltered(Code));
    clickDropDownButton(grid, Brand);
    EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"MICH"_s}));
    QTest::keyClick(dropDownSearch(grid), Qt::Key_Escape);

    clickCaption(grid, Code); // descending, among the rows shown
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(grid, Code), (QStringList{u"M205I"_s, u"m195"_s}));
    EXPECT_EQ(currentId(), 3);
    filterColumn(grid, Kit, u"N"_s); // hides the current record: the first row shown is current
    EXPECT_EQ(columnTexts(grid, Code), QStringList{u"m195"_s});
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    filterColumn(grid, Kit, u"Tutti"_s);
    filterColumn(grid, Brand, u"Tutti"_s);
    filterColumn(grid, Type, u"Tutti"_s);
    // The rows that were hidden come back in the order sorted meanwhile.
    EXPECT_EQ(columnTexts(grid, Code),
              (QStringList{u"X11"_s, u"X%1"_s, u"SQL"_s, u"P205-55-16"_s, u"M205I"_s, u"m195"_s, u"GA1"_s, u"G_1"_s}));
    EXPECT_FALSE(filterHeader(grid)->isFiltered(Brand));
    EXPECT_FALSE(ui->qryMagazzino->isFiltered());

    for (QPushButton *button : {ui->btnReset, ui->btnCerca}) {
        filterColumn(grid, Brand, u"PIR"_s);
        ASSERT_EQ(listedIds(*ui->qryMagazzino), (std::vector<int>{1, 4, 6, 8}));
        button->click();
        EXPECT_EQ(listedIds(*ui->qryMagazzino).size(), 8u) << button->text().toStdString();
        EXPECT_FALSE(filterHeader(grid)->isFiltered(Brand));
    }
}

TEST_F(HeaderFilterTest, AltDownOpensTheCurrentColumnsListTypingNarrowsItEnterPicks)
{
    openOnArticles();
    db::DataSetGrid &grid = *ui->DBAdvGrid1;
    clickRow(u"SQL"_s); // a cell of "Descrizione"
    ASSERT_EQ(grid.currentIndex().column(), Description);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(openDropDown(grid));
    EXPECT_TRUE(dropDownEntries(grid).contains(u"Michelin Alpin 6"_s));
    QTest::keyClick(dropDownSearch(grid), Qt::Key_Escape);
    EXPECT_FALSE(openDropDown(grid));
    EXPECT_FALSE(ui->qryMagazzino->isFiltered());

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(openDropDown(grid));
    QTest::keyClicks(dropDownSearch(grid), u"alp"_s);
    EXPECT_EQ(dropDownEntries(grid),
              (QStringList{u"Tutti"_s, u"(Vuoti)"_s, u"Michelin Alpin 6"_s, u"Michelin L'Alpin"_s}));
    QTest::keyClick(dropDownSearch(grid), Qt::Key_Down);
    QTest::keyClick(dropDownSearch(grid), Qt::Key_Return);
    EXPECT_FALSE(openDropDown(grid));
    EXPECT_EQ(listedIds(*ui->qryMagazzino), std::vector<int>{3});
}

// A deletion reads the list again: the filter still holds on the new rows.
TEST_F(HeaderFilterTest, TheFilterHoldsThroughTheRefreshAfterADeletion)
{
    openOnArticles();
    filterColumn(*ui->DBAdvGrid1, Brand, u"MICH"_s);
    clickRow(u"M205I"_s);
    Dialogs::queueAnswer(QMessageBox::Yes);
    ui->btnElimina->click();
    EXPECT_EQ(testDb.value(u"select count(*) from G_MAGAZZINO"_s).toInt(), 7);
    EXPECT_EQ(listedIds(*ui->qryMagazzino), (std::vector<int>{2, 7}));
    EXPECT_TRUE(filterHeader(*ui->DBAdvGrid1)->isFiltered(Brand));
}

// A list longer than its first fetch: a column's drop-down lists its values
// from the database, narrowed by the other filters, without fetching the
// list; picking one shows its rows, also those not fetched yet.
TEST_F(HeaderFilterTest, ALongListsValuesComeFromTheDatabaseWithoutFetchingIt)
{
    insertFixture();
    // 600 articles after the fixture's, then one in a location with an
    // apostrophe and one in a location of blanks, far beyond the first fetch.
    db::Statement fill(testDb.database());
    fill.prepare(u"execute block as declare i integer = 101; begin "
                 "while (i <= 700) do begin "
                 "insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, COD_TIPO_GOMME, FLG_COMPLETE, "
                 "UBICAZIONE, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) values (:i, 'S' || :i, "
                 "case when mod(:i, 2) = 0 then 'MICH' else 'PIR' end, 'EST', 'N', "
                 "case when mod(:i, 2) = 0 then 'D1' else 'D2' end, 1, 10, 'Serie ' || lpad(:i, 4, '0')); "
                 "i = i + 1; end end"_s,
                 false); // its own variables
    fill.execute({});
    for (const QString &values :
         {u"801, 'S801', 'PIR', 'Sc. D''Angelo % _', 'Serie 0801'"_s, u"802, 'S802', 'MICH', '   ', 'Serie 0802'"_s})
        testDb.exec(
            u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, UBICAZIONE, DESCRIZIONE, "
            "COD_TIPO_GOMME, FLG_COMPLETE, GIACENZA, PREZZO_LISTINO) values (%1, 'EST', 'N', 1, 10)"_s.arg(values));
    TfrmRicercaMagazzino &w = openWindow();
    showForClicks(w, {1300, 700});
    db::DataSetGrid &grid = *ui->DBAdvGrid1;
    db::DataSet &list = *ui->qryMagazzino;
    ASSERT_FALSE(list.allFetched());
    const int held = list.recordCount();
    ASSERT_LT(held, 608);

    // One value per article: the first 500 in order, then how many more;
    // typing finds the others.
    clickDropDownButton(grid, Description);
    const QStringList entries = dropDownEntries(grid);
    ASSERT_EQ(entries.size(), 502);
    EXPECT_EQ(entries.first(), u"Tutti"_s);
    EXPECT_EQ(entries.last(), u"… altri 108 valori: scrivere per restringere l'elenco"_s);
    QTest::keyClicks(dropDownSearch(grid), u"0700"_s);
    EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"Serie 0700"_s}));
    QTest::keyClick(dropDownSearch(grid), Qt::Key_Escape);

    clickDropDownButton(grid, Location);
    EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"(Vuoti)"_s, u"A1"_s, u"B10"_s, u"b11"_s, u"B12"_s,
                                                  u"C1"_s, u"D1"_s, u"D2"_s, u"Sc. D'Angelo % _"_s}));
    EXPECT_EQ(list.recordCount(), held); // nothing fetched for the list
    clickEntry(grid, u"Sc. D'Angelo % _"_s);
    EXPECT_EQ(listedIds(list), std::vector<int>{801});
    filterColumn(grid, Location, u"(Vuoti)"_s);
    EXPECT_EQ(listedIds(list), (std::vector<int>{6, 802}));
    filterColumn(grid, Location, u"Tutti"_s);

    // A filter narrows the list in the database, and the other columns'
    // lists offer what it lets through.
    filterColumn(grid, Brand, u"MICH"_s);
    EXPECT_FALSE(list.allFetched());
    clickDropDownButton(grid, Location);
    EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"(Vuoti)"_s, u"B10"_s, u"B12"_s, u"D1"_s}));
    clickEntry(grid, u"(Vuoti)"_s);
    EXPECT_EQ(listedIds(list), std::vector<int>{802});
    EXPECT_EQ(articleCount(), 608); // nothing written
}

// Blanks at the end of a text do not show: a text with and without them is
// one entry, and picking it shows the rows of both; '' and blanks are
// "(Vuoti)". Alike on a short list, held whole, and on a long one, whose
// values the database gives.
TEST_F(HeaderFilterTest, TextsThatDifferOnlyInTrailingBlanksAreOneEntry)
{
    insertFixture();
    const QString article = u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, UBICAZIONE, DESCRIZIONE, "
                            "COD_MARCA, COD_TIPO_GOMME, FLG_COMPLETE, GIACENZA, PREZZO_LISTINO) "
                            "values (%1, 'PIR', 'EST', 'N', 1, 10)"_s;
    for (const QString &values : {u"901, 'AB123', 'B12 ', 'Uno'"_s, u"902, 'AB123 ', '', 'Due'"_s,
                                  u"903, 'AB124', '  ', 'Tre'"_s})
        testDb.exec(article.arg(values));
    for (const bool longList : {false, true}) {
        SCOPED_TRACE(longList ? "long list" : "short list");
        if (longList) {
            db::Statement fill(testDb.database());
            fill.prepare(u"execute block as declare i integer = 101; begin "
                         "while (i <= 700) do begin "
                         "insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, COD_TIPO_GOMME, "
                         "FLG_COMPLETE, UBICAZIONE, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) values (:i, 'S' || :i, "
                         "'PIR', 'EST', 'N', 'D1', 1, 10, 'Serie ' || :i); i = i + 1; end end"_s,
                         false); // its own variables
            fill.execute({});
        }
        TfrmRicercaMagazzino &w = openWindow();
        showForClicks(w, {1300, 700});
        db::DataSetGrid &grid = *ui->DBAdvGrid1;
        db::DataSet &list = *ui->qryMagazzino;
        ASSERT_EQ(list.allFetched(), !longList);

        clickDropDownButton(grid, Code);
        EXPECT_EQ(dropDownEntries(grid).count(u"AB123"_s), 1);
        clickEntry(grid, u"AB123"_s);
        EXPECT_EQ(listedIds(list), (std::vector<int>{901, 902}));
        filterColumn(grid, Code, u"Tutti"_s);

        clickDropDownButton(grid, Location);
        const QStringList entries = dropDownEntries(grid);
        EXPECT_EQ(entries.count(u"B12"_s), 1);
        EXPECT_FALSE(entries.contains(u"B12 "_s));
        EXPECT_EQ(entries.count(u"(Vuoti)"_s), 1);
        clickEntry(grid, u"B12"_s);
        EXPECT_EQ(listedIds(list), (std::vector<int>{3, 901}));
        filterColumn(grid, Location, u"(Vuoti)"_s);
        EXPECT_EQ(listedIds(list), (std::vector<int>{6, 902, 903}));
        // Another column's list, read with this filter on, lists both codes once each.
        clickDropDownButton(grid, Code);
        EXPECT_EQ(dropDownEntries(grid), (QStringList{u"Tutti"_s, u"AB123"_s, u"AB124"_s, u"SQL"_s}));
        clickEntry(grid, u"AB123"_s);
        EXPECT_EQ(listedIds(list), std::vector<int>{902});
    }
}
