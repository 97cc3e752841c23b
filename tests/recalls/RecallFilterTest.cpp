/*
 * Tests the recall window's search filters against the seven fixture tyre sets. A table of cases
 * types wear-depth bounds, location bounds and a contact choice into the window, clicks "Ricerca"
 * and compares the listed set keys. Other tests check that refused wear bounds leave the list
 * untouched, that the bounds look at each of the four wheels, and how parseWearBound reads typed
 * numbers. The rest cover the grid's opening state, ticking, reset by Escape, the shared stock
 * filters and the detail panel. Each test calls insertFixture before openWindow, so the window's
 * first load already lists every set.
 */
#include "RecallFixture.h"

#include "core/StockQuery.h"
#include "messaging/MessagingQuery.h"

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One row of the search table: the four texts typed into the bound boxes, the id of the contact
// button to click, and the set keys the search must list.
struct FilterCase
{
    const char *name;
    QString wearFrom, wearTo, locationFrom, locationTo;
    int contact; // 0 Tutti, 1 Solo Email, 2 Solo cellulare
    // Kept in ascending order, because listedIds returns the keys sorted.
    std::vector<int> expected;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the shared recall fixture with the FilterCase parameter.
class RecallFilterTest : public RecallTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Depths: 1: 5 5 5 5; 2: 2.5 3 3 3; 3: 0 4 4 4; 4: 3.5 6 6 6; 5: 1 1 1 1;
// 6: none; 7: 8 8 8 8. Locations: 1 A01; 2 B05; 3 B10/C01; 4 -/B10; 5 C20;
// 6 B07; 7 B10 (free set).
const FilterCase kCases[] = {
    {"none", {}, {}, {}, {}, 0, {1, 2, 3, 4, 5, 6, 7}},
    {"wear_from_any_position", u"4"_s, {}, {}, {}, 0, {1, 3, 4, 7}},
    {"wear_from_decimal_comma_inclusive", u"3,5"_s, {}, {}, {}, 0, {1, 3, 4, 7}},
    {"wear_from_decimal_point", u"3.5"_s, {}, {}, {}, 0, {1, 3, 4, 7}},
    {"wear_from_with_blanks_around", u" 4 "_s, {}, {}, {}, 0, {1, 3, 4, 7}},
    {"wear_blank_is_no_bound", u"   "_s, u"  "_s, {}, {}, 0, {1, 2, 3, 4, 5, 6, 7}},
    {"wear_to_leaves_out_depth_zero", {}, u"3,5"_s, {}, {}, 0, {2, 4, 5}},
    {"wear_to_zero_finds_nothing", {}, u"0"_s, {}, {}, 0, {}},
    {"wear_between_inclusive", u"2,5"_s, u"4"_s, {}, {}, 0, {2, 3, 4}},
    {"wear_between_empty_range", u"4,5"_s, u"4,9"_s, {}, {}, 0, {}},
    {"contact_solo_email", {}, {}, {}, {}, 1, {1, 2, 4, 6}},
    {"contact_solo_cellulare", {}, {}, {}, {}, 2, {1, 2, 3, 6}},
    {"location_from_inclusive_either", {}, {}, u"B10"_s, {}, 0, {3, 4, 5, 7}},
    {"location_from_any_case", {}, {}, u"b10"_s, {}, 0, {3, 4, 5, 7}},
    {"location_to_inclusive", {}, {}, {}, u"B07"_s, 0, {1, 2, 6}},
    {"location_range_inclusive", {}, {}, u"B05"_s, u"B10"_s, 0, {2, 3, 4, 6, 7}},
    {"email_and_wear_to", {}, u"3,5"_s, {}, {}, 1, {2, 4}},
    {"mobile_and_location", {}, {}, u"B"_s, u"B99"_s, 2, {2, 3, 6}},
};

} // namespace

