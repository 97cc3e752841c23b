// The agenda window: navigation, views, new, edited and deleted
// appointments, the required fields, the customer change and printing.
#include "AgendaFixture.h"

#include "core/cvUtils.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/WindowParts.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace agendatest;

namespace {

// The colour the planner items and the grid cells are expected to show for a row whose LABELCOLOR
// holds 1475574, which is the default colour addEvent writes and the colour a new appointment
// receives.
const QColor firstLabelColor(0xF6, 0x83, 0x16); // "Cambio Gomme", 1475574

// Flattens a toolbar's or menu's actions into texts so that a whole layout can be compared with
// one QStringList. Separators are written as "-", so their positions are checked too. For example,
// the toolbar yields {"Oggi", "-", "Anteprima stampa", ...}.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *a : actions)
        texts << (a->isSeparator() ? u"-"_s : a->text());
    return texts;
}

} // namespace

// Checks the window frame, the order of the commands on the toolbar, in the menu bar, in each
// submenu and in the planner's item menu, and checks that edit and delete start disabled.
TEST_F(AgendaTest, CommandsSitOnTheToolbarAndMenusInTheirOrder)
{
    openAgenda();
    EXPECT_EQ(agenda->windowTitle(), u"Rovenzia - Agenda"_s);
    EXPECT_EQ(agenda->minimumSize(), QSize(1000, 600));
    // windowState() is a set of flags, so the test looks only for the maximized bit; other bits
    // may be set along with it.
    EXPECT_TRUE(agenda->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(actionTexts(testsupport::part<QToolBar>(*agenda, u"toolBar"_s)->actions()),
              (QStringList{u"Oggi"_s, u"-"_s, u"Anteprima stampa"_s, u"Stampa"_s, u"-"_s, u"Giorno"_s, u"Sett. lav."_s,
                           u"Sett."_s, u"-"_s, u"Personalizzazione etichette"_s}));
    // The top-level menus are read once. The ASSERT on their texts stops the test before menus[0]
    // to menus[2] are indexed if the bar holds fewer entries.
    const QList<QAction *> menus = testsupport::part<QMenuBar>(*agenda, u"mainMenu"_s)->actions();
    ASSERT_EQ(actionTexts(menus), (QStringList{u"&File"_s, u"&Vista Agenda"_s, u"&Opzioni"_s}));
    EXPECT_EQ(actionTexts(menus[0]->menu()->actions()),
              (QStringList{u"Esporta..."_s, u"Anteprima stampa"_s, u"Stampa"_s, u"-"_s, u"Chiudi"_s}));
    // "Esporta..." is the first entry of the File menu and carries its own submenu.
    // actions()[0]->menu() reaches the four export formats.
    EXPECT_EQ(actionTexts(menus[0]->menu()->actions()[0]->menu()->actions()),
              (QStringList{u"HTML"_s, u"XML"_s, u"Excel"_s, u"Testo"_s}));
    EXPECT_EQ(actionTexts(menus[1]->menu()->actions()),
              (QStringList{u"Giorno"_s, u"Sett. lav."_s, u"Sett."_s, u"-"_s, u"Oggi"_s}));
    EXPECT_EQ(actionTexts(menus[2]->menu()->actions()), QStringList{u"Personalizzazione etichette"_s});
    EXPECT_EQ(actionTexts(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->itemMenu()->actions()),
              (QStringList{u"Modifica..."_s, u"Elimina..."_s}));
    EXPECT_EQ(testsupport::part<QAction>(*agenda, u"actToday"_s)->toolTip(), u"Vai a oggi"_s);
    EXPECT_EQ(testsupport::part<QPushButton>(*agenda, u"btNuovo"_s)->text(), u"Nuovo..."_s);
    EXPECT_EQ(testsupport::part<QPushButton>(*agenda, u"btNuovo"_s)->toolTip(), u"Nuovo appuntamento..."_s);
    EXPECT_EQ(testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)->firstDayOfWeek(), Qt::Monday);
    // The planner must open with FirstWorkingRow as its top visible row.
    EXPECT_EQ(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->topRow(),
              rovenzia::Planner::FirstWorkingRow);
    // Nothing selected: nothing to edit or delete.
    EXPECT_FALSE(testsupport::part<QPushButton>(*agenda, u"btEdit"_s)->isEnabled());
    // Both the buttons and the acEdit action are checked, because both the button path and the
    // action path must refuse to act with no item selected.
    EXPECT_FALSE(testsupport::part<QPushButton>(*agenda, u"btDelete"_s)->isEnabled());
    EXPECT_FALSE(testsupport::part<QAction>(*agenda, u"acEdit"_s)->isEnabled());
}

// ---- navigation -----------------------------------------------------------------

