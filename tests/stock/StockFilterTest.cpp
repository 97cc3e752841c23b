/*
 * Checks the stock search. A table of filter cases is typed into the window's boxes and searched
 * with btnCerca. The listed keys are compared with the expected ones, and the test checks that the
 * typed text never appears in the query SQL. Further tests cover upper-casing by the database, the
 * length limit, the unordered first list and the ordered search, and filling a screen on each
 * search. Others cover the two-location SQL from appendStockFilters, the computed columns and the
 * Escape reset. Unless a test says otherwise, it starts from insertFixture's eight sets and a
 * window from openWindow.
 */
#include "StockFixture.h"

#include "core/StockQuery.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Application.h"

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// An empty string leaves its box empty or its lookup unset. expected is in ascending order,
// because listedIds sorts.
struct FilterCase
{
    const char *name;
    QString customerCode, companyName, plate, tyreType, locationFrom, locationTo, width, aspectRatio, rim;
    int state; // 0 Tutte, 1 A stock, 2 Montate
    std::vector<int> expected;
};

// gtest calls this to print a failing parameter by its name instead of its raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class StockFilterTest : public StockTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Worked: "Ab" matches plates AB123CD (sets 1, 2) and ab999zz (set 3). "b10".."B12" keeps sets
// with either location in range: 2 B10, 3 B12, 4 B12 second, 5 b11, 6 B12 second. From "B12"
// alone, strict, keeps 3 (C01 second) and 7 (D'1). Sets 1 and 8 have no location, so no location
// filter lists them. The two SQL-looking names find only set 7 or nothing.
const FilterCase kCases[] = {
    {"none", {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"code_full", u"00001"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, {1, 2}},
    {"code_needs_leading_zeros", u"1"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, {}},
    {"code_prefix_is_not_enough", u"0000"_s, {}, {}, {}, {}, {}, {}, {}, {}, 0, {}},
    {"plate_prefix_any_case", {}, {}, u"ab1"_s, {}, {}, {}, {}, {}, {}, 0, {1, 2}},
    {"plate_prefix_both_vehicles", {}, {}, u"Ab"_s, {}, {}, {}, {}, {}, {}, 0, {1, 2, 3}},
    {"plate_without_vehicle_never_matches", {}, {}, u"NOVEH"_s, {}, {}, {}, {}, {}, {}, 0, {}},
    {"plate_underscore_is_a_wildcard", {}, {}, u"A_1"_s, {}, {}, {}, {}, {}, {}, 0, {1, 2}},
    {"plate_with_percent", {}, {}, u"xy%5"_s, {}, {}, {}, {}, {}, {}, 0, {6}},
    {"plate_with_apostrophe", {}, {}, u"qu'o"_s, {}, {}, {}, {}, {}, {}, 0, {7}},
    {"name_prefix_any_case", {}, u"ross"_s, {}, {}, {}, {}, {}, {}, {}, 0, {1, 2, 3}},
    {"name_is_a_prefix_not_a_substring", {}, u"MARIO"_s, {}, {}, {}, {}, {}, {}, {}, 0, {}},
    {"name_accented_small_letter", {}, u"èlite"_s, {}, {}, {}, {}, {}, {}, {}, 0, {8}},
    {"name_accented_capital", {}, u"ÈLITE G"_s, {}, {}, {}, {}, {}, {}, {}, 0, {8}},
    {"name_with_apostrophe", {}, u"l'officina"_s, {}, {}, {}, {}, {}, {}, {}, 0, {6}},
    {"name_with_sql_fragment", {}, u"x'); delete from gomme; --"_s, {}, {}, {}, {}, {}, {}, {}, 0, {7}},
    {"name_always_true_fragment", {}, u"' or '1'='1"_s, {}, {}, {}, {}, {}, {}, {}, 0, {}},
    {"plate_as_long_as_the_column", {}, {}, u"AB123CDEFGHIJKLMNOPQ"_s, {}, {}, {}, {}, {}, {}, 0, {}},
    {"location_longer_than_the_column",
     {},
     {},
     {},
     {},
     u"A0123456789012345678901234"_s,
     {},
     {},
     {},
     {},
     0,
     {2, 3, 4, 5, 6, 7}},
    {"type", {}, {}, {}, u"INV"_s, {}, {}, {}, {}, {}, 0, {2, 3, 6}},
    {"location_range_inclusive_either_location", {}, {}, {}, {}, u"b10"_s, u"B12"_s, {}, {}, {}, 0, {2, 3, 4, 5, 6}},
    {"location_from_only_is_strict", {}, {}, {}, {}, u"B12"_s, {}, {}, {}, {}, 0, {3, 7}},
    {"location_to_only_is_strict", {}, {}, {}, {}, {}, u"B10"_s, {}, {}, {}, 0, {4}},
    {"location_with_apostrophe", {}, {}, {}, {}, u"d'1"_s, u"D'1"_s, {}, {}, {}, 0, {7}},
    {"width_by_code", {}, {}, {}, {}, {}, {}, u"L205"_s, {}, {}, 0, {1, 2, 4}},
    {"whole_size", {}, {}, {}, {}, {}, {}, u"L195"_s, u"A65"_s, u"R15"_s, 0, {3, 5}},
    {"rim", {}, {}, {}, {}, {}, {}, {}, {}, u"R17"_s, 0, {6, 8}},
    {"stock_any_case", {}, {}, {}, {}, {}, {}, {}, {}, {}, 1, {2, 3, 4, 5, 7}},
    {"mounted_any_case", {}, {}, {}, {}, {}, {}, {}, {}, {}, 2, {1, 6}},
    {"type_and_stock", {}, {}, {}, u"INV"_s, {}, {}, {}, {}, {}, 1, {2, 3}},
};

} // namespace