// Each case is typed into the window's boxes and searched with "Ricerca".
TEST_P(RecallFilterTest, SearchListsTheMatchingSets)
{
    // The fixture rows go in before the window opens, so its first load and every search see all
    // seven sets.
    const FilterCase &c = GetParam();
    insertFixture();
    openWindow();
    ui->teUsuraDa->setText(c.wearFrom);
    ui->teUsuraA->setText(c.wearTo);
    ui->teUbiDa->setText(c.locationFrom);
    ui->teUbiA->setText(c.locationTo);
    // The button ids follow the contact field's values 0, 1 and 2, so clicking also moves the
    // checked radio away from the default.
    ui->cbSoloCellEmailButtons->button(c.contact)->click();

    ui->btnCerca->click();

    // No message box may appear for a valid filter; on failure the recorded texts are printed
    // joined by '|'.
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // For example, in wear_to_leaves_out_depth_zero with a bound of 3,5, set 3 is left out: its
    // only wheel under 3,5 reads 0, which counts as no reading. Set 4 stays because its 3,5 is
    // inclusive, and set 6 has no depths at all. On failure the generated SQL is printed.
    EXPECT_EQ(listedIds(*ui->qryStock), c.expected) << ui->qryStock->sql().toStdString();
    // The search's statement may carry no ordering clause in any letter case.
    EXPECT_FALSE(ui->qryStock->sql().contains(u"order by"_s, Qt::CaseInsensitive));
}

// Each instance is named after its case's name, so those names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecallFilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// A bound that is not a number of at least 0 is refused with the window's
// message; no query runs and the list stays as it was.
TEST_F(RecallTest, WearBoundThatIsNotANumberRunsNoQuery)
{
    // A first valid search gives a known list and SQL to compare every refused attempt against.
    insertFixture();
    TfrmRichiami &w = openWindow();
    ui->teUbiDa->setText(u"B10"_s);
    ui->btnCerca->click();
    const QString listed = ui->qryStock->sql();
    // Location from B10 matches either location column: sets 3, 5 and 7 by the first and set 4 by
    // its second location B10.
    ASSERT_EQ(listedIds(*ui->qryStock), (std::vector<int>{3, 4, 5, 7}));
    // A later search clears every tick, so this tick shows whether any refused attempt reloaded
    // the list.
    tick(w, 3);

    // Each pair is a "from" and a "to" text. Besides plain non-numbers, the list holds negatives,
    // exponents, two decimal commas and texts that carry SQL.
    const std::pair<QString, QString> refused[] = {
        {u"1) or (1=1"_s, {}},
        {u"0 or 1=1"_s, {}},
        {u"1; delete from GOMME"_s, {}},
        {u"-1"_s, {}},
        {u"1e3"_s, {}},
        {u"3,5,5"_s, {}},
        {u"abc"_s, {}},
        {{}, u"4) or (G.BATTI_SX_ANT > -1"_s},
        {{}, u"-0,5"_s},
        {u"2"_s, u"x"_s},
    };
    // Both boxes are overwritten on every pass, so no bound from an earlier pass carries over.
    for (const auto &[from, to] : refused) {
        // Clears the recorded messages so each pass sees only its own.
        rovenzia::Dialogs::reset();
        ui->teUsuraDa->setText(from);
        ui->teUsuraA->setText(to);
        ui->btnCerca->click();
        // The "from" box is blamed whenever it holds text, except for "2", which is a valid bound
        // paired with the refused "to" text "x", so the "a" message is expected there.
        const QString expected = !from.isEmpty() && from != u"2"_s ? u"< Livello usura da > : Valore non ammesso!"_s
                                                                   : u"< Livello usura a > : Valore non ammesso!"_s;
        EXPECT_EQ(messages(), QStringList{expected}) << from.toStdString() << " / " << to.toStdString();
        // The same SQL means no new statement was built or run.
        EXPECT_EQ(ui->qryStock->sql(), listed);
        EXPECT_EQ(w.tickedSets(), QSet<int>{3}); // not reloaded
    }
    // The GOMME table still holds all seven fixture rows after every attempt.
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME"_s).toInt(), 7);
}

