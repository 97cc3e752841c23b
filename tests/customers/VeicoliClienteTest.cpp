/*
 * Tests the customer vehicle window TfrmVeicoliCliente against a seeded test database. The areas
 * covered are the mounted and stored tyre-set panels, tread-depth colouring, inserting, saving and
 * deleting vehicles, closing with pending edits, and printing. Each test builds a window on the
 * fixture's context, loads a customer with CaricaVeicoli, moves to a vehicle with choose, then
 * reads widgets found by object name through part. Message boxes are scripted: answers are queued
 * with queueAnswer, shown texts are read back, and reset clears them between phases. The set
 * editor is driven by a whenShown callback, registered before the click that opens it.
 */
#include "core/Settings.h"
#include "core/cvUtils.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Shell.h"
#include "tests/customers/CustomersFixture.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using testsupport::part;

namespace {

// Fixture shared by every test and by the print cases. It seeds the same customers, vehicles, tyre
// sets and movements before each test.
class VehiclesTest : public CustomersTest
{
protected:
    // Customer 00001 gets one vehicle per panel case: mounted set only, stored set only, and no
    // set. Customer 00002 gets a single vehicle and 00003 none. The base SetUp runs first because
    // the add helpers write to the database it prepares.
    void SetUp() override
    {
        CustomersTest::SetUp();
        addCustomer(u"00001"_s, u"ROSSI"_s);
        addCustomer(u"00002"_s, u"VERDI"_s);
        addCustomer(u"00003"_s, u"SENZA VEICOLI"_s);
        addVehicle(u"AA111AA"_s, u"00001"_s, u"FIAT"_s, u"PANDA"_s);     // mounted set only
        addVehicle(u"BB222BB"_s, u"00001"_s, u"ALFA"_s, u"GIULIA"_s);    // stored set only
        addVehicle(u"CC333CC"_s, u"00001"_s, u"LANCIA"_s, u"YPSILON"_s); // no set
        addVehicle(u"DD444DD"_s, u"00002"_s);
        // The set ids returned here are kept so tests can compare them with mountedSetId and
        // storedSetId, and can target the sets in SQL.
        mounted = addSet(u"AA111AA"_s, u"EST"_s, true, 2.5);
        stored = addSet(u"BB222BB"_s, u"INV"_s, false, 6.0);
        addMovement(mounted, u"AA111AA"_s, u"2024-04-02"_s);
        // The stored set has two movements, and the panel must show the later pair: 10/11/2023 to
        // 03/04/2024, not the 2022–2023 one.
        addMovement(stored, u"BB222BB"_s, u"2023-11-10"_s, u"2024-04-03"_s);
        addMovement(stored, u"BB222BB"_s, u"2022-11-10"_s, u"2023-04-03"_s);
    }
    // Low tread depth is marked by a red text colour in the field's palette, so this compares
    // exactly against Qt::red.
    static bool red(QLineEdit *edit) { return edit->palette().color(QPalette::Text) == QColor(Qt::red); }
    // locate moves the dataset cursor to the plate, which refreshes the panels. The ASSERT only
    // returns from this helper, so a missing plate still lets the calling test continue.
    static void choose(TfrmVeicoliCliente &w, const QString &plate)
    {
        ASSERT_TRUE(part<db::DataSet>(w, u"dtVeicoli"_s)->locate(u"TARGA"_s, plate));
    }
    // Zero until SetUp stores the ids from addSet.
    int mounted = 0, stored = 0;
};

TEST_F(VehiclesTest, PanelsForMountedOnlyStoredOnlyAndNone)
{
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    // Every row is fetched so that recordCount reports all three vehicles of customer 00001.
    part<db::DataSet>(w, u"dtVeicoli"_s)->fetchAll();
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->recordCount(), 3);
    EXPECT_TRUE(part<QPushButton>(w, u"btnElimina"_s)->isEnabled());