// Each case is typed into the window's boxes and searched with "Ricerca".
TEST_P(StockFilterTest, SearchListsTheMatchingSets)
{
    const FilterCase &c = GetParam();
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    w.findChild<QLineEdit *>(u"teCodiceCliente"_s)->setText(c.customerCode);
    w.findChild<QLineEdit *>(u"teRagioneSociale"_s)->setText(c.companyName);
    w.findChild<QLineEdit *>(u"teTarga"_s)->setText(c.plate);
    w.findChild<QLineEdit *>(u"teUbiDa"_s)->setText(c.locationFrom);
    w.findChild<QLineEdit *>(u"teUbiA"_s)->setText(c.locationTo);
    const std::pair<const char *, QString> lookups[] = {{"cbTipoGomme", c.tyreType},
                                                        {"cbLarghezza", c.width},
                                                        {"cbAltezza", c.aspectRatio},
                                                        {"cbRaggio", c.rim}};
    // Only codes given are set. A false setKey fails the case and names the box.
    for (const auto &[name, code] : lookups) {
        if (!code.isEmpty()) {
            ASSERT_TRUE(w.findChild<LookupComboBox *>(QString::fromLatin1(name))->setKey(code)) << name;
        }
    }
    // The button ids 0, 1 and 2 are the state values of FilterCase.
    ui->cbStockMontateButtons->button(c.state)->click();

    ui->btnCerca->click();

    // On failure, the SQL that ran is printed.
    EXPECT_EQ(listedIds(*ui->qryStock), c.expected) << ui->qryStock->sql().toStdString();
    // Typed text never becomes SQL.
    for (const QString &typed : {c.customerCode, c.companyName, c.plate, c.locationFrom, c.locationTo}) {
        // Shorter texts are skipped because they can occur in the SQL by chance; "1", for one, is
        // in "(1=1)".
        if (typed.size() >= 3) {
            EXPECT_FALSE(ui->qryStock->sql().contains(typed, Qt::CaseInsensitive)) << typed.toStdString();
        }
    }
    // Eight rows left show that no typed fragment changed the table.
    EXPECT_EQ(testDb.value(u"select count(*) from GOMME"_s).toInt(), 8);
}

// Each case's name becomes the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StockFilterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// The database upper-cases the typed text with the same UPPER() as the
// column: "ß" has no capital of its own there, and Qt's "SS" found nothing.
TEST_F(StockTest, TypedTextIsUpperCasedByTheDatabaseLikeTheColumn)
{
    insertFixture();
    testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00005', 'Weiß Reifen')"_s);
    testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('WEIß1', '00005')"_s);
    testDb.exec(u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, FLG_STOCK, FLG_MONTATE, UBICAZIONE) "
                u"values (9, 'WEIß1', 'EST', 'S', 'N', 'straße 1')"_s);
    TfrmRicercaStock &w = openWindow();
    const struct
    {
        const char *box;
        QString typed;
    } cases[] = {
        {"teRagioneSociale", u"Weiß"_s},
        {"teRagioneSociale", u"WEIß R"_s},
        {"teTarga", u"weiß"_s},
        {"teUbiDa", u"STRAßE 1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from empty filters, so earlier text does not narrow the next search.
        ui->btnReset->click();
        w.findChild<QLineEdit *>(QString::fromLatin1(c.box))->setText(c.typed);
        // From alone is a strict lower bound and would exclude "STRASSE 1" itself. With both
        // bounds set, the range is inclusive.
        if (QString::fromLatin1(c.box) == u"teUbiDa"_s)
            w.findChild<QLineEdit *>(u"teUbiA"_s)->setText(c.typed);
        ui->btnCerca->click();
        EXPECT_EQ(listedIds(*ui->qryStock), std::vector<int>{9});
    }
}

