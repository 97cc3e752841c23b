// The appointment editor on the agenda's current appointment: what OK,
// "Annulla" and the navigator save, times, labels, the change-over.
#include "AgendaFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace agendatest;

namespace {

// Fixture for the editor tests. The base SetUp runs first, then the customer and vehicle are added
// before the appointments that refer to them. Appointment 1 runs from 9 to 10 today, with notes
// and colour 1475574; appointment 2 runs from 11 to 12 with colour 1494560. The label checks later
// read these colours back as "Cambio Gomme" and "Revisione".
class EditorTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        addCustomer(u"00001"_s, u"ROSSI MARIO"_s);
        addVehicle(u"AB123CD"_s, u"00001"_s);
        addEvent(1, at(today, 9), at(today, 10), u"Cambio gomme"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 1475574, u"00001"_s,
                 u"Note originali"_s);
        addEvent(2, at(today, 11), at(today, 12), u"Revisione"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 1494560, u"00001"_s);
    }

    // The editor on appointment `id`, as a double click on its item opens it.
    void editEvent(int id, std::function<void(TcxSchedulerEventCustomEditor &)> act)
    {
        // The planner's selected item is set to id before the double click is emitted, so the
        // agenda's current record is the appointment being opened.
        testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(id);
        // act runs while the editor is open, during the emit below. If it were registered after
        // the emit, the editor would already be gone and there would be nothing to act on.
        onEditor(std::move(act));
        emit testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->itemDoubleClicked(id);
        // A fatal assertion inside this helper only returns from editEvent, so the calling test
        // carries on with its later checks.
        ASSERT_GE(editorsSeen(), 1);
    }

    static QString labelText(const TcxSchedulerEventCustomEditor &editor)
    {
        // lbEtichetta shows the name of the label whose colour matches the appointment. It is
        // empty when no label matches, as appointment 4 in the label test shows.
        return testsupport::part<QLabel>(editor, u"lbEtichetta"_s)->text();
    }
    static int labelStores()
    {
        // Counts every live TfrmPersLabels widget in the application, so a test can check that
        // opening an editor creates no second label store.
        int count = 0;
        for (QWidget *w : QApplication::allWidgets())
            count += qobject_cast<TfrmPersLabels *>(w) ? 1 : 0;
        return count;
    }
};

} // namespace

// Checks that opening appointment 1 fills every field: the subject, the customer and vehicle
// lookups, the start, the notes and the label. It also checks that the editor puts tbEvents into
// Edit as soon as it opens.
TEST_F(EditorTest, ShowsTheAppointmentWithItsCustomerVehicleAndLabel)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        // The window title carries the appointment's ID, which the navigator test uses to tell
        // which record is shown.
        EXPECT_EQ(editor.windowTitle(), u"Appuntamento - Codice: 1"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teSubject"_s)->text(), u"Cambio gomme"_s);
        EXPECT_TRUE(testsupport::part<QLineEdit>(editor, u"teSubject"_s)->hasFocus()
                    || QApplication::focusWidget() == nullptr);
        EXPECT_EQ(testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->key(), u"00001"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"edCLiente"_s)->text(), u"ROSSI MARIO"_s);
        EXPECT_EQ(testsupport::part<LookupComboBox>(editor, u"teTarga"_s)->key(), u"AB123CD"_s);
        // SetUp passes neither the model nor the locality, so PANDA and MILANO come from what
        // addCustomer and addVehicle store for 00001 and AB123CD.
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"edModello"_s)->text(), u"PANDA"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teLocalita"_s)->text(), u"MILANO"_s);
        EXPECT_EQ(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s)->dateTime(), at(today, 9));
        EXPECT_EQ(testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s)->toPlainText(), u"Note originali"_s);
        EXPECT_EQ(labelText(editor), u"Cambio Gomme"_s);
        // The four default labels: four swatches, the others hidden in their places.
        for (int i = 0; i < TcxSchedulerEventCustomEditor::SwatchCount; ++i)
            EXPECT_EQ(testsupport::part<LabelSwatch>(editor, u"sp%1"_s.arg(i + 1))->isVisibleTo(&editor), i < 4) << i;
        EXPECT_EQ(testsupport::part<LabelSwatch>(editor, u"sp2"_s)->toolTip(), u"Officina"_s);
        // The swatch carries the stored integer colour unchanged, and its tooltip is the label's
        // name.
        EXPECT_EQ(testsupport::part<LabelSwatch>(editor, u"sp2"_s)->colorValue(), 16491780);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state(), db::DataSetState::Edit);
    });
}