    // A mounted set only: its panel is filled and can be modified but not inserted, and the stored
    // side is the reverse. The certificate stays disabled, since here it is enabled only when a
    // stored set exists (BB222BB).
    choose(w, u"AA111AA"_s);
    EXPECT_EQ(w.mountedSetId(), mounted);
    EXPECT_EQ(w.storedSetId(), -1);
    EXPECT_EQ(part<QLineEdit>(w, u"teTipoMontate"_s)->text(), u"EST"_s);
    EXPECT_EQ(part<QLineEdit>(w, u"teDataMontaggioMontate"_s)->text(), u"02/04/2024"_s);
    EXPECT_TRUE(part<QLineEdit>(w, u"teDataSmontaggioMontate"_s)->text().isEmpty());
    EXPECT_TRUE(part<QLineEdit>(w, u"teTipoStock"_s)->text().isEmpty());
    EXPECT_TRUE(part<QPushButton>(w, u"btnModificaMontate"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnInsertMontate"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnInsertStock"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnModificaStock"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnStampaCertificato"_s)->isEnabled());

    // A stored set only: the mounted panel is empty and insertable, and the stored panel and
    // certificate are enabled.
    choose(w, u"BB222BB"_s);
    EXPECT_EQ(w.mountedSetId(), -1);
    EXPECT_EQ(w.storedSetId(), stored);
    EXPECT_TRUE(part<QLineEdit>(w, u"teTipoMontate"_s)->text().isEmpty());
    EXPECT_EQ(part<QLineEdit>(w, u"teTipoStock"_s)->text(), u"INV"_s);
    EXPECT_EQ(part<QLineEdit>(w, u"teDataMontaggioStock"_s)->text(), u"10/11/2023"_s); // the latest of each
    EXPECT_EQ(part<QLineEdit>(w, u"teDataSmontaggioStock"_s)->text(), u"03/04/2024"_s);
    EXPECT_TRUE(part<QPushButton>(w, u"btnInsertMontate"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnModificaMontate"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnModificaStock"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnStampaCertificato"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnInsertStock"_s)->isEnabled());