// A text longer than a parameter can carry is refused in Italian before the
// list is touched; one character less is searched (and finds nothing).
TEST_F(StockTest, FilterTextTooLongIsRefusedInItalian)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    for (const char *box : {"teCodiceCliente", "teRagioneSociale", "teTarga", "teUbiDa", "teUbiA"}) {
        SCOPED_TRACE(box);
        rovenzia::Dialogs::reset();
        ui->btnReset->click();
        ui->btnCerca->click(); // every set
        QLineEdit *edit = w.findChild<QLineEdit *>(QString::fromLatin1(box));
        // 8191 characters is one more than the 8190 the message allows.
        edit->setText(QString(8191, u'W'));
        rovenzia::runGuarded([&] { ui->btnCerca->click(); });
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].text,
                  u"Il testo di ricerca è troppo lungo: sono ammessi al massimo 8190 caratteri per campo."_s);
        // The refusal leaves the earlier full list in place.
        EXPECT_TRUE(ui->qryStock->isActive());
        EXPECT_EQ(listedIds(*ui->qryStock).size(), 8u);

        edit->setText(QString(8190, u'W'));
        rovenzia::runGuarded([&] { ui->btnCerca->click(); });
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
        EXPECT_TRUE(ui->qryStock->isActive());
        const bool upperBoundOnly = QString::fromLatin1(box) == u"teUbiA"_s;
        // To alone is a strict upper bound. All six sets with a location (2 to 7) sort below 8190
        // W's. The other boxes match nothing.
        EXPECT_EQ(listedIds(*ui->qryStock).size(), upperBoundOnly ? 6u : 0u);
    }
}

TEST_F(StockTest, OpensOnEverySetUnorderedAndSearchOrdersByCompanyName)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    // Warning mode reports breaches of the model rules as warnings instead of stopping the test.
    QAbstractItemModelTester tester(ui->AdvgridStock->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(w.windowTitle(), u"Rovenzia - Gestione Stock"_s);
    EXPECT_FALSE(ui->qryStock->sql().contains(u"order by"_s, Qt::CaseInsensitive));
    EXPECT_EQ(listedIds(*ui->qryStock).size(), 8u);
    EXPECT_EQ(ui->AdvgridStock->model()->columnCount(), 16);

    ui->btnCerca->click();
    const QString sql = ui->qryStock->sql();
    EXPECT_TRUE(sql.endsWith(u" where (1=1)\n order by C.RAGIONE_SOCIALE\n"_s)) << sql.toStdString();
    ui->qryStock->fetchAll();
    QStringList names;
    for (int row = 0; row < ui->qryStock->recordCount(); ++row)
        if (const QVariant v = ui->qryStock->valueAt(row, u"CLIENTE"_s); !v.isNull())
            names << v.toString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Sets 4 (no plate) and 5 (plate without vehicle) have no customer, so six of eight rows carry
    // a name.
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(names, sorted);
}

TEST_F(StockTest, EverySearchShowsAFullScreenAtOnce)
{
    insertManySets(60);
    testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00001', 'ROSSI')"_s);
    // Every plate gets a vehicle, since a plate filter never lists a set whose plate has no
    // vehicle.
    testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE) select TARGA, '00001' from GOMME"_s);
    TfrmRicercaStock &w = openWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // fits is the number of rows of the default height that the grid's viewport can show at once.
    const int fits = ui->AdvgridStock->viewport()->height() / ui->AdvgridStock->verticalHeader()->defaultSectionSize();
    ASSERT_GE(fits, 5);
    struct Search
    {
        QString plate;
        int matching;
    };
    // Worked: plates run from P00001 to P00060. "P000" matches P00001..P00009 (9), "P0001" matches
    // P00010..P00019 (10), and "P00" or no text matches all 60.
    for (const Search &search :
         {Search{u"P000"_s, 9}, Search{u"P00"_s, 60}, Search{u"P0001"_s, 10}, Search{QString(), 60}}) {
        SCOPED_TRACE(search.plate.toStdString());
        ui->btnReset->click();
        ui->teTarga->setText(search.plate);
        ui->btnCerca->click();
        QCoreApplication::processEvents();
        // The grid must hold at least a screenful, or every match when there are fewer, without
        // scrolling.
        EXPECT_GE(ui->AdvgridStock->model()->rowCount(), std::min(search.matching, fits));
    }
}