namespace {

// One scripted user action. Only GoTo and CalendarClick read the date that travels with the step;
// the other steps are given an empty date.
enum class Step { GoTo, Next, Previous, Today, TodayCommand, Day, WorkWeek, Week, CalendarClick };

// A named script of steps, followed by the three results expected once the whole script has run.
struct NavigationCase
{
    const char *name;
    QList<std::pair<Step, QDate>> steps;
    // The expected first day and day count describe the planner. The calendar's date is checked
    // separately, because the two can differ after a week move.
    QDate first;    // the planner's first day afterwards
    int days;       // days shown
    QDate calendar; // the month calendar's date
};

// With today on Wednesday 7 May, these are the weekend days of the same week, whose Monday is 5
// May.
const QDate saturday(2025, 5, 10);
const QDate sunday(2025, 5, 11);

// Worked examples: in the five-day view, GoTo Sunday 11 May shows 5 to 9 May while the calendar
// keeps the 11th, and Next then moves the first day to 12 May. A calendar click on Thursday 19
// June in the week view shows the week starting on 16 June. "Oggi" puts the calendar on today (7
// May), while VaiAOggi puts it on Monday 5 May; both show the week from 5 May.
const NavigationCase navigationCases[] = {
    {"day view: next on a Saturday shows the Sunday", {{Step::GoTo, saturday}, {Step::Next, {}}}, sunday, 1, sunday},
    {"day view: previous on a Sunday shows the Saturday",
     {{Step::GoTo, sunday}, {Step::Previous, {}}},
     saturday,
     1,
     saturday},
    {"five days: a Sunday shows its Monday to Friday, the calendar keeps the Sunday",
     {{Step::WorkWeek, {}}, {Step::GoTo, sunday}},
     monday,
     5,
     sunday},
    {"five days: next moves a week and leaves the calendar",
     {{Step::WorkWeek, {}}, {Step::GoTo, sunday}, {Step::Next, {}}},
     monday.addDays(7),
     5,
     sunday},
    {"seven days: previous moves a week back", {{Step::Week, {}}, {Step::Previous, {}}}, monday.addDays(-7), 7, today},
    {"seven days: a click on the calendar shows that day's week",
     {{Step::Week, {}}, {Step::CalendarClick, QDate(2025, 6, 19)}},
     QDate(2025, 6, 16),
     7,
     QDate(2025, 6, 19)},
    {"\"Oggi\" in a week view: the calendar shows today",
     {{Step::Week, {}}, {Step::GoTo, QDate(2025, 7, 1)}, {Step::TodayCommand, {}}},
     monday,
     7,
     today},
    {"VaiAOggi in a week view: the calendar shows the Monday",
     {{Step::Week, {}}, {Step::GoTo, QDate(2025, 7, 1)}, {Step::Today, {}}},
     monday,
     7,
     monday},
    {"leaving the seven-day view for \"Giorno\" shows the day picked in the calendar",
     {{Step::Week, {}}, {Step::GoTo, sunday}, {Step::Day, {}}},
     sunday,
     1,
     sunday},
    {"\"Giorno\" after the week moved on from the picked day shows the week's first day",
     {{Step::WorkWeek, {}}, {Step::GoTo, sunday}, {Step::Next, {}}, {Step::Day, {}}},
     monday.addDays(7),
     1,
     monday.addDays(7)},
    {"day view: next then previous comes back, weekends included",
     {{Step::GoTo, QDate(2025, 5, 9)}, {Step::Next, {}}, {Step::Next, {}}, {Step::Previous, {}}},
     saturday,
     1,
     saturday},
};

} // namespace

// Runs each scripted case against a single agenda window.
TEST_F(AgendaTest, NavigationFollowsTheViewsRules)
{
    openAgenda();
    for (const NavigationCase &c : navigationCases) {
        // SCOPED_TRACE tags each failure with the case's name, because every case runs inside this
        // one test.
        SCOPED_TRACE(c.name);
        // Every case starts from the day view on today. Without this reset, the view and the date
        // left by the previous case would carry into the next one.
        testsupport::part<QAction>(*agenda, u"acDay"_s)->trigger();
        agenda->VaiAOggi();
        // Each pair is unpacked into a step and a date. Steps that do not use the date get an
        // empty QDate.
        for (const auto &[step, date] : c.steps) {
            switch (step) {
            case Step::GoTo:
                agenda->VaiAData(date);
                break;
            case Step::Next:
                // Next and Previous click the planner's own child buttons, looked up by object
                // name. child() reports a missing button by name through its EXPECT.
                child<QToolButton>(*testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), u"nextButton"_s)
                    ->click();
                break;
            case Step::Previous:
                child<QToolButton>(*testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), u"previousButton"_s)
                    ->click();
                break;
            case Step::Today:
                agenda->VaiAOggi();
                break;
            case Step::TodayCommand:
                testsupport::part<QAction>(*agenda, u"actToday"_s)->trigger();
                break;
            case Step::Day:
                testsupport::part<QAction>(*agenda, u"acDay"_s)->trigger();
                break;
            case Step::WorkWeek:
                testsupport::part<QAction>(*agenda, u"acWorkWeek"_s)->trigger();
                break;
            case Step::Week:
                testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
                break;
            case Step::CalendarClick:
                // setSelectedDate alone does not emit clicked. The signal is emitted afterwards so
                // that the agenda reacts as it does to a user's click, with the calendar already
                // holding that date.
                testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)->setSelectedDate(date);
                emit testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)->clicked(date);
                break;
            }
        }
        // The results are checked only after the whole script has run, not after each step.
        EXPECT_EQ(firstDay(), c.first);
        EXPECT_EQ(dayCount(), c.days);
        EXPECT_EQ(testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)->selectedDate(), c.calendar);
    }
}