    // No set at all: both ids are -1, both panels are empty, and only the two insert buttons are
    // enabled.
    choose(w, u"CC333CC"_s);
    EXPECT_EQ(w.mountedSetId(), -1);
    EXPECT_EQ(w.storedSetId(), -1);
    EXPECT_TRUE(part<QLineEdit>(w, u"teTipoMontate"_s)->text().isEmpty());
    EXPECT_TRUE(part<QLineEdit>(w, u"teTipoStock"_s)->text().isEmpty());
    EXPECT_TRUE(part<QLineEdit>(w, u"teDataMontaggioStock"_s)->text().isEmpty());
    EXPECT_TRUE(part<QPushButton>(w, u"btnInsertMontate"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnInsertStock"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnModificaMontate"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnModificaStock"_s)->isEnabled());

    // Disposed movements do not count.
    exec(
        u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, SMALTITE) values (:I, 'AA111AA', '2025-1-1', 'S')"_s,
        {{u"I"_s, mounted}});
    // Choosing again reloads the panels. The later 2025 movement flagged SMALTITE 'S' must be
    // skipped, so the mount date stays 02/04/2024.
    choose(w, u"AA111AA"_s);
    EXPECT_EQ(part<QLineEdit>(w, u"teDataMontaggioMontate"_s)->text(), u"02/04/2024"_s);
}

// isTreadLow rounds half to even before comparing with 3. So 2.5 rounds to 2 (low), 3.5 to 4 (not
// low), 1.5 to 2 (low) and 2.4 to 2 (low). A null depth and 0 both count as low.
TEST_F(VehiclesTest, DepthsBelowThreeAfterRoundingHalvesToEvenAreRed)
{
    const QList<std::pair<QVariant, bool>> cases{
        {2.5, true},  {2.6, false}, {3.0, false},       {2.4, true},
        {3.5, false}, {1.5, true},  {QVariant(), true}, {0.0, true},
    };
    // The case value is printed on failure so the failing depth is named; a null QVariant prints
    // as empty.
    for (const auto &[value, low] : cases)
        EXPECT_EQ(TfrmVeicoliCliente::isTreadLow(value), low) << value.toString().toStdString();

    // Each mounted depth gets one boundary case: 2.5 red, 2.6 and 3 not red, and null red.
    exec(u"update GOMME set BATTI_SX_ANT = 2.5, BATTI_DX_ANT = 2.6, BATTI_SX_POST = 3, BATTI_DX_POST = null "
         u"where ID_TRENO_GOMMA = :I"_s,
         {{u"I"_s, mounted}});
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    choose(w, u"AA111AA"_s);
    // Depths are displayed with a comma as decimal separator.
    EXPECT_EQ(part<QLineEdit>(w, u"battAntSXMontate"_s)->text(), u"2,5"_s);
    EXPECT_TRUE(red(part<QLineEdit>(w, u"battAntSXMontate"_s)));
    EXPECT_FALSE(red(part<QLineEdit>(w, u"battAntDXMontate"_s)));
    EXPECT_FALSE(red(part<QLineEdit>(w, u"battPostSXMontate"_s)));
    EXPECT_TRUE(red(part<QLineEdit>(w, u"battPostDXMontate"_s)));

    // The stored set keeps its seeded values, and none of its four fields may be red.
    choose(w, u"BB222BB"_s);
    for (QLineEdit *e : {part<QLineEdit>(w, u"battAntSXStock"_s), part<QLineEdit>(w, u"battAntDXStock"_s),
                         part<QLineEdit>(w, u"battPostSXStock"_s), part<QLineEdit>(w, u"battPostDXStock"_s)})
        EXPECT_FALSE(red(e)) << e->objectName().toStdString();
}

// A customer with no vehicles opens straight in Insert, with the customer code filled in. The
// plate is editable, delete is off, and every set and print button stays disabled until the
// vehicle is saved.
TEST_F(VehiclesTest, ACustomerWithoutVehiclesStartsOnANewOne)
{
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00003"_s);
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(part<QLineEdit>(w, u"teCodiceCliente"_s)->text(), u"00003"_s);
    EXPECT_TRUE(part<QLineEdit>(w, u"teTarga"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnElimina"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnSalva"_s)->isEnabled());
    for (QPushButton *b : {part<QPushButton>(w, u"btnInsertMontate"_s), part<QPushButton>(w, u"btnModificaMontate"_s),
                           part<QPushButton>(w, u"btnStampaMontate"_s), part<QPushButton>(w, u"btnInsertStock"_s),
                           part<QPushButton>(w, u"btnModificaStock"_s), part<QPushButton>(w, u"btnStampaStock"_s),
                           part<QPushButton>(w, u"btnStampaCertificato"_s)})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"EE555EE"_s);
    QTest::keyClicks(part<QLineEdit>(w, u"teMarca"_s), u"Opel"_s);
    // The width combo is set by item data "205", not by its displayed text.
    part<QComboBox>(w, u"cbLarghezza"_s)->setCurrentIndex(part<QComboBox>(w, u"cbLarghezza"_s)->findData(u"205"_s));
    part<QPushButton>(w, u"btnSalva"_s)->click();
    // No message shown means the save passed every check.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(
        count(
            u"select count(*) from VEICOLI where TARGA = 'EE555EE' and CODICE_CLIENTE = '00003' and MARCA = 'Opel'"_s),
        1);
    // After the save the dataset is back in Browse, and the plate is locked since it is the key.
    // Delete and the mounted-set insert become available, and currentPlate reports the new plate.
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Browse);
    EXPECT_FALSE(part<QLineEdit>(w, u"teTarga"_s)->isEnabled());
    EXPECT_TRUE(part<QPushButton>(w, u"btnElimina"_s)->isEnabled());
    EXPECT_EQ(w.currentPlate(), u"EE555EE"_s);
    EXPECT_TRUE(part<QPushButton>(w, u"btnInsertMontate"_s)->isEnabled());
}

