/*
 * Drives the customer search window through its widgets against a seeded database, then checks its
 * result set, order, dialogs and selection mode. Each test builds the window on the fixture's
 * context and finds its parts by object name. It then types or clicks and reads the qryClienti
 * data set, the grid model or the scripted dialog log. SearchTest seeds nine customers, three
 * vehicles and two sets so that each filter has one expected answer, while DeleteTest seeds two
 * customers whose vehicles, sets and movements are counted before and after a delete. Tests that
 * open a modal window queue their action with whenShown before the click that starts the modal
 * loop.
 */
#include "customers/AnagraficaDettU.h"
#include "customers/AnagraficaRicU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/Statement.h"
#include "database/widgets/DataSetGrid.h"
#include "tests/customers/CustomersFixture.h"
#include "tests/support/WindowParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::part;

namespace {

// Returns the CODICE_CLIENTE of every row in data set order; fetchAll comes first because a search
// loads only a first screen of rows, so recordCount alone could miss later customers.
QStringList codes(db::DataSet &ds)
{
    ds.fetchAll();
    QStringList list;
    for (int r = 0; r < ds.recordCount(); ++r)
        list.append(ds.valueAt(r, u"CODICE_CLIENTE"_s).toString());
    return list;
}

class SearchTest : public CustomersTest
{
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // The rows cover the filter edge cases: an apostrophe, accented capitals, a literal
        // percent, an underscore and quote-laden text in names, one six-digit code, and customers
        // without address or town, which addCustomer stores as null.
        addCustomer(u"00001"_s, u"ROSSI MARIO"_s, u"VIA ROMA 1"_s, u"MILANO"_s);
        addCustomer(u"00002"_s, u"D'ANGELO LUCA"_s, u"PIAZZA DUOMO 3"_s, u"L'AQUILA"_s);
        addCustomer(u"00003"_s, u"ÀÈÌ SERVIZI"_s, u"VIA VERDI 7"_s, u"TORINO"_s);
        addCustomer(u"00004"_s, u"100% GOMME"_s, QString(), u"MILANO"_s);
        addCustomer(u"00005"_s, u"1000 RUOTE"_s);
        addCustomer(u"00006"_s, u"A_B SNC"_s);
        addCustomer(u"00007"_s, u"AXB SNC"_s);
        addCustomer(u"00008"_s, u"X' OR '1'='1"_s);
        addCustomer(u"123456"_s, u"BIANCHI"_s);
        // Only the first three customers have vehicles; 00002's plate ZZ999ZZ is the one the
        // combined name-and-plate case relies on.
        addVehicle(u"AB123CD"_s, u"00001"_s);
        addVehicle(u"ZZ999ZZ"_s, u"00002"_s);
        addVehicle(u"EF456GH"_s, u"00003"_s);
        // 00001: an INV set stored only; 00002: an EST set mounted; 00003: none.
        addSet(u"AB123CD"_s, u"INV"_s, false);
        addSet(u"ZZ999ZZ"_s, u"EST"_s, true);
    }
};

// One search: the six filter values typed before searching and the codes expected back, in list
// order; an empty type leaves the type combo on its first entry.
struct FilterCase
{
    const char *label;
    QString code, name, address, town, plate, type;
    QStringList expected;
};