// Changes the subject, start, notes and label, then presses Annulla. Nothing may reach the table,
// the dataset buffer or the planner.
TEST_F(EditorTest, AnnullaLeavesAnExistingAppointmentAsItWas)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<QLineEdit>(editor, u"teSubject"_s)->selectAll();
        QTest::keyClicks(testsupport::part<QLineEdit>(editor, u"teSubject"_s), u"Cambiato"_s);
        testsupport::typeDateTime(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), at(today, 14));
        // typeDateTime really changes the box, so the later check shows that Annulla throws the
        // change away rather than never making it.
        EXPECT_EQ(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s)->dateTime(), at(today, 14));
        testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s)->setPlainText(u"Altro"_s);
        // A click on swatch 4 changes the label at once, before any save; lbEtichetta already
        // shows "Tagliando".
        QTest::mouseClick(testsupport::part<LabelSwatch>(editor, u"sp4"_s), Qt::LeftButton);
        EXPECT_EQ(labelText(editor), u"Tagliando"_s);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Cambio gomme"_s);
    EXPECT_EQ(eventValue(1, u"EVENT_START"_s).toDateTime(), at(today, 9));
    EXPECT_EQ(eventValue(1, u"LABELCOLOR"_s).toInt(), 1475574);
    EXPECT_EQ(eventValue(1, u"MESSAGE"_s).toString(), u"Note originali"_s);
    // After Annulla the dataset is back in Browse and its buffer holds the stored caption again,
    // so the edit was cancelled, not just left unposted.
    EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state(), db::DataSetState::Browse);
    EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"CAPTION"_s).asString(),
              u"Cambio gomme"_s);
    // The planner model still shows the old start and caption, so no refresh carried the typed
    // values into it.
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1)->start, at(today, 9));
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1)->caption,
              u"Cambio gomme"_s);
}

TEST_F(EditorTest, TheTimesChosenInTheEditorAreTheOnesSaved)
{
    openAgenda();
    // The week view is switched on before the editor opens; the appointment is then moved to
    // tomorrow and looked up in the model.
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::typeDateTime(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), at(today.addDays(1), 15));
        testsupport::typeDateTime(testsupport::part<QDateTimeEdit>(editor, u"tpFinish"_s),
                                  at(today.addDays(1), 16, 30));
        // A valid OK saves and closes the editor; an invalid one leaves it open, as the following
        // tests show.
        QTest::mouseClick(testsupport::part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(eventValue(1, u"EVENT_START"_s).toDateTime(), at(today.addDays(1), 15));
    EXPECT_EQ(eventValue(1, u"EVENT_FINISH"_s).toDateTime(), at(today.addDays(1), 16, 30));
    // The model item must carry the new times, so saving also refreshes DBDaySource.
    const rovenzia::PlannerItem *item = testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->start, at(today.addDays(1), 15));
    EXPECT_EQ(item->end, at(today.addDays(1), 16, 30));
}