// Two refused saves: first with required fields empty, then with a plate already owned by customer
// 00001. Each shows its own message, leaves the dataset in Insert and writes no row.
TEST_F(VehiclesTest, RequiredFieldsAndDuplicatePlatesPostNothing)
{
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00002"_s);
    part<QPushButton>(w, u"btnNuovo"_s)->click();
    ASSERT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert);
    part<QPushButton>(w, u"btnSalva"_s)->click();
    EXPECT_EQ(shownTexts(), QStringList{u"Compilare i dati obbligatori!"_s});

    // Clearing recorded messages makes the next comparison see only the duplicate-plate warning.
    rovenzia::Dialogs::reset();
    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"AA111AA"_s); // another customer's plate
    part<QPushButton>(w, u"btnSalva"_s)->click();
    EXPECT_EQ(shownTexts(), QStringList{u"Attenzione: la targa inserita è già presente in archivio!"_s});
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'AA111AA' and CODICE_CLIENTE = '00001'"_s), 1);
    // The four vehicles seeded by the fixture, so no row was added.
    EXPECT_EQ(count(u"select count(*) from VEICOLI"_s), 4);

    // "Reset" drops the new vehicle and goes back to the one in the list.
    part<QPushButton>(w, u"btnReset"_s)->click();
    // Reset drops the insert and returns to DD444DD, the only vehicle of customer 00002.
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Browse);
    EXPECT_EQ(part<QLineEdit>(w, u"teTarga"_s)->text(), u"DD444DD"_s);
}

// Clicking New with an edit pending posts that edit on its own vehicle before starting the insert.
// After the second save both changes are in the database and in the list.
TEST_F(VehiclesTest, NewVehicleWhileAnEditIsPendingKeepsBoth)
{
    TfrmVeicoliCliente w(context());
    w.show();
    w.CaricaVeicoli(u"00001"_s);
    choose(w, u"BB222BB"_s);
    QTest::keyClick(part<QLineEdit>(w, u"teModello"_s), Qt::Key_End); // after the model shown from its start
    QTest::keyClicks(part<QLineEdit>(w, u"teModello"_s), u" TI"_s);
    // Typing in a bound field puts the dataset into Edit, which is what btnNuovo must deal with.
    ASSERT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Edit);
    part<QPushButton>(w, u"btnNuovo"_s)->click(); // the pending edit is saved on its own vehicle
    ASSERT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'BB222BB' and MODELLO = 'GIULIA TI'"_s), 1);
    EXPECT_TRUE(part<QLineEdit>(w, u"teTarga"_s)->text().isEmpty());
    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"NN000NN"_s);
    QTest::keyClicks(part<QLineEdit>(w, u"teMarca"_s), u"FORD"_s);
    part<QPushButton>(w, u"btnSalva"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Browse);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'NN000NN' and CODICE_CLIENTE = '00001'"_s), 1);
    // Three seeded vehicles plus the new one.
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->recordCount(), 4);
    // The grid's current row must exist and show the new plate in its first column. The record at
    // position 1 must still hold the edited model.
    const int row = part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s)->currentIndex().row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s)->model()->index(row, 0).data().toString(),
              u"NN000NN"_s);
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->valueAt(1, u"MODELLO"_s).toString(), u"GIULIA TI"_s);
}

// A vehicle another workstation deleted (or re-plated) while it was edited
// here: "Salva" says so, the typed values stay and nothing is written.
TEST_F(VehiclesTest, AVehicleDeletedElsewhereIsNotShownAsSaved)
{
    TfrmVeicoliCliente w(context());
    w.show();
    w.CaricaVeicoli(u"00001"_s);
    choose(w, u"CC333CC"_s);
    QTest::keyClick(part<QLineEdit>(w, u"teModello"_s), Qt::Key_End); // after the model shown from its start
    QTest::keyClicks(part<QLineEdit>(w, u"teModello"_s), u" HF"_s);
    // The rename runs on a separate connection to the same database file. The window's dataset
    // still holds CC333CC, so its update matches no row.
    testsupport::OtherWorkstation(testDb.path())
        .run(u"update VEICOLI set TARGA = 'CC333XX' where TARGA = 'CC333CC';"_s);
    QTest::mouseClick(part<QPushButton>(w, u"btnSalva"_s), Qt::LeftButton);
    testsupport::expectOnlyMessage(testsupport::RecordGoneOnSave);
    // After the refusal the dataset stays in Edit and the typed model survives, so the user can
    // act on it.
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Edit);
    EXPECT_EQ(part<QLineEdit>(w, u"teModello"_s)->text(), u"YPSILON HF"_s);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where MODELLO = 'YPSILON HF'"_s), 0);
    // Still four rows: the rename added none and the window wrote nothing.
    EXPECT_EQ(count(u"select count(*) from VEICOLI"_s), 4);
}