TEST_F(SearchTest, FiltersSelectTheMatchingCustomers)
{
    // Worked cases: the code "1" is padded to "00001" and matches, "123456" is kept, but "000001"
    // is not cut back to five and finds nothing; "100%E" matches both "100% GOMME" and "1000
    // RUOTE" because the percent stands for any run of characters, and "a_b" also matches "AXB
    // SNC" since the underscore stands for one character; "rossi" with EST finds nothing because
    // 00001 has only an INV set.
    const QList<FilterCase> cases{
        {"no filter",
         {},
         {},
         {},
         {},
         {},
         {},
         {u"00001"_s, u"00002"_s, u"00003"_s, u"00004"_s, u"00005"_s, u"00006"_s, u"00007"_s, u"00008"_s, u"123456"_s}},
        {"code padded to five", u"1"_s, {}, {}, {}, {}, {}, {u"00001"_s}},
        {"six digits unchanged", u"123456"_s, {}, {}, {}, {}, {}, {u"123456"_s}},
        {"code not padded past five", u"000001"_s, {}, {}, {}, {}, {}, {}},
        {"name containment, lower case", {}, u"ssi ma"_s, {}, {}, {}, {}, {u"00001"_s}},
        {"accented lower case", {}, u"àèì"_s, {}, {}, {}, {}, {u"00003"_s}},
        {"apostrophe", {}, u"d'angelo"_s, {}, {}, {}, {}, {u"00002"_s}},
        {"percent is a wildcard", {}, u"100%E"_s, {}, {}, {}, {}, {u"00004"_s, u"00005"_s}},
        {"underscore is a wildcard", {}, u"a_b"_s, {}, {}, {}, {}, {u"00006"_s, u"00007"_s}},
        {"SQL text is plain data", {}, u"' OR '1'='1"_s, {}, {}, {}, {}, {u"00008"_s}},
        {"SQL comment is plain data", {}, u"x' --"_s, {}, {}, {}, {}, {}},
        {"address", {}, {}, u"roma"_s, {}, {}, {}, {u"00001"_s}},
        {"town with apostrophe", {}, {}, {}, u"l'aq"_s, {}, {}, {u"00002"_s}},
        {"plate containment", {}, {}, {}, {}, u"b12"_s, {}, {u"00001"_s}},
        {"stored INV set counts", {}, {}, {}, {}, {}, u"INV"_s, {u"00001"_s}},
        {"mounted EST set", {}, {}, {}, {}, {}, u"EST"_s, {u"00002"_s}},
        {"combined name and plate", {}, u"o"_s, {}, {}, u"ZZ"_s, {}, {u"00002"_s}},
        {"combined town and name", {}, u"gomme"_s, {}, u"milano"_s, {}, {}, {u"00004"_s}},
        {"combined without match", {}, u"rossi"_s, {}, {}, {}, u"EST"_s, {}},
    };
    TfrmAnagraficaRic window(context());
    // Each case starts from a reset so values left by the previous case cannot narrow this one,
    // and SCOPED_TRACE labels any failure with the case.
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::part<QPushButton>(window, u"btnReset"_s)->click();
        testsupport::part<QLineEdit>(window, u"teCodiceCliente"_s)->setText(c.code);
        testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->setText(c.name);
        testsupport::part<QLineEdit>(window, u"teIndirizzo"_s)->setText(c.address);
        testsupport::part<QLineEdit>(window, u"teLocalita"_s)->setText(c.town);
        testsupport::part<QLineEdit>(window, u"teTarga"_s)->setText(c.plate);
        // Index 0 when no type is wanted, otherwise the entry whose item data equals the type
        // code; findData gives -1 when no entry has it, which would leave the combo with no
        // selection.
        testsupport::part<QComboBox>(window, u"cbTipoGomme"_s)
            ->setCurrentIndex(
                c.type.isEmpty() ? 0 : testsupport::part<QComboBox>(window, u"cbTipoGomme"_s)->findData(c.type));
        testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
        // Results are compared as ordered lists, so the default order by code is part of every
        // expectation.
        EXPECT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)), c.expected);
        // No message box may appear for any input, the quote and comment texts included; on
        // failure the shown texts are printed.
        EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty()) << shownTexts().join(u'\n').toStdString();
    }
    // The typed values never reach the SQL text.
    EXPECT_FALSE(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->sql().contains(u"1'='1"_s));
}

// The rows the visible grid shows without any scrolling.
int rowsOnScreen(db::DataSetGrid *grid)
{
    // Processing pending events lets the grid take in rows that the data set fetches from the
    // event loop before the model is counted.
    QCoreApplication::processEvents();
    return grid->model()->rowCount();
}