// Each bound looks at each of the four wheels: a set is found by one worn
// (or one deep) wheel, wherever it sits; a depth of 0 is no reading.
TEST_F(RecallTest, TheWearBoundsLookAtEachOfTheFourWheels)
{
    insertFixture();
    // The four tread-depth columns, one per wheel.
    const QString wheels[] = {u"BATTI_SX_ANT"_s, u"BATTI_DX_ANT"_s, u"BATTI_SX_POST"_s, u"BATTI_DX_POST"_s};
    // Sets 20-23: one wheel at 1.5; 24: one wheel at 0; 30-33: one wheel at 9; the other wheels at 7.
    auto addSet = [&](int id, const QString &wheel, double depth) {
        // Every extra set starts with all four depths at 7, which is between the two bounds used
        // below, so only the changed wheel can match or miss.
        testDb
            .exec(u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, FLG_STOCK, FLG_MONTATE, BATTI_SX_ANT,"
                  " BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST) values (:id, 'EE555EE', 'EST', 'S', 'N', 7, 7, 7, 7)"_s,
                  {{u"id"_s, id}});
        // The wheel column goes into the statement text, while the depth and key are bound as
        // parameters.
        testDb.exec(u"update GOMME set %1 = :d where ID_TRENO_GOMMA = :id"_s.arg(wheel),
                    {{u"d"_s, depth}, {u"id"_s, id}});
    };
    // Sets 20 to 23 and 30 to 33 each move a different wheel, so every column is tested once per
    // bound.
    for (int i = 0; i < 4; ++i) {
        addSet(20 + i, wheels[i], 1.5);
        addSet(30 + i, wheels[i], 9);
    }
    // Set 24's only low wheel reads 0, so it must not match the upper bound.
    addSet(24, wheels[3], 0);
    TfrmRichiami &w = openWindow();
    w.show();

    // An upper bound of 1,5 (inclusive) matches fixture set 5, whose wheels are all 1, and sets 20
    // to 23; set 24 is excluded because 0 is no reading.
    QTest::keyClicks(ui->teUsuraA, u"1,5"_s);
    QTest::mouseClick(ui->btnCerca, Qt::LeftButton);
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{5, 20, 21, 22, 23}));

    // The upper bound is cleared before the lower bound is typed, so the second search has only
    // one bound.
    ui->teUsuraA->clear();
    QTest::keyClicks(ui->teUsuraDa, u"7,5"_s);
    QTest::mouseClick(ui->btnCerca, Qt::LeftButton);
    // A lower bound of 7,5 matches set 7 (all 8) and sets 30 to 33 (one wheel at 9); sets 20 to 24
    // stop at 7 and fixture sets 1 to 6 stop at 6.
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{7, 30, 31, 32, 33}));
}

// The bounds as typed: a comma or a point, blanks around, nothing at all.
TEST(RecallWearBound, ReadsTheWaysANumberIsTyped)
{
    // A leading or trailing comma still reads as a number, and empty text is valid but gives no
    // value, meaning no bound.
    const std::pair<QString, std::optional<double>> readings[] = {
        {u"3,5"_s, 3.5}, {u"3.5"_s, 3.5}, {u"0"_s, 0.0}, {u",5"_s, 0.5}, {u"4,"_s, 4.0}, {u" 7 "_s, 7.0}, {u""_s, {}},
    };
    for (const auto &[text, value] : readings) {
        const messaging::WearBound b = messaging::parseWearBound(text);
        // Every one of these texts must be accepted.
        EXPECT_TRUE(b.valid) << text.toStdString();
        // The value is an optional, so the empty case compares against an empty optional rather
        // than 0.
        EXPECT_EQ(b.value, value) << text.toStdString();
    }
}