// The user's road: the week view, a click on the 15th in the month calendar,
// then "Giorno" on the toolbar.
TEST_F(AgendaTest, GiornoShowsTheDayClickedInTheCalendar)
{
    openAgenda();
    // The window is shown so that the toolbar buttons and the calendar cells have geometry that
    // real mouse clicks can hit.
    agenda->show();
    auto *toolbar = agenda->findChild<QToolBar *>();
    ASSERT_NE(toolbar, nullptr);
    // widgetForAction returns the tool button behind acWeek. Clicking that button goes through the
    // toolbar, not through QAction::trigger.
    QTest::mouseClick(toolbar->widgetForAction(testsupport::part<QAction>(*agenda, u"acWeek"_s)), Qt::LeftButton);
    // qt_calendar_calendarview is the table view inside QCalendarWidget. Reaching it lets the test
    // click a day cell at its on-screen position.
    auto *days = testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)
                     ->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
    ASSERT_NE(days, nullptr);
    // Scans every cell for the text "15" and keeps the last match. The check on the selected date
    // below confirms that the cell belonged to May.
    QModelIndex fifteenth;
    for (int row = 0; row < days->model()->rowCount(); ++row)
        for (int column = 0; column < days->model()->columnCount(); ++column)
            if (days->model()->index(row, column).data().toString() == u"15"_s)
                fifteenth = days->model()->index(row, column);
    ASSERT_TRUE(fifteenth.isValid());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(fifteenth).center());
    EXPECT_EQ(testsupport::part<QCalendarWidget>(*agenda, u"MonthCalendar"_s)->selectedDate(), QDate(2025, 5, 15));
    // 15 May 2025 is a Thursday, so the week view shows the week that starts on Monday 12 May.
    EXPECT_EQ(firstDay(), QDate(2025, 5, 12));
    QTest::mouseClick(toolbar->widgetForAction(testsupport::part<QAction>(*agenda, u"acDay"_s)), Qt::LeftButton);
    EXPECT_EQ(dayCount(), 1);
    // "Giorno" shows the day clicked in the calendar (the 15th), not the week's first day.
    EXPECT_EQ(firstDay(), QDate(2025, 5, 15));
}

TEST_F(AgendaTest, EveryOpeningStartsOnTodayInTheLastView)
{
    // The test opens the agenda, moves it to another view and date, closes its data, and reopens
    // it the way the main menu does.
    openAgenda();
    testsupport::part<QAction>(*agenda, u"acWorkWeek"_s)->trigger();
    agenda->VaiAData(QDate(2025, 9, 3));
    // ApriDati(false) closes the data, so the planner's model holds no items.
    agenda->ApriDati(false);
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 0);
    agenda->ApriDati(true);
    agenda->VaiAOggi();
    // After reopening, the view is still the five-day one, but the dates return to today's week,
    // which starts on 5 May.
    EXPECT_EQ(firstDay(), monday);
    EXPECT_EQ(dayCount(), 5);
}

// ---- items ------------------------------------------------------------------------

