// The appointment editor on the agenda's current appointment: what OK,
// "Annulla" and the navigator save, times, labels, the change-over.
#include "AgendaFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "tests/support/EngineTexts.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/UserInput.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace agendatest;

namespace {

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
        agenda->DBPlanner->setSelectedItem(id);
        onEditor(std::move(act));
        emit agenda->DBPlanner->itemDoubleClicked(id);
        ASSERT_GE(editorsSeen(), 1);
    }

    static QString labelText(const TcxSchedulerEventCustomEditor &editor) { return editor.lbEtichetta->text(); }
    static int labelStores()
    {
        int count = 0;
        for (QWidget *w : QApplication::allWidgets())
            count += qobject_cast<TfrmPersLabels *>(w) ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(EditorTest, ShowsTheAppointmentWithItsCustomerVehicleAndLabel)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(editor.windowTitle(), u"Appuntamento - Codice: 1"_s);
        EXPECT_EQ(editor.teSubject->text(), u"Cambio gomme"_s);
        EXPECT_TRUE(editor.teSubject->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_EQ(editor.teRagSociale->key(), u"00001"_s);
        EXPECT_EQ(editor.edCLiente->text(), u"ROSSI MARIO"_s);
        EXPECT_EQ(editor.teTarga->key(), u"AB123CD"_s);
        EXPECT_EQ(editor.edModello->text(), u"PANDA"_s);
        EXPECT_EQ(editor.teLocalita->text(), u"MILANO"_s);
        EXPECT_EQ(editor.tpStart->dateTime(), at(today, 9));
        EXPECT_EQ(editor.meNotes->toPlainText(), u"Note originali"_s);
        EXPECT_EQ(labelText(editor), u"Cambio Gomme"_s);
        // The four default labels: four swatches, the others hidden in their places.
        for (int i = 0; i < TcxSchedulerEventCustomEditor::SwatchCount; ++i)
            EXPECT_EQ(editor.sp[i]->isVisibleTo(&editor), i < 4) << i;
        EXPECT_EQ(editor.sp[1]->toolTip(), u"Officina"_s);
        EXPECT_EQ(editor.sp[1]->colorValue(), 16491780);
        EXPECT_EQ(agenda->tbEvents->state(), db::DataSetState::Edit);
    });
}

TEST_F(EditorTest, AnnullaLeavesAnExistingAppointmentAsItWas)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        editor.teSubject->selectAll();
        QTest::keyClicks(editor.teSubject, u"Cambiato"_s);
        testsupport::typeDateTime(editor.tpStart, at(today, 14));
        EXPECT_EQ(editor.tpStart->dateTime(), at(today, 14));
        editor.meNotes->setPlainText(u"Altro"_s);
        QTest::mouseClick(editor.sp[3], Qt::LeftButton);
        EXPECT_EQ(labelText(editor), u"Tagliando"_s);
        editor.btnCancel->click();
    });
    EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Cambio gomme"_s);
    EXPECT_EQ(eventValue(1, u"EVENT_START"_s).toDateTime(), at(today, 9));
    EXPECT_EQ(eventValue(1, u"LABELCOLOR"_s).toInt(), 1475574);
    EXPECT_EQ(eventValue(1, u"MESSAGE"_s).toString(), u"Note originali"_s);
    EXPECT_EQ(agenda->tbEvents->state(), db::DataSetState::Browse);
    EXPECT_EQ(agenda->tbEvents->fieldByName(u"CAPTION"_s).asString(), u"Cambio gomme"_s);
    EXPECT_EQ(agenda->DBDaySource->item(1)->start, at(today, 9));
    EXPECT_EQ(agenda->DBDaySource->item(1)->caption, u"Cambio gomme"_s);
}

TEST_F(EditorTest, TheTimesChosenInTheEditorAreTheOnesSaved)
{
    openAgenda();
    agenda->acWeek->trigger();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::typeDateTime(editor.tpStart, at(today.addDays(1), 15));
        testsupport::typeDateTime(editor.tpFinish, at(today.addDays(1), 16, 30));
        QTest::mouseClick(editor.btnOk, Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(eventValue(1, u"EVENT_START"_s).toDateTime(), at(today.addDays(1), 15));
    EXPECT_EQ(eventValue(1, u"EVENT_FINISH"_s).toDateTime(), at(today.addDays(1), 16, 30));
    const rovenzia::PlannerItem *item = agenda->DBDaySource->item(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->start, at(today.addDays(1), 15));
    EXPECT_EQ(item->end, at(today.addDays(1), 16, 30));
}

// An appointment deleted at another workstation, then changed here: OK says
// so, the editor stays open with what was typed, and nothing is saved or
// shown as saved.
TEST_F(EditorTest, AnAppointmentDeletedElsewhereIsNotShownAsSaved)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        editor.teSubject->setFocus();
        editor.teSubject->selectAll();
        QTest::keyClicks(editor.teSubject, u"Convergenza"_s);
        testsupport::OtherWorkstation(testDb.path()).run(u"delete from AGD_EVENTS where ID = 1;"_s);
        QTest::mouseClick(editor.btnOk, Qt::LeftButton);
        testsupport::expectOnlyMessage(testsupport::RecordGoneOnSave);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.teSubject->text(), u"Convergenza"_s);
        editor.btnCancel->click();
    });
    EXPECT_EQ(eventCount(), 1);
    EXPECT_TRUE(eventValue(1, u"CAPTION"_s).isNull());
    const rovenzia::PlannerItem *item = agenda->DBDaySource->item(1);
    EXPECT_TRUE(item == nullptr || item->caption != u"Convergenza"_s);
}