TEST_F(RecallTest, OpensOnEverySetNoneTicked)
{
    insertFixture();
    TfrmRichiami &w = openWindow();
    // The tester checks the grid model's consistency while it lives, reporting through warnings
    // rather than failing the test.
    QAbstractItemModelTester tester(ui->AdvgridStock->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(w.windowTitle(), u"Rovenzia - Richiami"_s);
    EXPECT_EQ(w.minimumSize(), QSize(1000, 600));
    // On opening, the unfiltered list holds every set, including set 7 with no plate.
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(tickedInGrid().empty());
    QStringList headers;
    // Collects every column title in order, so a missing, extra or moved column fails.
    for (int c = 0; c < ui->AdvgridStock->model()->columnCount(); ++c)
        headers << ui->AdvgridStock->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{u"Sel."_s,        u"Targa"_s,  u"Cliente"_s, u"Cellulare"_s,   u"Email"_s,
                                    u"Marca"_s,       u"Largh."_s, u"Spalla"_s,  u"R"_s,           u"Categoria"_s,
                                    u"Tipo"_s,        u"Stock"_s,  u"Montate"_s, u"Nuove/Usate"_s, u"Ubicazione"_s,
                                    u"Altra Ubic."_s, u"Sx Ant"_s, u"Dx Ant"_s,  u"Sx Post"_s,     u"Dx Post"_s}));
    // Depths with two decimals; only "Sel." can be ticked.
    ASSERT_TRUE(ui->qryStock->locate(u"ID_TRENO_GOMMA"_s, 2));
    // The data set's record number is used as the grid row, which relies on the grid showing the
    // records in the same order.
    const int row = ui->qryStock->recNo();
    QAbstractItemModel *m = ui->AdvgridStock->model();
    // Column 16 is "Sx Ant": set 2's 2.5 shows with two decimals and a decimal comma.
    EXPECT_EQ(m->index(row, 16).data().toString(), u"2,50"_s);
    // Column 11 is "Stock", shown but not tickable.
    EXPECT_FALSE(m->flags(m->index(row, 11)) & Qt::ItemIsUserCheckable);
    // Column 12 is "Montate": set 2 has FLG_MONTATE 'S'.
    EXPECT_EQ(m->index(row, 12).data(Qt::CheckStateRole).toInt(), Qt::Checked); // mounted
}