TEST_F(AgendaTest, ItemsShowTheirRowsTextAndLabelColour)
{
    // Items 3 and 8 overlap on today from 09:30 to 10:30. Item 9 falls on 17 May, in the following
    // week, so only two items belong to this week.
    addEvent(3, at(today, 9), at(today, 10, 30), u"Cambio gomme"_s, u"ROSSI MARIO"_s, u"AB123CD"_s, 1475574, QString(),
             u"Gomme in deposito"_s);
    addEvent(8, at(today, 9, 30), at(today, 11), u"Tagliando"_s, u"BIANCHI"_s, u"ZZ999ZZ"_s, 65014);
    addEvent(9, at(today.addDays(10), 9), at(today.addDays(10), 10), u"Altro giorno"_s);
    openAgenda();
    agenda->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(agenda.get()));
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    // The planner holds the shown week's items.
    ASSERT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 2);
    // item() looks an item up by its key. The key is the row's ID, not a position.
    const rovenzia::PlannerItem *item = testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->labelColor, firstLabelColor);
    // The item text joins the caption, customer, plate and notes with CRLF.
    EXPECT_EQ(rovenzia::Planner::itemText(*item), u"Cambio gomme\r\nROSSI MARIO\r\nAB123CD\r\nGomme in deposito"_s);
    EXPECT_EQ(item->start, at(today, 9));
    EXPECT_EQ(item->end, at(today, 10, 30));
    // Overlapping items share their day's column side by side.
    const QRect a = testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->itemRect(3);
    const QRect b = testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->itemRect(8);
    EXPECT_TRUE(a.isValid() && b.isValid());
    EXPECT_LE(a.right(), b.left());
    // Next shows the week of 12 to 18 May, which holds item 9 alone.
    child<QToolButton>(*testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), u"nextButton"_s)->click();
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 1);
    EXPECT_NE(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(9), nullptr);
    // Going back returns to today's week, so that item 8 is on the planner when it is selected
    // below.
    child<QToolButton>(*testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), u"previousButton"_s)->click();

    // The grid lists every appointment in key order, each row in its colour.
    db::DataSetModel *grid = testsupport::part<db::DataSetGrid>(*agenda, u"gridClienti"_s)->dataModel();
    // The grid is not limited to the shown week: it holds all three rows, item 9 included.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->index(0, 0).data().toString(), u"3"_s);
    EXPECT_EQ(grid->index(1, 0).data().toString(), u"8"_s);
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), u"Inizio"_s);
    // The start column uses the Italian weekday abbreviation, then the date and the time.
    EXPECT_EQ(grid->index(0, 1).data().toString(), u"mer 07/05/2025 09:00"_s);
    // The grid takes each cell's background from its row's label colour. Row 1's LABELCOLOR of
    // 65014 is expected to show as a different colour from row 0's.
    EXPECT_EQ(grid->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), firstLabelColor);
    EXPECT_EQ(grid->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF6, 0xFD, 0x00));

    // Selecting an item moves the table to its row.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(8);
    // Selecting an item on the planner moves the tbEvents dataset to that row and enables editing
    // and deleting.
    EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger(), 8);
    EXPECT_TRUE(testsupport::part<QPushButton>(*agenda, u"btEdit"_s)->isEnabled());
    EXPECT_TRUE(testsupport::part<QPushButton>(*agenda, u"btDelete"_s)->isEnabled());
}

TEST_F(AgendaTest, TheShownDaysGetEveryAppointmentThatReachesThem)
{
    // The shown week runs from Monday 12 to Sunday 18 May.
    const QDate nextMonday = monday.addDays(7);
    // Worked cases: item 1 runs from Sunday 11 May at 22:00 to Tuesday 13 May at 02:00, so it
    // reaches the week. Item 2 ends exactly at midnight on the 12th, so it does not. Item 3 covers
    // the whole year. Item 4 falls on the last shown day. Item 5 falls on the day after the week.
    // The expected keys are therefore 1, 3 and 4.
    addEvent(1, at(monday.addDays(6), 22), at(nextMonday.addDays(1), 2), u"Notte lunga"_s);
    addEvent(2, at(monday.addDays(6), 23), QDateTime(nextMonday, QTime(0, 0)), u"Fino a mezzanotte"_s);
    addEvent(3, at(QDate(2025, 1, 1), 8), at(QDate(2025, 12, 31), 18), u"Tutto l'anno"_s);
    addEvent(4, at(nextMonday.addDays(6), 9), at(nextMonday.addDays(6), 10), u"Domenica"_s);
    addEvent(5, at(nextMonday.addDays(7), 9), at(nextMonday.addDays(7), 10), u"Dopo"_s);
    openAgenda();
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    agenda->VaiAData(nextMonday);
    // Keys are collected day by day and kept once each, because an item that spans days appears on
    // every day it reaches. They are sorted because their order across days is not what is
    // checked.
    QList<qint64> keys;
    for (int day = 0; day < 7; ++day)
        for (const rovenzia::PlannerItem *item :
             testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->itemsOn(nextMonday.addDays(day)))
            if (!keys.contains(item->key))
                keys << item->key;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<qint64>{1, 3, 4}));

    // Moved to another week, an appointment leaves this one's planner.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(4);
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"EVENT_START"_s).setValue(at(today, 9));
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"EVENT_FINISH"_s).setValue(at(today, 10));
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"RAGSOCIALE"_s).setValue(u"ROSSI"_s);
        testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"TARGA"_s).setValue(u"AB123CD"_s);
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    // acEdit opens the editor on the selected item. The queued action runs inside the editor's
    // modal loop, so trigger returns only after Ok has closed it.
    testsupport::part<QAction>(*agenda, u"acEdit"_s)->trigger();
    // Item 4 now lies outside the shown week of 12 to 18 May, so it has left the planner. "Oggi"
    // brings back the week of 5 May, where it now sits.
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(4), nullptr);
    testsupport::part<QAction>(*agenda, u"actToday"_s)->trigger();
    EXPECT_NE(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(4), nullptr);
}