// Clicking another grid row during an insert runs the same checks as Salva. With no plate it is
// refused and the insert stays; with a plate it saves and moves.
TEST_F(VehiclesTest, ARowClickDuringANewVehicleRunsTheWindowsChecks)
{
    TfrmVeicoliCliente w(context());
    w.show();
    // The window must be exposed for visualRect and the viewport click to hit a real cell.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.CaricaVeicoli(u"00001"_s);
    part<QPushButton>(w, u"btnNuovo"_s)->click();
    QTest::keyClicks(part<QLineEdit>(w, u"teMarca"_s), u"FORD"_s); // no plate
    db::DataSetGrid *grid = part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s);
    // Row 2, column 0 is an existing vehicle of customer 00001.
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The refusal is shown, then the grid goes back to the new vehicle's place.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !shownTexts().isEmpty() && grid->selectionModel()->selectedRows().isEmpty(); }));
    EXPECT_EQ(shownTexts(), QStringList{u"Compilare i dati obbligatori!"_s});
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert)
        << "the new vehicle stays, as typed";
    EXPECT_EQ(part<QLineEdit>(w, u"teMarca"_s)->text(), u"FORD"_s);
    // While the new vehicle stays, no other row may appear selected, or the grid would suggest a
    // vehicle the editors don't show.
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 0) << "the grid shows no other vehicle as current";
    EXPECT_EQ(count(u"select count(*) from VEICOLI"_s), 4);

    // With a plate the same click saves it and moves on.
    rovenzia::Dialogs::reset();
    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"NN000NN"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The wait ends when grid and dataset agree on the current row, after the save and move have
    // been processed through the event loop.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return grid->currentIndex().row() == part<db::DataSet>(w, u"dtVeicoli"_s)->recNo(); }));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Browse);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'NN000NN'"_s), 1);
    EXPECT_EQ(grid->currentIndex().row(), part<db::DataSet>(w, u"dtVeicoli"_s)->recNo());
    // The editor must show the record the dataset is on, not the one typed before.
    EXPECT_EQ(part<QLineEdit>(w, u"teTarga"_s)->text(),
              part<db::DataSet>(w, u"dtVeicoli"_s)->fieldByName(u"TARGA"_s).asString());
}

// With real, modal message boxes, a refused row click must show its warning once. Focus returning
// to the window must not raise it again.
TEST_F(VehiclesTest, AnIncompleteNewVehicleSaysSoOnceAndWaitsForTheUser)
{
    TfrmVeicoliCliente w(context());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.CaricaVeicoli(u"00001"_s);
    QTest::mouseClick(part<QPushButton>(w, u"btnNuovo"_s), Qt::LeftButton);
    QTest::keyClicks(part<QLineEdit>(w, u"teMarca"_s), u"FORD"_s); // no plate

    // Real message boxes, closed with Enter as a user would.
    rovenzia::Dialogs::setScripted(false);
    QStringList boxes;
    bool focusBack = false;
    // This timer plays the user every 10 ms. It records the active box's text, presses Return,
    // then queues the reactivation a window manager would do.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes << box->text();
        // A fifth box means the warning keeps coming back. Cancelling the insert breaks the loop,
        // so the test fails on the box list instead of hanging.
        if (boxes.size() == 5)
            part<db::DataSet>(w, u"dtVeicoli"_s)->cancel(); // endless: give up the new vehicle to get out
        QTest::keyClick(box, Qt::Key_Return);
        // The window manager gives the window its focus back.
        QTimer::singleShot(0, &w, [&w, &focusBack] {
            w.activateWindow();
            focusBack = true;
        });
    });
    user.start(10);
    db::DataSetGrid *grid = part<db::DataSetGrid>(w, u"gridVeicoliCliente"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    // A second box would come as the window gets its focus back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusBack && w.isActiveWindow() && !QApplication::activeModalWidget(); }));
    // Events queued by the reactivation are run while the timer still answers boxes, so a repeated
    // warning would be recorded and caught.
    QCoreApplication::processEvents();
    user.stop();
    // Scripted mode is restored so later dialogs in this process don't open real boxes.
    rovenzia::Dialogs::setScripted(true);
    EXPECT_EQ(boxes, QStringList{u"Compilare i dati obbligatori!"_s});
    ASSERT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Insert);
    EXPECT_EQ(part<QLineEdit>(w, u"teMarca"_s)->text(), u"FORD"_s);

    // The user completes it and saves.
    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"NN000NN"_s);
    QTest::mouseClick(part<QPushButton>(w, u"btnSalva"_s), Qt::LeftButton);
    EXPECT_EQ(testDb.value(u"select MARCA from VEICOLI where TARGA = 'NN000NN'"_s).toString(), u"FORD"_s);
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Browse);
}