// 32 customers coded "10000" to "10031" (i=7 gives "10007") and named "CLIENTE BRO n" join the
// nine seeded ones for 41; each search must show at least min(matching, fits) rows at once and
// load no more than max(matching, fits)+200 records.
TEST_F(SearchTest, EverySearchShowsAFullScreenAtOnce)
{
    for (int i = 0; i < 32; ++i)
        addCustomer(u"1%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"CLIENTE BRO %1"_s.arg(i));
    TfrmAnagraficaRic window(context());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // fits is the viewport height over the default row height, e.g. a 300-pixel viewport with
    // 30-pixel rows gives 10; the window is exposed first so the viewport has its real height.
    const int
        fits = testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->viewport()->height()
               / testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->verticalHeader()->defaultSectionSize();
    // At least five rows must fit, or the lower bound on visible rows would say little.
    ASSERT_GE(fits, 5);
    struct Search
    {
        QString name;
        int matching;
    };
    // "b" and "ro" twice in a row, then everything (41 customers).
    for (const Search &search : {Search{u"b"_s, 35}, Search{u"ro"_s, 33}, Search{u"ssi"_s, 1}, Search{QString(), 41}}) {
        SCOPED_TRACE(search.name.toStdString());
        testsupport::part<QPushButton>(window, u"btnReset"_s)->click();
        testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->setText(search.name);
        testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
        EXPECT_GE(rowsOnScreen(testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)),
                  std::min(search.matching, fits));
        // recordCount counts the records loaded so far, which must stay within max(matching,
        // fits)+200.
        EXPECT_LE(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->recordCount(),
                  std::max(search.matching, fits) + 200)
            << "a first screen, not the whole result";
    }
}

// Esc triggers reset, which must empty the name box and the type combo yet leave the last result
// (00001) in place, since a reset does not search again.
TEST_F(SearchTest, ResetEmptiesTheFiltersWithoutSearching)
{
    TfrmAnagraficaRic window(context());
    testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->setText(u"rossi"_s);
    testsupport::part<QComboBox>(window, u"cbTipoGomme"_s)
        ->setCurrentIndex(testsupport::part<QComboBox>(window, u"cbTipoGomme"_s)->findData(u"INV"_s));
    testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
    ASSERT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)), QStringList{u"00001"_s});
    QTest::keyClick(&window, Qt::Key_Escape); // Esc presses "Reset"
    EXPECT_TRUE(testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->text().isEmpty());
    EXPECT_TRUE(testsupport::part<QComboBox>(window, u"cbTipoGomme"_s)->currentText().isEmpty());
    EXPECT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)), QStringList{u"00001"_s});
}

// keyClicks sends each character as a key event, so the box's input rules apply: letters, the
// quote and the percent are dropped, and "4a2'%" leaves "42".
TEST_F(SearchTest, CodeFilterTakesOnlyDigits)
{
    TfrmAnagraficaRic window(context());
    QTest::keyClicks(testsupport::part<QLineEdit>(window, u"teCodiceCliente"_s), u"4a2'%"_s);
    EXPECT_EQ(testsupport::part<QLineEdit>(window, u"teCodiceCliente"_s)->text(), u"42"_s);
}

