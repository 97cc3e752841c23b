/*
 * Exercises the main menu through the fixture's scripted login dialog and window robot: which
 * buttons ask for a login, which refuse a user other than ADMIN, how the exit button's caption
 * switches between Esci and Disconnetti, and what the status bar says afterwards. A table of
 * GateCase rows drives one parameterised test, each row choosing whether login is on and who is
 * connected, clicking one button and checking dialogs, messages and connection state. Further
 * tests cover the first idle moment, retries, the about box, a closed database, failing modules,
 * disabled buttons, the agenda window, the Italian exit question and version captions.
 */
#include "StartupFixture.h"

#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "app/FAbout.h"
#include "app/VersionText.h"
#include "app/WindowWiring.h"
#include "database/DataSet.h"
#include "platform/planner/Planner.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "platform/Errors.h"
#include "tests/support/WindowParts.h"

namespace {

// Message expected when someone other than ADMIN asks for the configuration.
const QString OnlyAdmin = u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s;
// Message expected for each refused login attempt; the retry test expects it seven times.
const QString Refused = u"Attenzione: nome utente o password errati! Accesso negato"_s;

// Who is logged in before the menu is shown: nobody, ADMIN or MARIO.
enum class Who { Nobody, Admin, User };
enum class Button { Config, Module, Exit };

// One row of the login-gate table: loginDialogs counts dialogs opened after setup,
// refusedAsNonAdmin expects the OnlyAdmin message, connectedAfter the connection state after the
// click.
struct GateCase
{
    const char *name;
    bool loginOn;
    Who who;
    Button button;
    QList<std::pair<QString, QString>> typed; // at the login dialog; cancelled when used up
    int loginDialogs;
    bool opened; // the configuration window or the module
    bool refusedAsNonAdmin;
    bool connectedAfter;
    const char *exitCaption; // the exit button's caption before the click
};

// Readable case names in test listings.
void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginGate : public MainMenuTest, public ::testing::WithParamInterface<GateCase>
{
};

// Credentials checkLogin accepts; the retry test varies them so they are refused.
const std::pair<QString, QString> Admin{u"ADMIN"_s, u"segreta"_s};
const std::pair<QString, QString> Mario{u"MARIO"_s, u"mario"_s};

// With login off nothing asks and every button opens. With login on and nobody connected, Config
// and modules ask once; MARIO logging in at Config is refused and left disconnected, while at a
// module he stays connected. A connected user's exit button reads Disconnetti and logs out; MARIO
// is refused the configuration without a dialog and stays connected.
const GateCase GateCases[] = {
    {"OffConfig", false, Who::Nobody, Button::Config, {}, 0, true, false, true, "Esci"},
    {"OffModule", false, Who::Nobody, Button::Module, {}, 0, true, false, true, "Esci"},
    {"OffExit", false, Who::Nobody, Button::Exit, {}, 0, false, false, true, "Esci"},
    {"OnNobodyConfigAdminLogsIn", true, Who::Nobody, Button::Config, {Admin}, 1, true, false, true, "Esci"},
    {"OnNobodyConfigUserLogsIn", true, Who::Nobody, Button::Config, {Mario}, 1, false, true, false, "Esci"},
    {"OnNobodyConfigCancel", true, Who::Nobody, Button::Config, {}, 1, false, false, false, "Esci"},
    {"OnNobodyModuleUserLogsIn", true, Who::Nobody, Button::Module, {Mario}, 1, true, false, true, "Esci"},
    {"OnNobodyModuleCancel", true, Who::Nobody, Button::Module, {}, 1, false, false, false, "Esci"},
    {"OnNobodyExit", true, Who::Nobody, Button::Exit, {}, 0, false, false, false, "Esci"},
    {"OnAdminConfig", true, Who::Admin, Button::Config, {}, 0, true, false, true, "Disconnetti"},
    {"OnAdminModule", true, Who::Admin, Button::Module, {}, 0, true, false, true, "Disconnetti"},
    {"OnAdminExitLogsOut", true, Who::Admin, Button::Exit, {}, 0, false, false, false, "Disconnetti"},
    {"OnUserConfigRefusedAtOnce", true, Who::User, Button::Config, {}, 0, false, true, true, "Disconnetti"},
    {"OnUserModule", true, Who::User, Button::Module, {}, 0, true, false, true, "Disconnetti"},
    {"OnUserExitLogsOut", true, Who::User, Button::Exit, {}, 0, false, false, false, "Disconnetti"},
};

} // namespace