TEST_F(EditorTest, AllDayRunsFromMidnightToTheDaysLastSecond)
{
    addEvent(3, at(today, 23, 30), at(today.addDays(1), 1), u"Notte"_s, u"ROSSI MARIO"_s, u"AB123CD"_s);
    openAgenda();
    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        editor.BitBtn1->click();
        EXPECT_EQ(editor.tpStart->dateTime(), QDateTime(today, QTime(0, 0, 0)));
        editor.btnOk->click();
    });
    EXPECT_EQ(eventValue(3, u"EVENT_START"_s).toDateTime(), QDateTime(today, QTime(0, 0, 0)));
    EXPECT_EQ(eventValue(3, u"EVENT_FINISH"_s).toDateTime(), QDateTime(today, QTime(23, 59, 59)));
}

TEST_F(EditorTest, TheNavigatorNeverSavesAnAppointmentFailingTheRequiredCheck)
{
    openAgenda();
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        editor.teSubject->selectAll();
        QTest::keyClick(editor.teSubject, Qt::Key_Backspace);
        editor.btnNext->click();
        // Refused: the message, and still on the first appointment, in edit.
        EXPECT_EQ(messages(), QStringList{u"Il campo Oggetto è obbligatorio"_s});
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"ID"_s).asInteger(), 1);
        EXPECT_EQ(agenda->tbEvents->state(), db::DataSetState::Edit);
        EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Cambio gomme"_s);

        // A valid change is saved on the move.
        QTest::keyClicks(editor.teSubject, u"Gomme estive"_s);
        editor.btnNext->click();
        EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Gomme estive"_s);
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"ID"_s).asInteger(), 2);
        EXPECT_EQ(editor.windowTitle(), u"Appuntamento - Codice: 2"_s);
        EXPECT_EQ(editor.teSubject->text(), u"Revisione"_s);
        EXPECT_EQ(labelText(editor), u"Revisione"_s);
        EXPECT_EQ(agenda->DBDaySource->item(1)->caption, u"Gomme estive"_s);

        // After the move OK waits for a change.
        editor.btnOk->click();
        EXPECT_TRUE(editor.isVisible());
        // An unchanged appointment is simply left.
        editor.btnFirst->click();
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"ID"_s).asInteger(), 1);
        editor.btnLast->click();
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"ID"_s).asInteger(), 2);
        editor.btnCancel->click();
    });
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(eventValue(2, u"CAPTION"_s).toString(), u"Revisione"_s);
}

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
    addEvent(3, at(today, 15), at(today, 16), u"Rosso"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 255);
    addEvent(4, at(today, 17), at(today, 18), u"Senza"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 12345);
    openAgenda();
    editEvent(3, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(labelText(editor), u"Richiamo"_s);
        EXPECT_TRUE(editor.sp[5]->isVisibleTo(&editor));
        EXPECT_FALSE(editor.sp[6]->isVisibleTo(&editor));
        editor.btnCancel->click();
    });
    editEvent(4, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(labelText(editor), QString());
        QTest::mouseClick(editor.sp[1], Qt::RightButton);
        EXPECT_EQ(labelText(editor), u"Officina"_s);
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"LABELCOLOR"_s).asInteger(), 16491780);
        editor.btnOk->click();
    });
    EXPECT_EQ(eventValue(4, u"LABELCOLOR"_s).toInt(), 16491780);
    EXPECT_EQ(agenda->DBDaySource->item(4)->labelColor, QColor(0x04, 0xA5, 0xFB));
}

TEST_F(EditorTest, EveryEditorReadsTheOneLabelStoreAgain)
{
    openAgenda();
    const int stores = labelStores();
    EXPECT_EQ(stores, 1);
    rovenzia::SettingsStore().write(TfrmPersLabels::settingsKey(), u"Carrozzeria"_s, u"8421504"_s);
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_TRUE(editor.sp[4]->isVisibleTo(&editor));
        EXPECT_EQ(editor.sp[4]->toolTip(), u"Carrozzeria"_s);
        editor.btnCancel->click();
    });
    EXPECT_EQ(labels->GetLabel(4).name, u"Carrozzeria"_s);
    EXPECT_EQ(labelStores(), stores);
}

TEST_F(EditorTest, TheChangeOverOpensOnTheAppointmentsPlateWhileItStaysInEdit)
{
    openAgenda();
    QString plate;
    db::DataSetState state = db::DataSetState::Inactive;
    context().openers().changeOver = [&](QWidget *, const QString &p) {
        plate = p;
        state = agenda->tbEvents->state();
    };
    editEvent(1, [&](TcxSchedulerEventCustomEditor &editor) {
        editor.teSubject->setText(u"X"_s);
        editor.btnCambioGomme->click();
        editor.btnCancel->click();
    });
    EXPECT_EQ(plate, u"AB123CD"_s);
    EXPECT_EQ(state, db::DataSetState::Edit);
}

TEST_F(EditorTest, AnEmptyTableGivesTheGridsDoubleClickANewAppointment)
{
    testDb.exec(u"delete from AGD_EVENTS"_s);
    openAgenda();
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        EXPECT_EQ(agenda->tbEvents->state(), db::DataSetState::Insert);
        EXPECT_EQ(agenda->tbEvents->fieldByName(u"LABELCOLOR"_s).asInteger(), 1475574);
        EXPECT_EQ(labelText(editor), u"Cambio Gomme"_s);
        editor.btnOk->click();
        EXPECT_TRUE(editor.isVisible());
        editor.btnCancel->click();
    });
    QTest::mouseDClick(agenda->gridClienti->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(editorsSeen(), 1);
    EXPECT_EQ(messages(), QStringList{u"Il campo Oggetto è obbligatorio\r\nIl campo Ragione Sociale è obbligatorio\r\n"
                                      u"Il campo TARGA è obbligatorio"_s});
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(agenda->tbEvents->state(), db::DataSetState::Browse);
}