// A new start takes the end along (the appointment keeps its length); an end
// typed before the start is refused with a message and nothing is saved.
TEST_F(EditorTest, MovingTheStartMovesTheEndAndAnEndBeforeTheStartIsRefused)
{
    // Appointment 3 lasts 30 minutes, from 9:00 to 9:30 today, which is the length the end must
    // keep.
    addEvent(3, at(today, 9), at(today, 9, 30), u"Convergenza"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 1475574, u"00001"_s);
    openAgenda();
    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        auto *start = testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s);
        auto *finish = testsupport::part<QDateTimeEdit>(editor, u"tpFinish"_s);
        testsupport::typeDateTime(start, at(today.addDays(1), 10, 45));
        // Worked example: the start moves to tomorrow at 10:45, so the end becomes 10:45 plus 30
        // minutes, which is 11:15 tomorrow.
        EXPECT_EQ(finish->dateTime(), at(today.addDays(1), 11, 15));
        QTest::mouseClick(testsupport::part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    // An empty message list shows the save went through with no warning.
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(eventValue(3, u"EVENT_START"_s).toDateTime(), at(today.addDays(1), 10, 45));
    EXPECT_EQ(eventValue(3, u"EVENT_FINISH"_s).toDateTime(), at(today.addDays(1), 11, 15));

    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        // 9:30 today is set as the end, which is before the saved start of 10:45 tomorrow.
        testsupport::typeDateTime(testsupport::part<QDateTimeEdit>(editor, u"tpFinish"_s), at(today, 9, 30));
        QTest::mouseClick(testsupport::part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
        // Both times are written as dd/MM/yyyy HH:mm. The start in the message is the value saved
        // by the first edit.
        EXPECT_EQ(messages(), QStringList{u"La fine dell'appuntamento (07/05/2025 09:30) è prima del suo inizio "
                                          u"(08/05/2025 10:45)"_s});
        EXPECT_TRUE(editor.isVisible());
        // Nor does the navigator save it on a move.
        testsupport::part<QToolButton>(editor, u"btnFirst"_s)->click();
        // The navigator adds a second, identical refusal. The current ID is still 3, so the move
        // did not happen either.
        EXPECT_EQ(messages().size(), 2);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 3);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    // After Annulla the stored end is still the 11:15 saved by the first edit.
    EXPECT_EQ(eventValue(3, u"EVENT_FINISH"_s).toDateTime(), at(today.addDays(1), 11, 15));
}

// An appointment deleted at another workstation, then changed here: OK says
// so, the editor stays open with what was typed, and nothing is saved or
// shown as saved.
TEST_F(EditorTest, AnAppointmentDeletedElsewhereIsNotShownAsSaved)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<QLineEdit>(editor, u"teSubject"_s)->setFocus();
        testsupport::part<QLineEdit>(editor, u"teSubject"_s)->selectAll();
        QTest::keyClicks(testsupport::part<QLineEdit>(editor, u"teSubject"_s), u"Convergenza"_s);
        // OtherWorkstation deletes row 1 through a separate connection while this connection holds
        // it in Edit.
        testsupport::OtherWorkstation(testDb.path()).run(u"delete from AGD_EVENTS where ID = 1;"_s);
        QTest::mouseClick(testsupport::part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
        // The only message must be the record-gone text. No second message, such as a generic
        // error, may follow it.
        testsupport::expectOnlyMessage(testsupport::RecordGoneOnSave);
        EXPECT_TRUE(editor.isVisible());
        // The typed subject survives the failed save, so the user does not lose what was entered.
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teSubject"_s)->text(), u"Convergenza"_s);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    // Only appointment 2 is left. eventValue for the deleted ID returns null.
    EXPECT_EQ(eventCount(), 1);
    EXPECT_TRUE(eventValue(1, u"CAPTION"_s).isNull());
    const rovenzia::PlannerItem *item = testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1);
    // The model item may be gone or still show the old caption, but it must never show the unsaved
    // "Convergenza".
    EXPECT_TRUE(item == nullptr || item->caption != u"Convergenza"_s);
}

TEST_F(EditorTest, AllDayRunsFromMidnightToTheDaysLastSecond)
{
    // Appointment 3 starts at 23:30 today and ends at 1:00 tomorrow, crossing midnight.
    addEvent(3, at(today, 23, 30), at(today.addDays(1), 1), u"Notte"_s, u"ROSSI MARIO"_s, u"AB123CD"_s);
    openAgenda();
    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        // BitBtn1 is the all-day button. It moves the start to midnight of the start's day.
        testsupport::part<QPushButton>(editor, u"BitBtn1"_s)->click();
        EXPECT_EQ(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s)->dateTime(), QDateTime(today, QTime(0, 0, 0)));
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    EXPECT_EQ(eventValue(3, u"EVENT_START"_s).toDateTime(), QDateTime(today, QTime(0, 0, 0)));
    // The end becomes 23:59:59 on the start's day, not on the next day where the original end was.
    EXPECT_EQ(eventValue(3, u"EVENT_FINISH"_s).toDateTime(), QDateTime(today, QTime(23, 59, 59)));
}