TEST_F(SearchTest, HeaderClicksOrderTheListAndToggleTheDirection)
{
    // Phones become "0" plus the code, e.g. "000001", and 00005 gets "99"; ascending phone order
    // then puts 00001 first and descending puts 00005 first, which tells the two directions apart.
    exec(u"update CLIENTI set TELEFONO = '0' || CODICE_CLIENTE"_s);
    exec(u"update CLIENTI set TELEFONO = '99' where CODICE_CLIENTE = '00005'"_s);
    TfrmAnagraficaRic window(context());
    window.show();
    QHeaderView *header = testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->horizontalHeader();
    // Clicks the middle of a header section, in header viewport coordinates, 5 pixels from the
    // top.
    auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
    };
    // Before any click the list is ordered by code.
    EXPECT_EQ(window.orderBy(), u"ORDER BY CODICE_CLIENTE"_s);
    EXPECT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)).first(), u"00001"_s);

    click(7); // "Telefono"
    EXPECT_EQ(window.orderBy(), u"ORDER BY TELEFONO"_s);
    EXPECT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)).first(), u"00001"_s);
    // A second click on the same column reverses the direction, and the header's sort mark follows
    // it.
    click(7);
    EXPECT_EQ(window.orderBy(), u"ORDER BY TELEFONO DESC"_s);
    EXPECT_EQ(codes(*testsupport::part<db::DataSet>(window, u"qryClienti"_s)).first(), u"00005"_s);
    EXPECT_EQ(header->sortIndicatorSection(), 7);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A different column starts ascending again, with no DESC.
    click(5); // "Comune"
    EXPECT_EQ(window.orderBy(), u"ORDER BY LOCALITA"_s);

    // The sort mark starts on the company name, ascending: its first click descends.
    TfrmAnagraficaRic fresh(context());
    fresh.show();
    QHeaderView *h2 = testsupport::part<db::DataSetGrid>(fresh, u"gridClienti"_s)->horizontalHeader();
    QTest::mouseClick(h2->viewport(), Qt::LeftButton, {}, QPoint(h2->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(fresh.orderBy(), u"ORDER BY RAGIONE_SOCIALE DESC"_s);
    EXPECT_EQ(codes(*testsupport::part<db::DataSet>(fresh, u"qryClienti"_s)).first(),
              u"00003"_s); // "ÀÈÌ" sorts after the plain letters
    // "Veicoli" has no field to order by: the order stays.
    QTest::mouseClick(h2->viewport(), Qt::LeftButton, {},
                      QPoint(h2->sectionViewportPosition(TfrmAnagraficaRic::ColVehicles) + 5, 5));
    EXPECT_EQ(fresh.orderBy(), u"ORDER BY RAGIONE_SOCIALE DESC"_s);
}

// ---- deleting

class DeleteTest : public CustomersTest
{
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        addCustomer(u"00001"_s, u"ROSSI"_s);
        addCustomer(u"00002"_s, u"VERDI"_s);
        addVehicle(u"AA111AA"_s, u"00001"_s);
        addVehicle(u"BB222BB"_s, u"00001"_s);
        addVehicle(u"CC333CC"_s, u"00002"_s);
        // 00001 owns two vehicles with one set and one movement each, 00002 one vehicle with a set
        // and a movement, and one more set has no plate, giving totals {2, 3, 4, 3}.
        const int a = addSet(u"AA111AA"_s, u"EST"_s, true);
        const int b = addSet(u"BB222BB"_s, u"INV"_s, false);
        const int c = addSet(u"CC333CC"_s, u"EST"_s, true);
        addSet(QVariant(), u"INV"_s, false); // free stock
        addMovement(a, u"AA111AA"_s, u"2024-4-1"_s);
        addMovement(b, u"BB222BB"_s, u"2023-11-1"_s, u"2024-4-1"_s);
        addMovement(c, u"CC333CC"_s, u"2024-4-2"_s);
    }
    // Table sizes in the order customers, vehicles, sets, movements; the defaulted == lets whole
    // snapshots be compared.
    struct Counts
    {
        int customers, vehicles, sets, movements;
        bool operator==(const Counts &) const = default;
    };
    Counts counts()
    {
        return {count(u"select count(*) from CLIENTI"_s), count(u"select count(*) from VEICOLI"_s),
                count(u"select count(*) from GOMME"_s), count(u"select count(*) from CAMBIO_GOMME"_s)};
    }
};

