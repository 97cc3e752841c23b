// The appointment labels: defaults, the round trip through the settings
// store, deleting, renaming, the first ten of many.
#include "AgendaFixture.h"

#include "agenda/LabelColorPicker.h"
#include "platform/Locale.h"
#include "tests/support/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace agendatest;

namespace {

// Fixture whose helpers read and write the label section of the settings store directly, under
// TfrmPersLabels::settingsKey(), so a test can compare what a window saved with what it shows.
class LabelsTest : public AgendaTest
{
protected:
    // The tests expect these names in the order they were first written: the defaults, then added
    // names at the end.
    QStringList storedNames() const { return store.names(TfrmPersLabels::settingsKey()); }
    QString stored(const QString &name) const { return store.read(TfrmPersLabels::settingsKey(), name); }
    void write(const QString &name, const QString &value) const
    {
        store.write(TfrmPersLabels::settingsKey(), name, value);
    }
    // Collects the name of every one of the LabelCount rows, empty ones included, so callers take
    // mid(0, n) to compare only the filled rows.
    QStringList shownNames(const TfrmPersLabels &window) const
    {
        QStringList names;
        for (int i = 0; i < TfrmPersLabels::LabelCount; ++i)
            names << window.GetLabel(i).name;
        return names;
    }

    // Every helper goes through this one store and the same key, so writes made here are what a
    // window built afterwards loads.
    const rovenzia::SettingsStore store;
};

// Row n (0 to 9) of the window: its name edit, colour picker and delete button.
QLineEdit *nameEdit(const TfrmPersLabels &window, int n)
{
    // Rows are counted from 0 here, while the widget names count from 1: row 0 is "edLbl1" and row
    // 9 is "edLbl10".
    return testsupport::part<QLineEdit>(window, u"edLbl%1"_s.arg(n + 1));
}
LabelColorPicker *picker(const TfrmPersLabels &window, int n)
{
    return testsupport::part<LabelColorPicker>(window, u"AdvColor%1"_s.arg(n + 1));
}
QToolButton *deleteButton(const TfrmPersLabels &window, int n)
{
    return testsupport::part<QToolButton>(window, u"btnDel%1"_s.arg(n + 1));
}
QPushButton *okButton(const TfrmPersLabels &window)
{
    return testsupport::part<QPushButton>(window, u"btnOk"_s);
}

// The labels a key with no entries gets, in the order the store lists them after the window is
// built.
const QStringList defaultNames = {u"Cambio Gomme"_s, u"Officina"_s, u"Revisione"_s, u"Tagliando"_s};

} // namespace

// Only building the window writes the defaults into the store, not just onto the screen; each
// colour is stored as its integer in decimal text.
TEST_F(LabelsTest, AnEmptyKeyGetsTheFourDefaultLabels)
{
    TfrmPersLabels window(context());
    EXPECT_EQ(window.windowTitle(), u"Personalizzazione etichette"_s);
    EXPECT_EQ(storedNames(), defaultNames);
    EXPECT_EQ((QStringList{stored(u"Cambio Gomme"_s), stored(u"Officina"_s), stored(u"Revisione"_s),
                           stored(u"Tagliando"_s)}),
              (QStringList{u"1475574"_s, u"16491780"_s, u"1494560"_s, u"65014"_s}));
    EXPECT_EQ(shownNames(window).mid(0, 4), defaultNames);
    EXPECT_EQ(window.GetLabel(0).color, 1475574);
    EXPECT_EQ(window.GetLabel(3).color, 65014);
    EXPECT_EQ(picker(window, 0)->text(), u"#F68316"_s);
    // Rows after the last label: no name, no colour.
    EXPECT_EQ(window.GetLabel(4).name, QString());
    EXPECT_EQ(window.GetLabel(4).color, locale_it::clNone);
    EXPECT_EQ(deleteButton(window, 0)->toolTip(), u"Elimina etichetta"_s);
}

TEST_F(LabelsTest, NamesKeepSlashesBlanksAndCaseInTheirOrder)
{
    TfrmPersLabels window(context());
    const QStringList names = {u"Gomme/Cerchi"_s, u"  due  spazi "_s, u"MiStO cAsO"_s};
    // The third entry is clNone, so the loop leaves that row's picker untouched.
    const int colors[] = {255, 65280, locale_it::clNone};
    for (int i = 0; i < names.size(); ++i) {
        // Rows 4 to 6 are the first free rows, so the new names must come after the defaults in
        // the store.
        nameEdit(window, 4 + i)->setText(names[i]);
        if (colors[i] != locale_it::clNone)
            picker(window, 4 + i)->setColorValue(colors[i]);
    }
    okButton(window)->click();
    EXPECT_EQ(storedNames(), defaultNames + names);
    EXPECT_EQ(stored(u"Gomme/Cerchi"_s), u"255"_s);
    EXPECT_EQ(stored(u"  due  spazi "_s), u"65280"_s);
    // A name whose picker never had a colour is stored with the no-colour value.
    EXPECT_EQ(stored(u"MiStO cAsO"_s), u"536870911"_s);

    // A second window reads everything back from the store: names keep their order and their exact
    // text, inner and outer blanks included.
    TfrmPersLabels again(context());
    EXPECT_EQ(shownNames(again).mid(0, 7), defaultNames + names);
    EXPECT_EQ(again.GetLabel(4).color, 255);
    EXPECT_EQ(again.GetLabel(5).color, 65280);
    EXPECT_EQ(again.GetLabel(6).color, 536870911);
}