// Pressing Next with an empty subject is refused. A valid change is then saved by the next move,
// and moving away from an unchanged record saves nothing and says nothing.
TEST_F(EditorTest, TheNavigatorNeverSavesAnAppointmentFailingTheRequiredCheck)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<QLineEdit>(editor, u"teSubject"_s)->selectAll();
        // Backspace on the selected text leaves the subject empty, which fails the required-field
        // check.
        QTest::keyClick(testsupport::part<QLineEdit>(editor, u"teSubject"_s), Qt::Key_Backspace);
        testsupport::part<QToolButton>(editor, u"btnNext"_s)->click();
        // Refused: the message, and still on the first appointment, in edit.
        EXPECT_EQ(messages(), QStringList{u"Il campo Oggetto è obbligatorio"_s});
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 1);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state(), db::DataSetState::Edit);
        // The stored row is untouched, because the failed move posted nothing.
        EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Cambio gomme"_s);

        // A valid change is saved on the move.
        QTest::keyClicks(testsupport::part<QLineEdit>(editor, u"teSubject"_s), u"Gomme estive"_s);
        testsupport::part<QToolButton>(editor, u"btnNext"_s)->click();
        EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Gomme estive"_s);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 2);
        // The editor now shows appointment 2: its title, its subject and the label matching colour
        // 1494560.
        EXPECT_EQ(editor.windowTitle(), u"Appuntamento - Codice: 2"_s);
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teSubject"_s)->text(), u"Revisione"_s);
        EXPECT_EQ(labelText(editor), u"Revisione"_s);
        // The planner model already shows the caption saved by the move.
        EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1)->caption,
                  u"Gomme estive"_s);

        // After the move OK waits for a change.
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
        EXPECT_TRUE(editor.isVisible());
        // An unchanged appointment is simply left.
        testsupport::part<QToolButton>(editor, u"btnFirst"_s)->click();
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 1);
        testsupport::part<QToolButton>(editor, u"btnLast"_s)->click();
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 2);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    // The only message is the one from the first refused move; none of the later moves added
    // another.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(eventValue(2, u"CAPTION"_s).toString(), u"Revisione"_s);
}

// Six labels are written in order, each as a name and a colour string. Labels 5 and 6 share 255,
// and no seventh label exists, so swatch 7 stays hidden.
TEST_F(EditorTest, LabelsShowTheHighestLabelOfTheColourAndASwatchSetsIt)
{
    // Labels 5 and 6 share a colour; an empty-named row hides its swatch.
    const rovenzia::SettingsStore store;
    const QString key = TfrmPersLabels::settingsKey();
    store.write(key, u"Cambio Gomme"_s, u"1475574"_s);
    store.write(key, u"Officina"_s, u"16491780"_s);
    store.write(key, u"Revisione"_s, u"1494560"_s);
    store.write(key, u"Tagliando"_s, u"65014"_s);
    store.write(key, u"Urgente"_s, u"255"_s);
    store.write(key, u"Richiamo"_s, u"255"_s);
    // Appointment 3's colour 255 matches both label 5 and label 6.
    addEvent(3, at(today, 15), at(today, 16), u"Rosso"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 255);
    // 12345 matches no label, so the label text must come out empty.
    addEvent(4, at(today, 17), at(today, 18), u"Senza"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 12345);
    openAgenda();
    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        // With two labels of the same colour, the later one, label 6 "Richiamo", is shown.
        EXPECT_EQ(labelText(editor), u"Richiamo"_s);
        EXPECT_TRUE(testsupport::part<LabelSwatch>(editor, u"sp6"_s)->isVisibleTo(&editor));
        EXPECT_FALSE(testsupport::part<LabelSwatch>(editor, u"sp7"_s)->isVisibleTo(&editor));
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    editEvent(4, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(labelText(editor), QString());
        // A right click also selects the swatch, and it writes that swatch's colour into the
        // dataset field straight away.
        QTest::mouseClick(testsupport::part<LabelSwatch>(editor, u"sp2"_s), Qt::RightButton);
        EXPECT_EQ(labelText(editor), u"Officina"_s);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"LABELCOLOR"_s).asInteger(),
                  16491780);
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    EXPECT_EQ(eventValue(4, u"LABELCOLOR"_s).toInt(), 16491780);
    // 16491780 is 0xFBA504, and the planner shows it as QColor(0x04, 0xA5, 0xFB), so the lowest
    // byte becomes the red part.
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(4)->labelColor,
              QColor(0x04, 0xA5, 0xFB));
}