TEST_F(StockTest, LocationFilterTakesTwoLinesOnTheSetsTwoLocations)
{
    stock::StockFilter f;
    f.locationFrom = u"B1"_s;
    f.locationTo = u"B9"_s;
    stock::StockSql both{stock::stockBaseSql(), {}};
    // The SQL is built directly, without a window. Each bound is cast to varchar(8191) and
    // upper-cased by the database.
    stock::appendStockFilters(both, f, stock::LocationBounds::Strict);
    EXPECT_TRUE(both.sql.endsWith(u" where (1=1)\n"
                                  "   and ((UPPER(G.UBICAZIONE) between UPPER(cast(:UBI_DA as varchar(8191))) and "
                                  "UPPER(cast(:UBI_A as varchar(8191)))) or \n"
                                  "        (UPPER(G.UBICAZIONE_2) between UPPER(cast(:UBI_DA as varchar(8191))) and "
                                  "UPPER(cast(:UBI_A as varchar(8191)))))\n"_s))
        << both.sql.toStdString();
    f.locationTo.clear();
    stock::StockSql strict{QString(), {}}, inclusive{QString(), {}};
    stock::appendStockFilters(strict, f, stock::LocationBounds::Strict);
    // With only a lower bound, Strict gives ">" and Inclusive gives ">=".
    stock::appendStockFilters(inclusive, f, stock::LocationBounds::Inclusive);
    EXPECT_TRUE(strict.sql.contains(u"(UPPER(G.UBICAZIONE_2) > UPPER(cast(:UBI_DA as varchar(8191)))))"_s))
        << strict.sql.toStdString();
    EXPECT_TRUE(inclusive.sql.contains(u"(UPPER(G.UBICAZIONE_2) >= UPPER(cast(:UBI_DA as varchar(8191)))))"_s))
        << inclusive.sql.toStdString();
    // The typed text travels as the UBI_DA parameter, not in the SQL.
    EXPECT_EQ(strict.params.value(u"UBI_DA"_s).toString(), u"B1"_s);
}

TEST_F(StockTest, UsedAndNewColumnAndCustomerName)
{
    insertFixture();
    openWindow();
    db::DataSet &q = *ui->qryStock;
    q.fetchAll();
    auto valueOf = [&q](int id, const QString &field) {
        EXPECT_TRUE(q.locate(u"ID_TRENO_GOMMA"_s, id));
        return q.fieldByName(field).value();
    };
    // Set 6 is the only set with a DATA_USATO.
    EXPECT_EQ(valueOf(6, u"NUOVO_USATO"_s).toString(), u"U"_s);
    EXPECT_EQ(valueOf(4, u"NUOVO_USATO"_s).toString(), u"N"_s);
    EXPECT_EQ(valueOf(1, u"NUOVO_USATO"_s).toString().trimmed(), QString());
    EXPECT_EQ(valueOf(5, u"NUOVO_USATO"_s).toString().trimmed(), QString()); // plate without vehicle
    // CLIENTE joins the company name and NOME with a space.
    EXPECT_EQ(valueOf(1, u"CLIENTE"_s).toString(), u"ROSSI MARIO SRL Mario"_s);
    EXPECT_EQ(valueOf(6, u"CLIENTE"_s).toString(), u"L'OFFICINA"_s);
    // Set 4 has no plate and set 5's plate has no vehicle, so neither has a customer.
    EXPECT_TRUE(valueOf(4, u"CLIENTE"_s).isNull());
    EXPECT_TRUE(valueOf(5, u"CLIENTE"_s).isNull());
    EXPECT_EQ(valueOf(2, u"MARCA"_s).toString(), u"Pirelli"_s);
    EXPECT_EQ(valueOf(1, u"CATEGORIA"_s).toString(), u"Autovettura"_s);
}

TEST_F(StockTest, ResetEmptiesTheFiltersWithoutSearching)
{
    insertFixture();
    TfrmRicercaStock &w = openWindow();
    ui->teTarga->setText(u"AB"_s);
    ASSERT_TRUE(ui->cbTipoGomme->setKey(u"INV"_s));
    ASSERT_TRUE(ui->cbLarghezza->setKey(u"L195"_s));
    // The fixture codes differ from their values, so the shown "195" and the filter's "L195" can
    // be told apart.
    EXPECT_EQ(ui->cbLarghezza->currentText(), u"195"_s); // shows the value, keeps the code
    EXPECT_EQ(w.currentFilter().widthCode, u"L195"_s);
    ui->cbStockMontateButtons->button(2)->click();
    ui->btnCerca->click();
    // Mounted, INV, L195 and plate "AB" together match no fixture set.
    ASSERT_EQ(listedIds(*ui->qryStock), std::vector<int>{});
    const QString searched = ui->qryStock->sql();

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc);

    EXPECT_TRUE(ui->teTarga->text().isEmpty());
    EXPECT_EQ(ui->cbTipoGomme->currentIndex(), -1);
    EXPECT_EQ(ui->cbLarghezza->currentText(), QString());
    EXPECT_TRUE(w.currentFilter().widthCode.isEmpty());
    EXPECT_EQ(ui->cbStockMontateButtons->checkedId(), 0);
    EXPECT_EQ(ui->qryStock->sql(), searched); // not searched again
    ui->btnCerca->click();
    EXPECT_EQ(listedIds(*ui->qryStock).size(), 8u);
}