// ---- new appointments ---------------------------------------------------------------

TEST_F(AgendaTest, ANewAppointmentTakesTheSelectedRangeTheProceduresKeyAndLabelOnesColour)
{
    addCustomer(u"00001"_s, u"ROSSI MARIO"_s);
    addVehicle(u"AB123CD"_s, u"00001"_s);
    // An existing row with key 41. The new appointment's key must come out above it.
    addEvent(41, at(monday, 8), at(monday, 9), u"Esistente"_s, u"ROSSI MARIO"_s, u"AB123CD"_s);
    openAgenda();
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    // Thursday 09:00 to 10:30: rows 18 to 20 of the fourth column.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setCellSelection(3, 18, 20);
    int keyInEditor = 0;
    QString caption;
    // The editor's caption carries the new key, read while the editor is open.
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        caption = editor.windowTitle();
        keyInEditor = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger();
        // Saved with its key before the editor opened.
        EXPECT_EQ(eventCount(), 2);
        QTest::keyClicks(testsupport::part<QLineEdit>(editor, u"teSubject"_s), u"Cambio gomme"_s);
        // setKey alone does not emit activated. Emitting it runs the editor's customer-change
        // handling, which copies the name and fills AB123CD, that customer's only plate.
        testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->setKey(u"00001"_s);
        emit testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)
            ->activated(testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->currentIndex());
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    // Insert on the planner opens a new appointment over the selected cells.
    QTest::keyClick(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), Qt::Key_Insert);
    ASSERT_EQ(editorsSeen(), 1);
    // The editor's key equals the generator's last issued value, so the key comes from the
    // database procedure.
    EXPECT_EQ(keyInEditor, lastIssuedKey());
    EXPECT_GT(keyInEditor, 41);
    EXPECT_EQ(caption, u"Appuntamento - Codice: %1"_s.arg(keyInEditor));
    EXPECT_EQ(eventValue(keyInEditor, u"EVENT_START"_s).toDateTime(), at(monday.addDays(3), 9));
    EXPECT_EQ(eventValue(keyInEditor, u"EVENT_FINISH"_s).toDateTime(), at(monday.addDays(3), 10, 30));
    // No label was chosen in the editor, so the new row takes 1475574, the colour shown as
    // firstLabelColor.
    EXPECT_EQ(eventValue(keyInEditor, u"LABELCOLOR"_s).toInt(), 1475574);
    EXPECT_EQ(eventValue(keyInEditor, u"CAPTION"_s).toString(), u"Cambio gomme"_s);
    EXPECT_EQ(eventValue(keyInEditor, u"TARGA"_s).toString(), u"AB123CD"_s);
    const rovenzia::PlannerItem *item = testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)
                                            ->item(keyInEditor);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, u"Cambio gomme"_s);
    EXPECT_EQ(item->labelColor, firstLabelColor);
    // After Ok, the planner selects the new item.
    EXPECT_EQ(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->selectedItem(), keyInEditor);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u" | "_s).toStdString();
}

// A new appointment cancelled in its editor is deleted without a confirmation question. The
// generator's key is not returned, so the next new appointment gets the following key.
TEST_F(AgendaTest, ANewAppointmentClosedWithoutOkIsDroppedWithoutAQuestionAndItsKeyStaysUsed)
{
    openAgenda();
    // Selects rows 20 to 21 in the first column as the range for the new appointment.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setCellSelection(0, 20, 21);
    int firstKey = 0;
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        firstKey = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger();
        QTest::keyClicks(testsupport::part<QLineEdit>(editor, u"teSubject"_s), u"Da scartare"_s);
        testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
    });
    testsupport::part<QPushButton>(*agenda, u"btNuovo"_s)->click();
    ASSERT_EQ(editorsSeen(), 1);
    // The row written before the editor opened is gone again.
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u" | "_s).toStdString();

    // A double click on a cell makes the next one, with the next key.
    int secondKey = 0;
    // The action only reads the key. The fixture closes the editor with "Annulla" because it is
    // still open afterwards.
    onEditor([&](TcxSchedulerEventCustomEditor &) {
        secondKey = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"ID"_s).asInteger();
    });
    // The double click lands at the centre of the cell in column 0, row 22, on the planner's
    // viewport.
    QTest::mouseDClick(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->viewport(), Qt::LeftButton, {},
                       testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->cellRect(0, 22).center());
    ASSERT_EQ(editorsSeen(), 2);
    // The second key is one above the first, so the cancelled appointment consumed its key.
    EXPECT_EQ(secondKey, firstKey + 1);
    EXPECT_EQ(eventCount(), 0);
}

// ---- required fields ---------------------------------------------------------------