// Answering No leaves every count; answering Yes removes 00001's two vehicles, their two sets and
// their two movements, so {2, 3, 4, 3} becomes {1, 1, 2, 1} while 00002's rows and the plateless
// set remain.
TEST_F(DeleteTest, RemovesTheCustomerWithVehiclesSetsAndMovementsOnly)
{
    TfrmAnagraficaRic window(context());
    ASSERT_EQ(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fieldByName(u"CODICE_CLIENTE"_s).asString(),
              u"00001"_s);
    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    testsupport::part<QPushButton>(window, u"btnElimina"_s)->click();
    EXPECT_EQ(counts(), (Counts{2, 3, 4, 3}));

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(window, u"btnElimina"_s)->click();
    // Both questions, the one answered No and the one answered Yes, are logged, so the second is
    // the last of two messages.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 2);
    const auto &question = rovenzia::Dialogs::shownMessages().last();
    EXPECT_EQ(question.caption, u"Rovenzia"_s);
    EXPECT_EQ(question.text, u"Si vuole eliminare il cliente selezionato, tutti i veicoli e \n"
                             u"le gomme a lui collegate (inclusi eventuali movimenti)?"_s);
    EXPECT_EQ(counts(), (Counts{1, 1, 2, 1}));
    EXPECT_EQ(count(u"select count(*) from VEICOLI where CODICE_CLIENTE = '00002'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from GOMME where TARGA is null"_s), 1);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where TARGA = 'CC333CC'"_s), 1);
    // The list stands on the row that followed, and another connection sees the deletion.
    EXPECT_EQ(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fieldByName(u"CODICE_CLIENTE"_s).asString(),
              u"00002"_s);
    // A separate connection counts 2 sets only if the deletion was committed.
    auto other = testDb.secondConnection();
    EXPECT_EQ(other->selectValue(u"select count(*) from GOMME"_s).toInt(), 2);
}

// An uncommitted update from another connection on set BB222BB makes the delete fail part way; the
// test expects an error box and every count unchanged, including the movement of AA111AA, so the
// steps succeed or fail as one unit.
TEST_F(DeleteTest, AFailurePartWayLeavesEverythingAsItWas)
{
    TfrmAnagraficaRic window(context());
    const Counts before = counts();
    // Another workstation holds a lock on one of the customer's sets.
    auto other = testDb.secondConnection();
    auto lock = std::make_unique<db::UnitOfWork>(*other);
    other->execute(u"update GOMME set UBICAZIONE = 'B2' where TARGA = 'BB222BB'"_s); // not committed

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(window, u"btnElimina"_s)->click();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 2);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages().last().kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where TARGA = 'AA111AA'"_s), 1);

    // Once the lock is gone the same delete goes through whole.
    lock.reset(); // rolled back
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(window, u"btnElimina"_s)->click();
    // Same totals as the successful delete in the test above.
    EXPECT_EQ(counts(), (Counts{1, 1, 2, 1}));
}

// With no current row the delete button asks nothing and deletes nothing.
TEST_F(DeleteTest, NothingIsAskedOnAnEmptyList)
{
    TfrmAnagraficaRic window(context());
    testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->setText(u"nessuno"_s);
    testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
    testsupport::part<QPushButton>(window, u"btnElimina"_s)->click();
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
}

// ---- new customer and selection mode

TEST_F(SearchTest, AfterANewCustomerTheListStandsOnTheCodeItWasSavedWith)
{
    TfrmAnagraficaRic window(context());
    window.show();
    // The action is queued before the click because the click runs the detail window's modal loop
    // and returns only after btnOk closes it.
    whenShown<TfrmAnagraficaDett>([](TfrmAnagraficaDett &detail) {
        // The user types a code of his own instead of the proposed one.
        part<QLineEdit>(detail, u"teCodiceCliente"_s)->clear();
        QTest::keyClicks(part<QLineEdit>(detail, u"teCodiceCliente"_s), u"00077"_s);
        QTest::keyClicks(part<QLineEdit>(detail, u"teRagSociale"_s), u"nuovo cliente"_s);
        part<QPushButton>(detail, u"btnOk"_s)->click();
    });
    testsupport::part<QPushButton>(window, u"btnNuovoCli"_s)->click();
    EXPECT_EQ(count(u"select count(*) from CLIENTI where CODICE_CLIENTE = '00077'"_s), 1);
    // After the save the list's current row is the new code, and its name is read back as "NUOVO
    // CLIENTE" although it was typed in lower case.
    EXPECT_EQ(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fieldByName(u"CODICE_CLIENTE"_s).asString(),
              u"00077"_s);
    EXPECT_EQ(testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fieldByName(u"RAGIONE_SOCIALE"_s).asString(),
              u"NUOVO CLIENTE"_s);
}