TEST_F(LabelsTest, ARenamedLabelIsAddedAndTheOldNameStaysUntilDeleted)
{
    TfrmPersLabels window(context());
    // Changing the name in row 1 does not rename the stored entry: OK adds "Carrozzeria" at the
    // end and keeps "Officina".
    nameEdit(window, 1)->setText(u"Carrozzeria"_s);
    okButton(window)->click();
    EXPECT_EQ(storedNames(),
              (QStringList{u"Cambio Gomme"_s, u"Officina"_s, u"Revisione"_s, u"Tagliando"_s, u"Carrozzeria"_s}));
    // LoadLabels reads the store again, so the added name shows in row 4 with the colour of the
    // row it was typed in.
    window.LoadLabels();
    EXPECT_EQ(window.GetLabel(4).name, u"Carrozzeria"_s);
    EXPECT_EQ(window.GetLabel(4).color, 16491780);

    // Deleting row 2 removes "Officina" and reloads; a name typed but not
    // confirmed is gone.
    nameEdit(window, 9)->setText(u"Non confermata"_s);
    // Deleting writes to the store at once, without OK, and the reload throws away the text typed
    // into row 9.
    deleteButton(window, 1)->click();
    EXPECT_EQ(storedNames(), (QStringList{u"Cambio Gomme"_s, u"Revisione"_s, u"Tagliando"_s, u"Carrozzeria"_s}));
    // The labels after the deleted one move up a row, leaving row 4 empty.
    EXPECT_EQ(shownNames(window).mid(0, 5),
              (QStringList{u"Cambio Gomme"_s, u"Revisione"_s, u"Tagliando"_s, u"Carrozzeria"_s, QString()}));
    EXPECT_EQ(window.GetLabel(9).name, QString());

    // Deleting every label brings the defaults back.
    for (int i = 0; i < 4; ++i)
        deleteButton(window, 0)->click();
    // Each reload moves the next label into row 0, so four clicks on the same button empty the
    // store, and an empty key gets the defaults again.
    EXPECT_EQ(storedNames(), defaultNames);
    EXPECT_EQ(shownNames(window).mid(0, 4), defaultNames);
}

TEST_F(LabelsTest, OnlyTheFirstTenAreShownAndOkLeavesTheRestAlone)
{
    // Twelve entries in all, two more than the window has rows; the values are decimal text,
    // except for "Non numero".
    for (int i = 1; i <= 11; ++i)
        write(u"Etichetta %1"_s.arg(i), QString::number(i * 1000));
    write(u"Non numero"_s, u"rosso"_s);
    TfrmPersLabels window(context());
    EXPECT_EQ(window.GetLabel(9).name, u"Etichetta 10"_s);
    EXPECT_EQ(window.GetLabel(9).color, 10000);
    nameEdit(window, 0)->setText(u"Prima"_s);
    // OK saves only the shown rows: the entries past the tenth keep their text, including the one
    // that is not a number.
    okButton(window)->click();
    EXPECT_EQ(stored(u"Etichetta 11"_s), u"11000"_s);
    EXPECT_EQ(stored(u"Non numero"_s), u"rosso"_s);
    // Row 0 held "Etichetta 1" with colour 1000; that colour is saved under the new name.
    EXPECT_EQ(stored(u"Prima"_s), u"1000"_s);
}

TEST_F(LabelsTest, AValueThatIsNoNumberGivesColourZeroWhichTheAgendaRefuses)
{
    write(u"Guasta"_s, u"rosso"_s);
    addEvent(1, at(today, 9), at(today, 10), u"Prova"_s, u"ROSSI"_s, u"AB123CD"_s);
    openAgenda();
    // The key is not empty, so no defaults are added and the broken entry is the first label, read
    // as colour 0.
    EXPECT_EQ(labels->GetLabel(0).color, 0);
    // Selects a planner cell so that acNew opens the event editor for a new appointment there.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setCellSelection(0, 30, 30);
    // Runs while the editor is open: the fields are filled and OK is pressed, but the editor stays
    // open because the save is refused.
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"CAPTION"_s).setValue(u"Prova"_s);
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"RAGSOCIALE"_s).setValue(u"ROSSI"_s);
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"TARGA"_s).setValue(u"AB123CD"_s);
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
        EXPECT_TRUE(editor.isVisible());
    });
    testsupport::part<QAction>(*agenda, u"acNew"_s)->trigger();
    // The label is the only field reported, and the appointment count is still the one added
    // before.
    EXPECT_EQ(messages(), QStringList{u"Il campo Etichetta è obbligatorio"_s});
    EXPECT_EQ(eventCount(), 1);
}

TEST_F(LabelsTest, AfterOkFromTheAgendaTheNextAppointmentTakesTheNewFirstColour)
{
    openAgenda();
    // labels is the window the agenda itself uses; confirming it makes 255 the first stored
    // colour.
    picker(*labels, 0)->setColorValue(255);
    okButton(*labels)->click();
    // Shown from the agenda, the window reads the store again.
    QTimer::singleShot(0, labels.get(), [this] {
        EXPECT_EQ(labels->GetLabel(0).color, 255);
        picker(*labels, 0)->setColorValue(65280); // not confirmed
        labels->reject();
    });
    testsupport::part<QAction>(*agenda, u"acPersLabels"_s)->trigger();
    EXPECT_EQ(stored(u"Cambio Gomme"_s), u"255"_s);
    // The colour left unconfirmed in the window is not the one taken.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setCellSelection(0, 30, 30);
    // Starts at 0, so the check below fails if the editor is never opened.
    int color = 0;
    onEditor([&](TcxSchedulerEventCustomEditor &) {
        // Read while the editor is open, when the dataset holds the new record with the colour it
        // was given.
        color = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"LABELCOLOR"_s).asInteger();
    });
    testsupport::part<QAction>(*agenda, u"acNew"_s)->trigger();
    EXPECT_EQ(color, 255);
}