// DD444DD gets a mounted set and a movement, so the delete must also remove its GOMME and
// CAMBIO_GOMME rows.
TEST_F(VehiclesTest, DeletingTheOnlyVehicleEmptiesTheList)
{
    const int set = addSet(u"DD444DD"_s, u"EST"_s, true);
    addMovement(set, u"DD444DD"_s, u"2024-1-1"_s);
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00002"_s);
    // The queued No answers the confirmation and the vehicle stays.
    rovenzia::Dialogs::queueAnswer(QMessageBox::No);
    part<QPushButton>(w, u"btnElimina"_s)->click();
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'DD444DD'"_s), 1);

    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    part<QPushButton>(w, u"btnElimina"_s)->click();
    EXPECT_EQ(shownTexts().last(), u"Si vuole eliminare il veicolo evidenziato e tutte \r\n"
                                   u"le gomme ad esso collegate (inclusi eventuali movimenti)?"_s);
    EXPECT_EQ(count(u"select count(*) from VEICOLI where TARGA = 'DD444DD'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from GOMME where TARGA = 'DD444DD'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CAMBIO_GOMME where TARGA = 'DD444DD'"_s), 0);
    // Three of the four seeded vehicles remain. The window's list is empty, and delete and set
    // buttons are disabled.
    EXPECT_EQ(count(u"select count(*) from VEICOLI"_s), 3);
    EXPECT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->recordCount(), 0);
    EXPECT_FALSE(part<QPushButton>(w, u"btnElimina"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnModificaMontate"_s)->isEnabled());
}

// Closing with a pending edit asks once, with caption Rovenzia. Cancel keeps the window open, No
// closes without writing, and Yes closes after saving "FIAT 2".
TEST_F(VehiclesTest, ClosingWithAPendingEditAsks)
{
    // label names the case in failure traces, answer is queued for the question, closed is the
    // expected outcome, and saved is the MARCA expected in the database afterwards.
    struct Case
    {
        const char *label;
        QMessageBox::StandardButton answer;
        bool closed;
        QString saved;
    };
    const QList<Case> cases{
        {"cancel keeps the window", QMessageBox::Cancel, false, u"FIAT"_s},
        {"no discards", QMessageBox::No, true, u"FIAT"_s},
        {"yes saves", QMessageBox::Yes, true, u"FIAT 2"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        rovenzia::Dialogs::reset();
        // A fresh window per case, so each starts from the unedited FIAT. The Cancel and No cases
        // never post, so the row stays FIAT.
        TfrmVeicoliCliente w(context());
        w.CaricaVeicoli(u"00001"_s);
        choose(w, u"AA111AA"_s);
        w.show();
        QTest::keyClick(part<QLineEdit>(w, u"teMarca"_s), Qt::Key_End); // after the brand shown from its start
        QTest::keyClicks(part<QLineEdit>(w, u"teMarca"_s), u" 2"_s);
        ASSERT_EQ(part<db::DataSet>(w, u"dtVeicoli"_s)->state(), db::DataSetState::Edit);
        rovenzia::Dialogs::queueAnswer(c.answer);
        part<QPushButton>(w, u"btnChiudi"_s)->click();
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().text, u"Ci sono modifiche in sospeso. Salvare?"_s);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().caption, u"Rovenzia"_s);
        // Visibility tells whether the close went through.
        EXPECT_EQ(w.isVisible(), !c.closed);
        EXPECT_EQ(testDb.value(u"select MARCA from VEICOLI where TARGA = 'AA111AA'"_s).toString(), c.saved);
    }

    // A save that the checks refuse keeps the window open.
    rovenzia::Dialogs::reset();
    // A new vehicle with BB222BB, a plate already stored, so answering Yes runs the duplicate
    // check. The refusal must keep the window open.
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00002"_s);
    w.show();
    part<QPushButton>(w, u"btnNuovo"_s)->click();
    QTest::keyClicks(part<QLineEdit>(w, u"teTarga"_s), u"BB222BB"_s);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    // close() goes through the window's close handling directly, not through btnChiudi, so that
    // path must ask and check too.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(shownTexts().last(), u"Attenzione: la targa inserita è già presente in archivio!"_s);
}

