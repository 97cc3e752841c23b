// A customer or vehicle edited here while another workstation deletes it or
// is saving it at the same moment: the user is told, the edits stay on the
// screen, nothing is re-created, and a second save once the other is done
// goes through.
#include "customers/AnagraficaDettU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "tests/customers/CustomersFixture.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::part;

namespace {

// How to open a window on a record, which box to type into and which button saves, plus the table,
// the where clause and the column that locate the record and the typed value in the database.
struct RecordCase
{
    const char *name;
    // Opens the window on the record, shown; the window owns the rest.
    std::function<std::unique_ptr<QDialog>(rovenzia::AppContext &)> open;
    const char *edit;            // the box typed into
    const char *save;            // the button that saves
    QString table, where, field; // the record and the typed box's column
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << c.name;
}

// Both tests check the first message with startsWith against this text, so the message may
// continue after it.
const QString kChangedElsewhere = u"Il record è stato modificato o eliminato da un'altra postazione"_s;

// Opens the detail window on 00003, which SetUp creates with no vehicles.
std::unique_ptr<QDialog> openCustomer(rovenzia::AppContext &context)
{
    auto w = std::make_unique<TfrmAnagraficaDett>(context);
    w->ApriCliente(u"00003"_s);
    return w;
}

std::unique_ptr<QDialog> openVehicle(rovenzia::AppContext &context)
{
    auto w = std::make_unique<TfrmVeicoliCliente>(context);
    w->CaricaVeicoli(u"00001"_s);
    w->show();
    // The user picks the vehicle in the list.
    db::DataSet &vehicles = *part<db::DataSet>(*w, u"dtVeicoli"_s);
    // CC333CC is selected by clicking its cell in the grid; the expectation checks that the click
    // moved the data set's current record there.
    db::DataSetGrid *grid = part<db::DataSetGrid>(*w, u"gridVeicoliCliente"_s);
    vehicles.fetchAll();
    // fetchAll first so recordCount covers every vehicle of 00001.
    for (int row = 0; row < vehicles.recordCount(); ++row)
        if (vehicles.valueAt(row, u"TARGA"_s).toString() == u"CC333CC"_s)
            testsupport::clickCell(grid, grid->model()->index(row, 0));
    EXPECT_EQ(vehicles.fieldByName(u"TARGA"_s).asString(), u"CC333CC"_s);
    return w;
}

class OtherWorkstation : public CustomersTest, public ::testing::WithParamInterface<RecordCase>
{
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        addCustomer(u"00001"_s, u"ROSSI"_s);
        addCustomer(u"00003"_s, u"SENZA VEICOLI"_s);
        addVehicle(u"AA111AA"_s, u"00001"_s, u"FIAT"_s, u"PANDA"_s);
        addVehicle(u"CC333CC"_s, u"00001"_s, u"LANCIA"_s, u"YPSILON"_s);
    }

    // The window open on the record with " BIS" typed at the end of the box.
    std::unique_ptr<QDialog> openAndType()
    {
        auto w = GetParam().open(context());
        w->show();
        // The window is made active and waited for so the key clicks reach the box; end(false)
        // puts the cursor after the text without selecting it, so " BIS" is appended, e.g. "SENZA
        // VEICOLI BIS".
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(GetParam().edit));
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, u" BIS"_s);
        // typed keeps the whole text of the box, for comparison with the screen and the saved
        // column later.
        typed = box->text();
        return w;
    }
    void save(QDialog &w)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(GetParam().save)), Qt::LeftButton);
    }
    QString shown(QDialog &w) { return w.findChild<QLineEdit *>(QString::fromLatin1(GetParam().edit))->text(); }
    // Counts the rows that the case's where clause picks in its table.
    int rows() { return count(u"select count(*) from %1 where %2"_s.arg(GetParam().table, GetParam().where)); }

    QString typed;
};

TEST_P(OtherWorkstation, ARecordDeletedElsewhereIsNotSavedAsIfItWere)
{
    auto w = openAndType();
    // The delete goes through a second connection, as another workstation's would.
    testDb.secondConnection()->execute(u"delete from %1 where %2"_s.arg(GetParam().table, GetParam().where));
    save(*w);
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(kChangedElsewhere)) << shownTexts().first().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(shown(*w), typed) << "the user's edits stay on the screen";
    EXPECT_EQ(rows(), 0) << "nothing re-created";
}

TEST_P(OtherWorkstation, ARecordBeingSavedElsewhereIsRefusedThenSavedOnTheNextTry)
{
    auto w = openAndType();
    {
        auto other = testDb.secondConnection();
        db::UnitOfWork saving(*other);
        // Setting CODICE_CLIENTE to itself changes no value but leaves the row written by an open
        // transaction, so this window's save is refused with an error box.
        other->execute(
            u"update %1 set %2 = %2 where %3"_s.arg(GetParam().table, u"CODICE_CLIENTE"_s, GetParam().where));
        save(*w);
        ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1) << shownTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(rovenzia::Dialogs::shownMessages().first().kind, rovenzia::Dialogs::Kind::Error);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(shown(*w), typed) << "the user's edits stay on the screen";
        // Committing releases the row before the block ends and the second connection goes away.
        saving.commit();
    }
    // The log is cleared so the second save is judged only by its own messages.
    rovenzia::Dialogs::reset();
    save(*w);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(rows(), 1);
    // The saved column must hold exactly the typed text.
    EXPECT_EQ(testDb.value(u"select %1 from %2 where %3"_s.arg(GetParam().field, GetParam().table, GetParam().where))
                  .toString(),
              typed);
}

// The name generator turns each case's name into the test name suffix, Customer or Vehicle.
INSTANTIATE_TEST_SUITE_P(Records, OtherWorkstation,
                         ::testing::Values(RecordCase{"Customer", openCustomer, "teRagSociale", "btnOk", u"CLIENTI"_s,
                                                      u"CODICE_CLIENTE = '00003'"_s, u"RAGIONE_SOCIALE"_s},
                                           RecordCase{"Vehicle", openVehicle, "teModello", "btnSalva", u"VEICOLI"_s,
                                                      u"TARGA = 'CC333CC'"_s, u"MODELLO"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