TEST_P(LoginGate, DecidesWhoGetsThrough)
{
    const GateCase &c = GetParam();
    start(c.loginOn);
    // Logs in through the context itself, so no login dialog is counted.
    if (c.who == Who::Admin) {
        ASSERT_TRUE(context->checkLogin(Admin.first, Admin.second));
    }
    if (c.who == Who::User) {
        ASSERT_TRUE(context->checkLogin(Mario.first, Mario.second));
    }
    int moduleOpened = 0;
    // The module button calls this counter instead of opening a window.
    menu->setModuleOpener(button(u"btnMagazzino"_s), [&moduleOpened] { ++moduleOpened; });
    if (c.loginOn) {
        showMenu();
    } else {
        // Its first idle moment asks nobody: the administrator is the user.
        menu->show();
        idle();
        EXPECT_TRUE(menu->FirstUpdateDone);
        EXPECT_EQ(login_.dialogs, 0);
        EXPECT_EQ(statusText(), u"Utente connesso: ADMIN"_s);
    }
    EXPECT_EQ(button(u"btnEsci"_s)->text(), QString::fromLatin1(c.exitCaption));

    // Name and password pairs typed, in order, at the login dialogs the click opens.
    login_.attempts = c.typed;
    switch (c.button) {
    case Button::Config:
        button(u"btnConfig"_s)->click();
        EXPECT_EQ(configShown(), c.opened);
        break;
    case Button::Module:
        button(u"btnMagazzino"_s)->click();
        EXPECT_EQ(moduleOpened, c.opened ? 1 : 0);
        break;
    case Button::Exit:
        // Answers the exit question, if one is asked, with No so the menu stays; with Disconnetti
        // no question comes and the answer goes unused.
        rovenzia::Dialogs::queueAnswer(QMessageBox::No);
        button(u"btnEsci"_s)->click();
        break;
    }
    idle();

    EXPECT_EQ(login_.dialogs, c.loginDialogs);
    EXPECT_EQ(messages().contains(OnlyAdmin), c.refusedAsNonAdmin) << messages().join(u'|').toStdString();
    EXPECT_EQ(login().userConnected, c.connectedAfter);
    EXPECT_TRUE(menu->isVisible());
    if (c.button == Button::Exit) {
        // "Esci" asks before closing; "Disconnetti" logs out without a question.
        const bool asked = messages().contains(u"Vuoi uscire dal programma?"_s);
        EXPECT_EQ(asked, QString::fromLatin1(c.exitCaption) == u"Esci"_s);
        // After the click the caption reads Esci in every Exit case.
        EXPECT_EQ(button(u"btnEsci"_s)->text(), u"Esci"_s);
    }
    // The status bar names the connected user, or says nobody is connected.
    EXPECT_EQ(statusText(),
              login().userConnected ? u"Utente connesso: %1"_s.arg(login().currentUser) : u"Nessun utente connesso"_s);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, LoginGate, ::testing::ValuesIn(GateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, FirstIdleMomentAsksOnceAndTheNextModuleAsksAgain)
{
    start(true);
    int opened = 0;
    menu->setModuleOpener(button(u"btnAnagrafica"_s), [&opened] { ++opened; });
    menu->show();
    idle();
    // The first idle moment opens one login dialog proposing ADMIN; with no attempts queued it is
    // cancelled.
    ASSERT_EQ(login_.dialogs, 1);
    EXPECT_EQ(login_.proposedUsers.value(0), u"ADMIN"_s);
    EXPECT_EQ(statusText(), u"Nessun utente connesso"_s);
    EXPECT_TRUE(messages().isEmpty()); // a cancelled login says nothing

    // Idle moments after a cancelled first login do not ask again (the
    // about box opened and closed makes one).
    button(u"bbInfo"_s)->click();
    idle();
    EXPECT_EQ(login_.dialogs, 1);

    // A module click after that cancel asks again, and MARIO's login opens the module and turns
    // the exit button into Disconnetti.
    login_.attempts = {Mario};
    button(u"btnAnagrafica"_s)->click();
    idle();
    EXPECT_EQ(login_.dialogs, 2);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(statusText(), u"Utente connesso: MARIO"_s);
    EXPECT_EQ(button(u"btnEsci"_s)->text(), u"Disconnetti"_s);
}

TEST_F(MainMenuTest, DisconnettiLogsOutAndTheNextLoginProposesThatUser)
{
    start(true);
    int opened = 0;
    menu->setModuleOpener(button(u"btnPreventivi"_s), [&opened] { ++opened; });
    showMenu();
    login_.attempts = {Mario};
    button(u"btnPreventivi"_s)->click();
    idle();
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(button(u"btnEsci"_s)->text(), u"Disconnetti"_s);

    // Disconnetti logs out without a question and keeps MARIO as the current user.
    button(u"btnEsci"_s)->click();
    idle();
    EXPECT_FALSE(login().userConnected);
    EXPECT_EQ(login().currentUser, u"MARIO"_s);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(button(u"btnEsci"_s)->text(), u"Esci"_s);
    EXPECT_EQ(statusText(), u"Nessun utente connesso"_s);

    button(u"btnPreventivi"_s)->click(); // cancelled this time
    idle();
    // The dialog after the logout proposes MARIO, the last user, where the first one proposed
    // ADMIN.
    EXPECT_EQ(login_.proposedUsers, (QStringList{u"ADMIN"_s, u"MARIO"_s}));
    EXPECT_EQ(opened, 1);
}

TEST_F(MainMenuTest, AWrongPasswordCanBeRetriedWithoutLimit)
{
    start(true);
    int opened = 0;
    menu->setModuleOpener(button(u"btnStock"_s), [&opened] { ++opened; });
    showMenu();
    // Seven wrong pairs, using the right name or password in the wrong place, in the wrong case or
    // left empty, then the right one: all typed in one dialog, with one refusal message each.
    login_.attempts = {{u"ADMIN"_s, u"mario"_s},   {u"MARIO"_s, u"segreta"_s},
                       {u"admin"_s, u"segreta"_s}, {u"ADMIN"_s, QString()},
                       {QString(), u"segreta"_s},  {u"NESSUNO"_s, u"x"_s},
                       {u"ADMIN"_s, u"Segreta"_s}, Admin};
    button(u"btnStock"_s)->click();
    idle();
    EXPECT_EQ(login_.dialogs, 1);
    // The dialog records a single result, 1, after the accepted login.
    EXPECT_EQ(login_.results, QList<int>{1});
    EXPECT_EQ(messages(), QStringList(7, Refused));
    for (const auto &shown : rovenzia::Dialogs::shownMessages())
        EXPECT_EQ(shown.kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(login().isAdmin);
    EXPECT_EQ(login().currentUser, u"ADMIN"_s);
}

TEST_F(MainMenuTest, CancelAfterARefusedAttemptLeavesNobodyLoggedIn)
{
    start(true);
    int opened = 0;
    menu->setModuleOpener(button(u"btnCRM"_s), [&opened] { ++opened; });
    showMenu();
    login_.attempts = {{u"MARIO"_s, u"sbagliata"_s}};
    button(u"btnCRM"_s)->click();
    idle();
    // A cancel after a refusal records 2 and leaves nobody connected.
    EXPECT_EQ(login_.results, QList<int>{2});
    EXPECT_EQ(messages(), QStringList{Refused}); // the cancel itself says nothing
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(login().userConnected);
    EXPECT_EQ(statusText(), u"Nessun utente connesso"_s);
}

TEST_F(MainMenuTest, TheAboutBoxNeedsNoLogin)
{
    start(true);
    showMenu();
    button(u"bbInfo"_s)->click();
    idle();
    EXPECT_EQ(login_.dialogs, 0);
    EXPECT_TRUE(robot.shown.contains(u"fmAbout"_s));
}

TEST_F(MainMenuTest, WithoutADatabaseEveryModuleOpensWithoutLogin)
{
    start(true);
    // With the database closed, every module opens with no login dialog.
    context->database().close();
    int opened = 0;
    menu->setModuleOpener(button(u"btnCambioGomme"_s), [&opened] { ++opened; });
    showMenu();
    button(u"btnCambioGomme"_s)->click();
    idle();
    EXPECT_EQ(login_.dialogs, 0);
    EXPECT_EQ(opened, 1);
}

TEST_F(MainMenuTest, AnErrorInsideAModuleIsShownAndTheMenuStaysUsable)
{
    start(false);
    int opened = 0;
    // The opener throws each time; the menu shows the message and accepts the next click.
    menu->setModuleOpener(button(u"btnAnagrafica"_s), [&opened] {
        ++opened;
        throw rovenzia::Error(u"Errore nel modulo"_s);
    });
    showMenu();
    button(u"btnAnagrafica"_s)->click();
    button(u"btnAnagrafica"_s)->click();
    idle();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(messages(), (QStringList{u"Errore nel modulo"_s, u"Errore nel modulo"_s}));
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MainMenuTest, AModuleWithoutAWindowIsADisabledButton)
{
    start(false);
    // An empty opener disables the button; setting a real one enables it again.
    menu->setModuleOpener(button(u"btnCRM"_s), {});
    EXPECT_FALSE(button(u"btnCRM"_s)->isEnabled());
    int opened = 0;
    menu->setModuleOpener(button(u"btnCRM"_s), [&opened] { ++opened; });
    EXPECT_TRUE(button(u"btnCRM"_s)->isEnabled());
    button(u"btnCRM"_s)->click();
    EXPECT_EQ(opened, 1);
    // The fixed buttons are unaffected by module openers.
    for (QToolButton *button : {button(u"btnConfig"_s), button(u"bbInfo"_s), button(u"btnEsci"_s)})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(MainMenuTest, TheAgendaWindowIsShownAndKeptForTheRun)
{
    // One event on the day the clock below returns.
    testDb.exec(u"insert into AGD_EVENTS (ID, EVENT_START, EVENT_FINISH, CAPTION, LABELCOLOR) "
                u"values (1, '2025-05-07 09:00', '2025-05-07 10:00', 'Cambio gomme', 1475574)"_s);
    start(false);
    // The clock is fixed at 2025-05-07 10:00, so the agenda opens on that day.
    context->setClock([] { return QDateTime(QDate(2025, 5, 7), QTime(10, 0)); });
    auto agenda = std::make_unique<TfrmMainAgenda>(*context);
    TfrmPersLabels labels(*context);
    wireAgenda(*context, *agenda, labels);
    // The main menu wires the agenda's button itself.
    EXPECT_TRUE(button(u"btnAgenda"_s)->isEnabled());
    showMenu();
    QList<bool> openWhileShown;
    QList<QDate> daysShown;
    // While the agenda is shown, records whether its events table is open and which day its
    // planner starts on, then moves it to 1 June before passing the window to act.
    robot.handler = [&](QWidget *window) {
        if (window == agenda.get()) {
            openWhileShown << testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->isActive();
            daysShown << testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->firstDate();
            agenda->VaiAData(QDate(2025, 6, 1)); // gone again at the next opening
        }
        act(window);
    };
    button(u"btnAgenda"_s)->click();
    // After the first opening the events table is already closed again.
    EXPECT_FALSE(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->isActive());
    button(u"btnAgenda"_s)->click();
    idle();
    EXPECT_EQ(robot.shown.count(agenda->objectName()), 2);
    EXPECT_EQ(openWhileShown, (QList<bool>{true, true}));
    // Both openings start on the clock's day despite the move to 1 June in between.
    EXPECT_EQ(daysShown, (QList<QDate>{QDate(2025, 5, 7), QDate(2025, 5, 7)}));
    EXPECT_EQ(agenda->labelStore(), &labels);
    EXPECT_FALSE(agenda->isVisible());
    // Its data is closed between openings.
    EXPECT_FALSE(testsupport::part<db::DataSet>(*agenda, u"tbEvents"_s)->isActive());
    // The day source holds no items once the agenda is closed.
    EXPECT_EQ(testsupport::part<rovenzia::PlannerModel>(*agenda, u"DBDaySource"_s)->count(), 0);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainMenuTest, TheExitQuestionHasItalianButtonsAndNoKeepsTheProgram)
{
    // Real message boxes with the Italian translation: the handler reads the question and the
    // button captions, stripping the & accelerator marks, and answers No.
    rovenzia::installItalianTranslations(*qApp);
    rovenzia::Dialogs::setScripted(false);
    start(false);
    showMenu();
    QStringList buttons;
    QString text;
    robot.handler = [&](QWidget *window) {
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(u'&');
            box->button(QMessageBox::No)->click();
        }
    };
    // The window's close box asks the same question as the exit button.
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            button(u"btnEsci"_s)->click();
        else
            menu->close();
        idle();
        EXPECT_TRUE(menu->isVisible());
    }
    EXPECT_EQ(text, u"Vuoi uscire dal programma?"_s);
    buttons.sort();
    // Two questions with a No and a Sì each, sorted.
    EXPECT_EQ(buttons, (QStringList{u"No"_s, u"No"_s, u"Sì"_s, u"Sì"_s}));

    // Back to scripted dialogs, a Yes lets the exit button close the menu.
    rovenzia::Dialogs::setScripted(true);
    rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
    button(u"btnEsci"_s)->click();
    idle();
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MainMenuTest, CaptionsCarryTheBuildsVersion)
{
    start(false);
    // The title carries major.minor.patch from the build's version macros; the about box adds the
    // build number.
    EXPECT_EQ(menu->windowTitle(), u"Rovenzia - Menù principale - Versione %1.%2.%3"_s.arg(ROVENZIA_VERSION_MAJOR)
                                       .arg(ROVENZIA_VERSION_MINOR)
                                       .arg(ROVENZIA_VERSION_PATCH));
    TfmAbout about;
    EXPECT_EQ(about.windowTitle(), u"Informazioni"_s);
    EXPECT_EQ(testsupport::part<QLabel>(about, u"lbVersion"_s)->text(),
              u"Versione %1.%2 (Build %3.%4)"_s.arg(ROVENZIA_VERSION_MAJOR)
                  .arg(ROVENZIA_VERSION_MINOR)
                  .arg(ROVENZIA_VERSION_PATCH)
                  .arg(ROVENZIA_VERSION_BUILD));
    EXPECT_EQ(testsupport::part<QLabel>(about, u"lbAppName"_s)->text(), QCoreApplication::applicationName());
}

TEST(versionText, FillsTheNumbersInOrder)
{
    struct Case
    {
        const char *format;
        const char *expected;
    };
    // versionText fills each %d with the next of the four numbers; surplus numbers are dropped and
    // text without %d is unchanged. For example, "Versione %d.%d (Build %d.%d)" with 2, 0, 11, 305
    // gives "Versione 2.0 (Build 11.305)".
    const Case cases[] = {
        {"Versione %d.%d.%d", "Versione 2.0.11"},
        {" - Versione %d.%d.%d", " - Versione 2.0.11"},
        {"Versione %d.%d (Build %d.%d)", "Versione 2.0 (Build 11.305)"},
        {"Versione", "Versione"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(versionText(QString::fromUtf8(c.format), 2, 0, 11, 305), QString::fromUtf8(c.expected)) << c.format;
}

// A module button's object name and the object name of the window its click should show.
struct ModuleCase
{
    const char *button;
    const char *window;
};

void PrintTo(const ModuleCase &c, std::ostream *os)
{
    *os << c.button;
}

class ModuleButton : public MainMenuTest, public ::testing::WithParamInterface<ModuleCase>
{
};

// A click on a module's button opens its window.
TEST_P(ModuleButton, OpensItsWindow)
{
    start(false);
    showMenu();
    auto *button = menu->findChild<QToolButton *>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // A real mouse click, going through the button's event handling rather than click().
    QTest::mouseClick(button, Qt::LeftButton);
    idle();
    // robot.shown lists the object names of the windows shown, printed on failure.
    EXPECT_TRUE(robot.shown.contains(QString::fromLatin1(GetParam().window))) << robot.shown.join(u","_s).toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

// Three module buttons and their windows; each case is named after its button.
INSTANTIATE_TEST_SUITE_P(MainMenu, ModuleButton,
                         ::testing::Values(ModuleCase{"btnCRM", "frmRichiami"},
                                           ModuleCase{"btnMagazzino", "frmRicercaMagazzino"},
                                           ModuleCase{"btnPreventivi", "frmPreventivi"}),
                         [](const auto &info) { return std::string(info.param.button); });