TEST_F(VehiclesTest, ANewMountedSetTakesThePlateAndSizeOfTheVehicle)
{
    // A category is set on CC333CC so the new set's copy of it can be checked.
    exec(u"update VEICOLI set COD_CATEGORIA = 'AUTO' where TARGA = 'CC333CC'"_s);
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    choose(w, u"CC333CC"_s);

    // Cancelled: no set, the panel stays empty.
    whenShown<TfrmDettaglioTrenoGomme>(
        [](TfrmDettaglioTrenoGomme &editor) { part<QPushButton>(editor, u"btnAnnulla"_s)->click(); });
    part<QPushButton>(w, u"btnInsertMontate"_s)->click();
    EXPECT_EQ(w.mountedSetId(), -1);
    EXPECT_TRUE(part<QLineEdit>(w, u"teTipoMontate"_s)->text().isEmpty());
    EXPECT_EQ(count(u"select count(*) from GOMME where TARGA = 'CC333CC'"_s), 0);

    // The editor must open on the vehicle's plate. If OK is refused and the editor stays visible,
    // Annulla closes it so the modal editor cannot block the test.
    whenShown<TfrmDettaglioTrenoGomme>([](TfrmDettaglioTrenoGomme &editor) {
        EXPECT_EQ(part<QLineEdit>(editor, u"teTarga"_s)->text(), u"CC333CC"_s);
        part<QComboBox>(editor, u"cbTipoGomme"_s)
            ->setCurrentIndex(part<QComboBox>(editor, u"cbTipoGomme"_s)->findData(u"EST"_s));
        part<QPushButton>(editor, u"btnOk"_s)->click();
        if (editor.isVisible())
            part<QPushButton>(editor, u"btnAnnulla"_s)->click();
    });
    part<QPushButton>(w, u"btnInsertMontate"_s)->click();
    // After OK the mounted panel reloads with the new set, so modify is enabled and insert
    // disabled.
    ASSERT_NE(w.mountedSetId(), -1);
    EXPECT_EQ(part<QLineEdit>(w, u"teTipoMontate"_s)->text(), u"EST"_s);
    EXPECT_TRUE(part<QPushButton>(w, u"btnModificaMontate"_s)->isEnabled());
    EXPECT_FALSE(part<QPushButton>(w, u"btnInsertMontate"_s)->isEnabled());
    const QVariantMap key{{u"I"_s, w.mountedSetId()}};
    // One concatenated string checks everything copied from the vehicle: plate, size codes
    // 205/55/16 and category AUTO. It also checks the flags FLG_MONTATE 'S' and FLG_STOCK 'N'.
    EXPECT_EQ(testDb
                  .value(u"select TARGA || '|' || COD_LARGHEZZA || '|' || COD_ALTEZZA || '|' || COD_RAGGIO || '|' || "
                         u"COD_CATEGORIA || '|' || FLG_MONTATE || FLG_STOCK from GOMME where ID_TRENO_GOMMA = :I"_s,
                         key)
                  .toString(),
              u"CC333CC|205|55|16|AUTO|SN"_s);
}