namespace {

// The values written to the row before Ok, and the field names expected in the error message, in
// the order the message lists them.
struct RequiredCase
{
    const char *name;
    QString caption, companyName, plate;
    QVariant color;
    QStringList missing;
};

// An empty QString stands for a null value. A colour of 0 is refused just like a null colour. The
// message order is fixed: Oggetto, Ragione Sociale, TARGA, Etichetta.
const RequiredCase requiredCases[] = {
    {"all missing", {}, {}, {}, QVariant(), {u"Oggetto"_s, u"Ragione Sociale"_s, u"TARGA"_s, u"Etichetta"_s}},
    {"colour 0 counts as missing", u"X"_s, u"ROSSI"_s, u"AB123CD"_s, 0, {u"Etichetta"_s}},
    {"subject and plate", {}, u"ROSSI"_s, {}, 255, {u"Oggetto"_s, u"TARGA"_s}},
    {"customer only", u"X"_s, {}, u"AB123CD"_s, 255, {u"Ragione Sociale"_s}},
    {"nothing missing", u"X"_s, u"ROSSI"_s, u"AB123CD"_s, 255, {}},
};

} // namespace

TEST_F(AgendaTest, TheRequiredFieldMessageListsTheMissingFieldsInOrder)
{
    addEvent(1, at(today, 9), at(today, 10), u"Prova"_s, u"ROSSI"_s, u"AB123CD"_s);
    openAgenda();
    for (const RequiredCase &c : requiredCases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded messages, so the check of exactly one message applies to this case
        // alone.
        rovenzia::Dialogs::reset();
        testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(1);
        onEditor([&](TcxSchedulerEventCustomEditor &editor) {
            db::DataSet *events = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s);
            // Empty strings are written as null QVariants, the values the required-field check
            // treats as missing.
            events->fieldByName(u"CAPTION"_s).setValue(c.caption.isEmpty() ? QVariant() : QVariant(c.caption));
            events->fieldByName(u"RAGSOCIALE"_s)
                .setValue(c.companyName.isEmpty() ? QVariant() : QVariant(c.companyName));
            events->fieldByName(u"TARGA"_s).setValue(c.plate.isEmpty() ? QVariant() : QVariant(c.plate));
            events->fieldByName(u"LABELCOLOR"_s).setValue(c.color);
            // When fields are missing, Ok shows the error and leaves the editor open. The fixture
            // then closes it with "Annulla", because it is still the active modal window.
            testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
            if (!c.missing.isEmpty()) {
                // Refused: the editor stays open with the row in edit.
                EXPECT_TRUE(editor.isVisible());
                EXPECT_EQ(events->state(), db::DataSetState::Edit);
            }
        });
        testsupport::part<QAction>(*agenda, u"acEdit"_s)->trigger();
        QStringList lines;
        // The expected message has one line per missing field, joined with CRLF. For example,
        // "subject and plate" gives two lines: one for Oggetto and one for TARGA.
        for (const QString &field : c.missing)
            lines << u"Il campo %1 è obbligatorio"_s.arg(field);
        if (lines.isEmpty()) {
            EXPECT_TRUE(messages().isEmpty());
            // Only a complete row is saved: the case with nothing missing stores colour 255.
            EXPECT_EQ(eventValue(1, u"LABELCOLOR"_s).toInt(), 255);
        } else {
            ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
            EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].kind, rovenzia::Dialogs::Kind::Error);
            EXPECT_EQ(messages()[0], lines.join(u"\r\n"_s));
            // "Annulla" afterwards: nothing was saved.
            EXPECT_EQ(eventValue(1, u"CAPTION"_s).toString(), u"Prova"_s);
        }
    }
}

// ---- deleting --------------------------------------------------------------------

TEST_F(AgendaTest, DeletingAsksWithTheCustomerAndTheStartAndNoKeepsTheAppointment)
{
    // The question names the customer and the start, formatted as "mar 06/05/2025 09:30".
    addEvent(5, at(QDate(2025, 5, 6), 9, 30), at(QDate(2025, 5, 6), 10, 30), u"Cambio"_s, u"ROSSI MARIO"_s,
             u"AB123CD"_s);
    addEvent(6, at(today, 15), at(today, 16), u"Revisione"_s, u"D'ANGELO LUCIA"_s, u"EZ119PT"_s);
    openAgenda();
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    const QString
        question = u"Sei sicuro di voler cancellare l'appuntamento con ROSSI MARIO di mar 06/05/2025 09:30?"_s;

    // "Elimina..." on the selected item; No keeps it.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(5);
    // With no answer queued, the test expects the question to leave the row in place, just as No
    // does.
    testsupport::part<QPushButton>(*agenda, u"btDelete"_s)->click();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].kind, rovenzia::Dialogs::Kind::Question);
    EXPECT_EQ(messages()[0], question);
    EXPECT_EQ(eventCount(), 2);
    EXPECT_NE(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(5), nullptr);

    // Yes deletes the row and takes the item off the planner.
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<QPushButton>(*agenda, u"btDelete"_s)->click();
    EXPECT_EQ(eventCount(), 1);
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->item(5), nullptr);

    // Canc on the selected item asks the same way.
    rovenzia::Dialogs::reset();
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(6);
    // Focus is given to the planner so that Delete reaches it as a user's keystroke would.
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setFocus();
    QTest::keyClick(testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s), Qt::Key_Delete);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0],
              u"Sei sicuro di voler cancellare l'appuntamento con D'ANGELO LUCIA di mer 07/05/2025 15:00?"_s);
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 0);
    // With the last item deleted, nothing is selected, so delete is disabled.
    EXPECT_FALSE(testsupport::part<QPushButton>(*agenda, u"btDelete"_s)->isEnabled());
}