TEST_F(RecallTest, TicksSelectAllAndClear)
{
    insertFixture();
    TfrmRichiami &w = openWindow();
    // Ticking 5 and then clearing it checks that a clear reaches the same row.
    tick(w, 2);
    tick(w, 5);
    tick(w, 5, false);
    EXPECT_EQ(tickedInGrid(), std::vector<int>{2});

    // Set 4 is made current first, to check that select-all does not move the current record.
    ASSERT_TRUE(ui->qryStock->locate(u"ID_TRENO_GOMMA"_s, 4));
    const int current = ui->qryStock->recNo();
    emit ui->lblSelTutti->linkActivated(u"#"_s);
    EXPECT_EQ(tickedInGrid(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ui->qryStock->recNo(), current);
    // Sorting keeps the ticks, which belong to the sets.
    testsupport::clickHeader(ui->AdvgridStock, 1);
    EXPECT_EQ(ui->AdvgridStock->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(tickedInGrid().size(), 7u);

    // The "none" link clears every tick without a search.
    emit ui->lblSelNessuno->linkActivated(u"#"_s);
    EXPECT_TRUE(tickedInGrid().empty());

    // A search reloads the list and clears every tick.
    tick(w, 1);
    // A new search reloads the list, and the tick on set 1 must not survive it.
    ui->btnCerca->click();
    EXPECT_TRUE(tickedInGrid().empty());
}

TEST_F(RecallTest, ResetEmptiesEveryFilterWithoutSearching)
{
    insertFixture();
    TfrmRichiami &w = openWindow();
    // Every text filter gets a value so that the reset has something to empty in each.
    for (QLineEdit *e :
         {ui->teCodiceCliente, ui->teRagioneSociale, ui->teTarga, ui->teUbiDa, ui->teUbiA, ui->teUsuraDa, ui->teUsuraA})
        e->setText(u"1"_s);
    // setKey picks the combo entry by its code; it must find INV in the lookup.
    ASSERT_TRUE(ui->cbTipoGomme->setKey(u"INV"_s));
    ui->cbStockMontateButtons->button(2)->click();
    ui->cbSoloCellEmailButtons->button(1)->click();
    // Kept to show that the reset below runs no search.
    const QString listed = ui->qryStock->sql();

    // Escape sent to the window does the reset.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc);

    for (QLineEdit *e :
         {ui->teCodiceCliente, ui->teRagioneSociale, ui->teTarga, ui->teUbiDa, ui->teUbiA, ui->teUsuraDa, ui->teUsuraA})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    // Index -1 means no tyre type is picked.
    EXPECT_EQ(ui->cbTipoGomme->currentIndex(), -1);
    // Both radio groups return to their first button, id 0.
    EXPECT_EQ(ui->cbStockMontateButtons->checkedId(), 0);
    EXPECT_EQ(ui->cbSoloCellEmailButtons->checkedId(), 0);
    messaging::RecallFilter filter;
    // After a reset the window can still build a filter, and that filter carries no tyre type
    // code.
    ASSERT_TRUE(w.currentFilter(filter));
    EXPECT_TRUE(filter.stock.tyreTypeCode.isEmpty());
    // The same SQL shows that the reset did not search.
    EXPECT_EQ(ui->qryStock->sql(), listed);
}

TEST_F(RecallTest, SharedFiltersOfTheStockList)
{
    insertFixture();
    openWindow();
    // A lowercase part of the company name finds ROSSI SRL's two sets, 1 and 2.
    ui->teRagioneSociale->setText(u"ross"_s);
    ui->btnCerca->click();
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{1, 2}));
    ui->btnReset->click();
    // Type INV with stock button 1 gives 1, 3, 4 and 6, the four winter sets, all of which have
    // FLG_STOCK 'S'.
    ASSERT_TRUE(ui->cbTipoGomme->setKey(u"INV"_s));
    ui->cbStockMontateButtons->button(1)->click();
    ui->btnCerca->click();
    EXPECT_EQ(listedIds(*ui->qryStock), (std::vector<int>{1, 3, 4, 6}));
    ui->btnReset->click();
    // A plate text with quotes is matched as plain text: nothing is listed and no message is
    // expected.
    ui->teTarga->setText(u"x' or '1'='1"_s);
    ui->btnCerca->click();
    EXPECT_EQ(listedIds(*ui->qryStock), std::vector<int>{});
}

TEST_F(RecallTest, DetailPanelFollowsTheCurrentRow)
{
    insertFixture();
    TfrmRichiami &w = openWindow();
    ASSERT_TRUE(ui->qryStock->locate(u"ID_TRENO_GOMMA"_s, 2));
    // Each detail box is found by the name "detail" followed by the field name.
    auto text = [&w](const char *field) {
        return w.findChild<QLineEdit *>(u"detail"_s + QLatin1StringView(field))->text();
    };
    EXPECT_EQ(text("TARGA"), u"AA111AA"_s);
    // The customer field joins company name and first name with a blank.
    EXPECT_EQ(text("CLIENTE"), u"ROSSI SRL Mario"_s);
    EXPECT_EQ(text("CELLULARE"), u"333 111 2222"_s);
    EXPECT_EQ(text("BATTI_SX_ANT"), u"2,5"_s); // one decimal, as every depth box
    EXPECT_EQ(text("UBICAZIONE"), u"B05"_s);
    EXPECT_FALSE(w.findChild<QCheckBox *>(u"detailFLG_STOCK"_s)->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox *>(u"detailFLG_MONTATE"_s)->isChecked());
    // FLG_COMPLETE is shown as two radios; set 2 has 'N', so the second radio is checked.
    const auto radios = w.findChild<QGroupBox *>(u"detailFLG_COMPLETE"_s)->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_FALSE(radios[0]->isChecked()); // "Kit"
    EXPECT_TRUE(radios[1]->isChecked());  // "Solo gomme"
    // Every text box in the detail panel is for display only.
    for (QLineEdit *e : ui->gbDettagli->findChildren<QLineEdit *>())
        EXPECT_TRUE(e->isReadOnly());
}