TEST_F(EditorTest, EveryEditorReadsTheOneLabelStoreAgain)
{
    openAgenda();
    // Opening the agenda creates exactly one label store.
    const int stores = labelStores();
    EXPECT_EQ(stores, 1);
    // The fifth label is written after the agenda is open, so the editor sees it only if it reads
    // the store again when it opens.
    rovenzia::SettingsStore().write(TfrmPersLabels::settingsKey(), u"Carrozzeria"_s, u"8421504"_s);
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_TRUE(testsupport::part<LabelSwatch>(editor, u"sp5"_s)->isVisibleTo(&editor));
        EXPECT_EQ(testsupport::part<LabelSwatch>(editor, u"sp5"_s)->toolTip(), u"Carrozzeria"_s);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    // GetLabel counts from zero, so index 4 is the fifth label, the one shown on sp5.
    EXPECT_EQ(labels->GetLabel(4).name, u"Carrozzeria"_s);
    // Reading the store again reuses the existing store widget rather than creating a new one.
    EXPECT_EQ(labelStores(), stores);
}

TEST_F(EditorTest, TheChangeOverOpensOnTheAppointmentsPlateWhileItStaysInEdit)
{
    openAgenda();
    QString plate;
    db::DataSetState state = db::DataSetState::Inactive;
    // The change-over opener is replaced by a lambda that records the plate it receives and the
    // dataset state at the moment it is called.
    context().openers().changeOver = [&](QWidget *, const QString &p) {
        plate = p;
        state = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state();
    };
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        // setText leaves an unsaved change, so tbEvents is still in Edit when the button is
        // pressed.
        testsupport::part<QLineEdit>(editor, u"teSubject"_s)->setText(u"X"_s);
        testsupport::part<QPushButton>(editor, u"btnCambioGomme"_s)->click();
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    EXPECT_EQ(plate, u"AB123CD"_s);
    // The state is read inside the opener, so the change-over runs without posting or cancelling
    // the pending edit.
    EXPECT_EQ(state, db::DataSetState::Edit);
}

// With no appointments, a double click on the customer grid opens the editor on a new record.
// Pressing OK with the required fields empty keeps the editor open and inserts nothing.
TEST_F(EditorTest, AnEmptyTableGivesTheGridsDoubleClickANewAppointment)
{
    testDb.exec(u"delete from AGD_EVENTS"_s);
    openAgenda();
    // onEditor is used directly because there is no planner item to select.
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state(), db::DataSetState::Insert);
        // The new record starts with colour 1475574, which the editor shows as the label "Cambio
        // Gomme".
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"LABELCOLOR"_s).asInteger(),
                  1475574);
        EXPECT_EQ(labelText(editor), u"Cambio Gomme"_s);
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
        EXPECT_TRUE(editor.isVisible());
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    // The double click lands at (20, 20) in the grid's viewport.
    QTest::mouseDClick(testsupport::part<db::DataSetGrid>(*agenda, u"gridClienti"_s)->viewport(), Qt::LeftButton, {},
                       QPoint(20, 20));
    ASSERT_EQ(editorsSeen(), 1);
    // All three missing fields come as one message, the texts joined by CRLF.
    EXPECT_EQ(messages(), QStringList{u"Il campo Oggetto è obbligatorio\r\nIl campo Ragione Sociale è obbligatorio\r\n"
                                      u"Il campo TARGA è obbligatorio"_s});
    EXPECT_EQ(eventCount(), 0);
    // Annulla cancels the insert, so the table stays empty and the dataset returns to Browse.
    EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->state(), db::DataSetState::Browse);
}