// A filter, the object name of the button that ends the window, and the result, code and name
// SelezionaCliente must give back.
struct SelectionCase
{
    const char *label;
    QString filter;
    const char *button;
    bool chosen;
    QString code, name;
};

TEST_F(SearchTest, SelectionModeGivesTheChosenCustomer)
{
    const QList<SelectionCase> cases{
        {"seleziona", u"angelo"_s, "bbSeleziona", true, u"00002"_s, u"D'ANGELO LUCA"_s},
        {"chiudi", u"angelo"_s, "cxButton1", false, {}, {}},
        {"empty list", u"nessuno"_s, "bbSeleziona", true, {}, {}},
    };
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.label);
        // The case is captured by value because the lambda runs later, inside SelezionaCliente's
        // modal loop.
        whenShown<TfrmAnagraficaRic>([c](TfrmAnagraficaRic &w) {
            EXPECT_TRUE(testsupport::part<QPushButton>(w, u"bbSeleziona"_s)->isVisible());
            testsupport::part<QLineEdit>(w, u"teRagioneSociale"_s)->setText(c.filter);
            testsupport::part<QPushButton>(w, u"btnCerca"_s)->click();
            w.findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        // Starting from "x" shows that code and name are overwritten even when nothing is chosen:
        // closing gives false with both empty, and choosing on an empty list gives true with both
        // empty.
        QString code = u"x"_s, name = u"x"_s;
        EXPECT_EQ(SelezionaCliente(context(), code, name), c.chosen);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(SearchTest, DoubleClickChoosesInSelectionMode)
{
    whenShown<TfrmAnagraficaRic>([](TfrmAnagraficaRic &w) {
        // Row 2 counts from zero, so with the list in code order it is 00003; the double click
        // must end the modal loop with that customer, and reject runs only if the window stayed
        // open, so the test cannot hang.
        testsupport::part<db::DataSet>(w, u"qryClienti"_s)->setRecNo(2);
        emit testsupport::part<db::DataSetGrid>(w, u"gridClienti"_s)
            ->doubleClicked(testsupport::part<db::DataSetGrid>(w, u"gridClienti"_s)->model()->index(2, 1));
        if (w.isVisible())
            w.reject();
    });
    QString code, name;
    EXPECT_TRUE(SelezionaCliente(context(), code, name));
    EXPECT_EQ(code, u"00003"_s);
    EXPECT_EQ(name, u"ÀÈÌ SERVIZI"_s);
}

TEST_F(SearchTest, VeicoliCellOpensTheVehiclesAndADoubleClickTheDetail)
{
    TfrmAnagraficaRic window(context());
    window.show();
    // All rows are fetched so that model rows 1 and 2 exist.
    testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fetchAll();
    QAbstractItemModel *model = testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->model();

    QString shownCustomer;
    whenShown<TfrmVeicoliCliente>([&shownCustomer](TfrmVeicoliCliente &vehicles) {
        shownCustomer = part<QLineEdit>(vehicles, u"teCodiceCliente"_s)->text();
        part<QPushButton>(vehicles, u"btnChiudi"_s)->click();
    });
    // A single click in the ColVehicles cell of row 1 (00002) must open the vehicles window for
    // that customer; the queued action reads its code and closes it.
    const QRect cell = testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)
                           ->visualRect(model->index(1, TfrmAnagraficaRic::ColVehicles));
    QTest::mouseClick(testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->viewport(), Qt::LeftButton, {},
                      cell.center());
    EXPECT_EQ(shownCustomer, u"00002"_s);

    QString edited;
    whenShown<TfrmAnagraficaDett>([&edited](TfrmAnagraficaDett &detail) {
        edited = part<QLineEdit>(detail, u"teRagSociale"_s)->text();
        part<QPushButton>(detail, u"btnCancel"_s)->click();
    });
    // A double click on row 2 opens the detail window for 00003 instead; the queued action reads
    // the name and cancels.
    testsupport::part<db::DataSet>(window, u"qryClienti"_s)->setRecNo(2);
    emit testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s)->doubleClicked(model->index(2, 1));
    EXPECT_EQ(edited, u"ÀÈÌ SERVIZI"_s);
}

} // namespace