// ---- customer change -----------------------------------------------------------------

namespace {

// byCustomerSearch picks the route: the editor's button with the stubbed customer search, or a key
// set directly in the customer combo.
struct CustomerCase
{
    const char *name;
    QString code;
    QString companyName; // expected RAGSOCIALE
    QString plate;       // expected TARGA
    bool byCustomerSearch;
};

// 00011 has one vehicle with one mounted set. 00012 has one vehicle with two mounted sets, so its
// plate combo holds two rows and the plate is left empty. 99999 matches no customer, so no name is
// found.
const CustomerCase customerCases[] = {
    {"no vehicle: the plate stays empty", u"00010"_s, u"SENZA VEICOLI SRL"_s, QString(), false},
    {"one vehicle: its plate", u"00011"_s, u"UN VEICOLO SPA"_s, u"FG482KL"_s, true},
    {"one vehicle with two mounted sets: two rows, no plate", u"00012"_s, u"DUE TRENI SNC"_s, QString(), false},
    {"a code no customer has: no name", u"99999"_s, QString(), QString(), true},
};

} // namespace

TEST_F(AgendaTest, ChoosingACustomerCopiesTheNameAndFillsTheOnlyPlate)
{
    addCustomer(u"00010"_s, u"SENZA VEICOLI SRL"_s);
    addCustomer(u"00011"_s, u"UN VEICOLO SPA"_s, u"02 1234567"_s);
    addVehicle(u"FG482KL"_s, u"00011"_s, u"GOLF"_s);
    addMountedSet(u"FG482KL"_s, u"SCAFFALE 12"_s);
    addCustomer(u"00012"_s, u"DUE TRENI SNC"_s);
    addVehicle(u"EZ119PT"_s, u"00012"_s);
    addMountedSet(u"EZ119PT"_s, u"A1"_s);
    addMountedSet(u"EZ119PT"_s, u"A2"_s);
    addEvent(1, at(today, 9), at(today, 10), u"Prova"_s, u"VECCHIO CLIENTE"_s, u"OLD0001"_s);
    openAgenda();
    QString searched;
    // Stubs the customer search: it returns the code held in searched and a dummy name. The
    // expected names come from CLIENTI, so the dummy name must not reach the row.
    context().openers().selectCustomer = [&searched](QWidget *, QString &code, QString &name) {
        code = searched;
        name = u"non usato"_s;
        return true;
    };
    for (const CustomerCase &c : customerCases) {
        SCOPED_TRACE(c.name);
        testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(1);
        onEditor([&](TcxSchedulerEventCustomEditor &editor) {
            if (c.byCustomerSearch) {
                searched = c.code;
                testsupport::part<QPushButton>(editor, u"btnClearCliente"_s)->click();
            } else {
                // An ASSERT failing here returns from the action only. The fixture still closes
                // the editor afterwards.
                ASSERT_TRUE(testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->setKey(c.code));
                emit testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)
                    ->activated(testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->currentIndex());
            }
            db::DataSet *events = testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s);
            EXPECT_EQ(events->fieldByName(u"IDCLIENTE"_s).asString(), c.code);
            EXPECT_EQ(events->fieldByName(u"RAGSOCIALE"_s).asString(), c.companyName);
            EXPECT_EQ(events->fieldByName(u"TARGA"_s).asString(), c.plate);
            EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"edCLiente"_s)->text(), c.companyName);
            // A customer with one vehicle also fills the model, the location of the mounted set,
            // and the customer's phone.
            if (c.code == u"00011"_s) {
                EXPECT_EQ(testsupport::part<LookupComboBox>(editor, u"teTarga"_s)->key(), u"FG482KL"_s);
                EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"edModello"_s)->text(), u"GOLF"_s);
                EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teUbicazione1"_s)->text(), u"SCAFFALE 12"_s);
                EXPECT_EQ(testsupport::part<QLineEdit>(editor, u"teTelefono"_s)->text(), u"02 1234567"_s);
            }
            if (c.code == u"00012"_s) {
                EXPECT_EQ(testsupport::part<LookupComboBox>(editor, u"teTarga"_s)->count(), 2);
            }
            // "Annulla" discards the changes: the stored row and the dataset's current values both
            // go back to the old customer and plate.
            testsupport::part<QPushButton>(editor, u"btnCancel"_s)->click();
        });
        testsupport::part<QAction>(*agenda, u"acEdit"_s)->trigger();
        // "Annulla": the appointment keeps its customer.
        EXPECT_EQ(eventValue(1, u"RAGSOCIALE"_s).toString(), u"VECCHIO CLIENTE"_s);
        EXPECT_EQ(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->fieldByName(u"TARGA"_s).asString(),
                  u"OLD0001"_s);
    }
}