// Dates and times are typed as well as stepped: a click on a part of the box
// and the digits; a note typed over two lines keeps its break in the planner.
TEST_F(EditorTest, TypedTimesAndNoteLinesAreSaved)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        // typeInto clicks in the box's inner QLineEdit just past the first `position` characters
        // of its text, plus the left text margin and 4 pixels, which puts the cursor inside a
        // section. It then types the digits into that section.
        const auto typeInto = [](QDateTimeEdit *box, int position, const QString &digits) {
            auto *line = box->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            const QString shown = line->text();
            const int x = line->fontMetrics().horizontalAdvance(shown.left(position)) + line->textMargins().left() + 4;
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
            QTest::keyClicks(box, digits);
        };
        // "07/05/2025 09:00": the day, the month, the hours and the minutes.
        typeInto(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), 1, u"16"_s);
        typeInto(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), 4, u"06"_s);
        typeInto(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), 12, u"08"_s);
        typeInto(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s), 15, u"45"_s);
        // The end came along with the start (an hour later); its hour typed.
        EXPECT_EQ(testsupport::part<QDateTimeEdit>(editor, u"tpFinish"_s)->dateTime(), at(QDate(2025, 6, 16), 9, 45));
        typeInto(testsupport::part<QDateTimeEdit>(editor, u"tpFinish"_s), 12, u"11"_s);
        // Changing the end leaves the start where it was.
        EXPECT_EQ(testsupport::part<QDateTimeEdit>(editor, u"tpStart"_s)->dateTime(), at(QDate(2025, 6, 16), 8, 45));
        testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s)->selectAll();
        QTest::keyClicks(testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s), u"Prima riga"_s);
        // Return inside the plain text box inserts a line break instead of pressing a default
        // button.
        QTest::keyClick(testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s), Qt::Key_Return);
        QTest::keyClicks(testsupport::part<QPlainTextEdit>(editor, u"meNotes"_s), u"seconda riga"_s);
        QTest::mouseClick(testsupport::part<QPushButton>(editor, u"btnOk"_s), Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(eventValue(1, u"EVENT_START"_s).toDateTime(), at(QDate(2025, 6, 16), 8, 45));
    EXPECT_EQ(eventValue(1, u"EVENT_FINISH"_s).toDateTime(), at(QDate(2025, 6, 16), 11, 45));
    // The break is stored as a single \n.
    EXPECT_EQ(eventValue(1, u"MESSAGE"_s).toString(), u"Prima riga\nseconda riga"_s);
    // The planner is moved to 16 June so that item(1) is in the range the model holds.
    agenda->VaiAData(QDate(2025, 6, 16));
    const rovenzia::PlannerItem *item = testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(1);
    ASSERT_NE(item, nullptr);
    // itemText puts the notes after the caption and uses CRLF between lines, including the stored
    // break.
    EXPECT_TRUE(rovenzia::Planner::itemText(*item).endsWith(u"\r\nPrima riga\r\nseconda riga"_s))
        << rovenzia::Planner::itemText(*item).toStdString();
}

// A database error in what follows a change of the appointment table (the
// agenda reads the customer's details again) is shown once by the error
// handler; the step the user asked for still happens and the editor follows.
TEST_F(EditorTest, ADatabaseErrorAfterTheNavigatorMovesIsShownAndTheEditorFollows)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        // CURRENT_CONNECTION from RDB$DATABASE is this connection's attachment ID in Firebird.
        const qint64 ours = database().selectValue(u"select CURRENT_CONNECTION from RDB$DATABASE"_s).toLongLong();
        // Deleting that attachment's row in MON$ATTACHMENTS from a second connection drops this
        // connection, so the next read after the move fails.
        testDb.secondConnection()->execute(u"delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :A"_s,
                                           {{u"A"_s, ours}});
        QTest::mouseClick(testsupport::part<QToolButton>(editor, u"btnNext"_s), Qt::LeftButton);
        // The failure is reported exactly once, by the error handler's connection message.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().front().startsWith(u"La connessione al database"_s)) << messages().front().toStdString();
        EXPECT_TRUE(editor.isVisible());
        // The move still took place, and the editor shows appointment 2 although the read that
        // followed the move failed.
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 2);
        EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teSubject"_s)->text(), u"Revisione"_s);
    });
}