// Editing the stored set's depth to 2.5 in the editor must refresh the panel: it shows "2,5" in
// red.
TEST_F(VehiclesTest, ModifyingASetRefreshesThePanelAndItsColours)
{
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    choose(w, u"BB222BB"_s);
    ASSERT_FALSE(red(part<QLineEdit>(w, u"battAntSXStock"_s)));
    whenShown<TfrmDettaglioTrenoGomme>([](TfrmDettaglioTrenoGomme &editor) {
        part<QDoubleSpinBox>(editor, u"battAntSX"_s)->setValue(2.5);
        part<QPushButton>(editor, u"btnOk"_s)->click();
        if (editor.isVisible())
            part<QPushButton>(editor, u"btnAnnulla"_s)->click();
    });
    part<QPushButton>(w, u"btnModificaStock"_s)->click();
    EXPECT_EQ(part<QLineEdit>(w, u"battAntSXStock"_s)->text(), u"2,5"_s);
    EXPECT_TRUE(red(part<QLineEdit>(w, u"battAntSXStock"_s)));
}

// One print button's expectations: the gtest case name, the plate to choose, the button's object
// name, the caption and question of the confirmation, and the file name.
struct PrintCase
{
    const char *name;
    QString plate;
    const char *button;
    QString caption, question;
    QString written; // the file "Sì" writes under the documents folder
};

// gtest prints a parameter with this overload, so failures show the case name.
void PrintTo(const PrintCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the vehicle fixture once per PrintCase.
class VehiclePrint : public VehiclesTest, public ::testing::WithParamInterface<PrintCase>
{
};

// Each print asks first: "No" writes nothing, "Sì" writes the labels (to the
// debug file here) or the certificate, which is then opened.
TEST_P(VehiclePrint, AsksFirstAndPrintsOnlyOnYes)
{
    const PrintCase &c = GetParam();
    // A ZPL label template with labels not on A4, and DEBUG STAMPA set to 1, route labels into the
    // file under the documents folder that the test checks.
    context().setSetting(rovenzia::settings::LabelTemplate, u"etichettaStock_ZPL.txt"_s);
    context().setSetting(rovenzia::settings::LabelsOnA4, u"0"_s);
    WriteSetting(u"DEBUG STAMPA"_s, u"1"_s);
    QStringList opened;
    // The document opener records paths instead of opening them, so the test can check which file
    // was opened.
    rovenzia::setDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    TfrmVeicoliCliente w(context());
    w.CaricaVeicoli(u"00001"_s);
    w.show();
    choose(w, c.plate);
    auto *button = w.findChild<QPushButton *>(QString::fromLatin1(c.button));
    ASSERT_TRUE(button->isEnabled());
    const QString file = DocumentsFolder() + c.written;
    // No comes first: a file written by Yes would stay behind and make a later No look as if it
    // had written.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        rovenzia::Dialogs::reset();
        rovenzia::Dialogs::queueAnswer(answer);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().caption, c.caption);
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().text, c.question);
        EXPECT_EQ(QFile::exists(file), answer == QMessageBox::Yes) << file.toStdString();
    }
    // The empty opener is put back so later tests don't write to this lambda's captured list.
    rovenzia::setDocumentOpener({});
    // Only the certificate is opened after printing; labels are written but not opened.
    EXPECT_EQ(opened, c.written.startsWith(u"certificato"_s) ? QStringList{file} : QStringList{});
}

// Three prints, named after each case's name field: the certificate and the labels of the mounted
// and stored sets.
INSTANTIATE_TEST_SUITE_P(
    Prints, VehiclePrint,
    ::testing::Values(PrintCase{"Certificate", u"BB222BB"_s, "btnStampaCertificato", u"Stampa certificato"_s,
                                u"Stampare il certificato di presa in carico gomme?"_s, u"certificato_BB222BB.pdf"_s},
                      PrintCase{"MountedLabels", u"AA111AA"_s, "btnStampaMontate", u"Stampa etichette"_s,
                                u"Stampare le etichette delle 4 gomme del veicolo?"_s, u"debug_spool.txt"_s},
                      PrintCase{"StoredLabels", u"BB222BB"_s, "btnStampaStock", u"Stampa etichette"_s,
                                u"Stampare le etichette delle 4 gomme a stock?"_s, u"debug_spool.txt"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