TEST_F(AgendaTest, TheCustomersNameIsStoredCutTo60AndThePlateTo15)
{
    // A name longer than the 60 characters kept.
    const QString longName = u"AUTOTRASPORTI E LOGISTICA INTEGRATA DEL NORD EST ITALIA S.R.L. UNIPERSONALE"_s;
    ASSERT_GT(longName.size(), 60);
    addCustomer(u"00001"_s, longName);
    // The plate has 19 characters. Only its first 15 are stored, giving "RIMORCHIO123456".
    addVehicle(u"RIMORCHIO1234567890"_s, u"00001"_s);
    // The row starts with a customer and a plate, so Ok passes the required-field check.
    addEvent(1, at(today, 9), at(today, 10), u"Prova"_s, u"X"_s, u"X"_s);
    openAgenda();
    testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->setSelectedItem(1);
    onEditor([&](TcxSchedulerEventCustomEditor &editor) {
        testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->setKey(u"00001"_s);
        emit testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)
            ->activated(testsupport::part<LookupComboBox>(editor, u"teRagSociale"_s)->currentIndex());
        testsupport::part<QPushButton>(editor, u"btnOk"_s)->click();
    });
    testsupport::part<QAction>(*agenda, u"acEdit"_s)->trigger();
    EXPECT_EQ(eventValue(1, u"RAGSOCIALE"_s).toString(), longName.left(60));
    EXPECT_EQ(eventValue(1, u"TARGA"_s).toString(), u"RIMORCHIO123456"_s);
    // Cutting the values shows no message.
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u" | "_s).toStdString();
}

// ---- printing ------------------------------------------------------------------------

TEST_F(AgendaTest, PrintingPutsAllRowsOfTheShownWeekOnOnePage)
{
    // One event from 06:00 to 08:00 on each day, Monday to Sunday, plus one from 22:00 to 23:30 on
    // Wednesday. The events lie at both ends of the day, so the printed page must cover every row,
    // not only working hours.
    for (int i = 0; i < 7; ++i)
        addEvent(i + 1, at(monday.addDays(i), 6), at(monday.addDays(i), 8), u"Mattino%1"_s.arg(i + 1), u"ROSSI"_s,
                 u"AB123CD"_s);
    addEvent(20, at(monday.addDays(2), 22), at(monday.addDays(2), 23, 30), u"Sera"_s);
    openAgenda();
    testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"agenda.pdf"_s);
    // The printer setup hook redirects output into a PDF in the temporary directory, so the result
    // can be read back.
    agenda->setPrinterSetup([&pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    testsupport::part<QAction>(*agenda, u"acPrinting"_s)->trigger();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u" | "_s).toStdString();
    EXPECT_EQ(pdfcheck::info(pdf).value(u"Pages"_s), u"1"_s);
    QStringList words;
    for (const pdfcheck::Word &w : pdfcheck::words(pdf))
        words << w.text;
    // Every row's time label must appear. Row r is labelled r × 1800 seconds after midnight; for
    // example, row 19 is labelled "09:30".
    for (int row = 0; row < rovenzia::Planner::RowCount; ++row) {
        const QString label = QTime(0, 0).addSecs(row * 1800).toString(u"HH:mm"_s);
        EXPECT_TRUE(words.contains(label)) << label.toStdString();
    }
    EXPECT_TRUE(words.contains(u"Mattino1"_s));
    EXPECT_TRUE(words.contains(u"Mattino7"_s));
    EXPECT_TRUE(words.contains(u"Sera"_s));
    // The first and last shown dates, Monday 5 May and Sunday 11 May, both appear.
    EXPECT_TRUE(words.contains(u"05/05/2025"_s));
    EXPECT_TRUE(words.contains(u"11/05/2025"_s));

    // "Anteprima stampa" prints the same way.
    QFile::remove(pdf);
    testsupport::part<QAction>(*agenda, u"acPrintPreview"_s)->trigger();
    EXPECT_EQ(pdfcheck::info(pdf).value(u"Pages"_s), u"1"_s);
}
