#include "app/Program.h"

#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "app/ConfigU.h"
#include "app/SplashScreenU.h"
#include "app/StartU.h"
#include "app/WindowWiring.h"
#include "core/AppContext.h"
#include "core/DamagedSettings.h"
#include "database/Database.h"
#include "platform/TerminationSignals.h"
#include "platform/widgets/Application.h"

#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The run's shared services and its long-lived windows; they outlive every
// other window.
std::unique_ptr<rovenzia::AppContext> context;
TfrmStart *mainMenu = nullptr;
TfrmConfig *configWindow = nullptr;
TfrmMainAgenda *agendaWindow = nullptr;
TfrmPersLabels *labelStore = nullptr;

// The start-up's report of a failed connection: the reason as the
// configuration window shows it, and the settings it used (never the password).
QString unreachableDatabaseText()
{
    const rovenzia::ConnectionParameters p = context->connectionParameters();
    return u"Impossibile collegarsi al database: i moduli non potranno leggere né salvare dati finché la "
           "connessione non riesce.\n\n%1\n\nControllare in Configurazione i parametri di accesso al database "
           "(Server: \"%2\", Database: \"%3\", Utente: \"%4\" e la password), che il server sia acceso e "
           "raggiungibile, poi premere \"Test Connessione\"."_s.arg(configWindow->connectionError(), p.host,
                                                                    p.databaseName, p.user);
}
} // namespace

// Not needed on Linux: a named mutex (it never stopped a second copy, and the
// engine's SuperClassic mode lets copies share the database file) and the
// switch that keeps Windows from ghosting a busy window (nothing does that
// here).
void startUp(const std::function<void(const QString &step)> &afterStep)
{
    auto step = [&afterStep](const QString &name) {
        if (afterStep)
            afterStep(name);
    };

    auto splash = std::make_unique<TfrmSplashScreen>();
    splash->show();
    // Drawn at once, before the long steps that follow.
    QCoreApplication::processEvents();
    splash->repaint();
    step(u"splash"_s);

    QApplication::setApplicationName(u"Rovenzia"_s);
    step(u"title"_s);

    context = std::make_unique<rovenzia::AppContext>();
    wireWindowOpeners(*context);
    mainMenu = new TfrmStart(*context);
    step(u"frmStart"_s);
    configWindow = new TfrmConfig(*context);
    mainMenu->setConfigWindow(configWindow);
    // A failed connection only shows in the window; any other error of its
    // creation is reported and the run goes on.
    rovenzia::RovenziaApplication::guarded([] {
        configWindow->FormCreate();
        return true;
    });
    step(u"frmConfig"_s);
    agendaWindow = new TfrmMainAgenda(*context);
    step(u"frmMainAgenda"_s);
    labelStore = new TfrmPersLabels(*context);
    wireAgenda(*context, *agendaWindow, *labelStore);
    step(u"frmPersLabels"_s);

    splash->hide();
    step(u"splash hidden"_s);
    splash.reset();

    mainMenu->show();
    // A settings file that cannot be read is said at once: the program runs
    // on the defaults and leaves the file as it is.
    QTimer::singleShot(0, mainMenu, [] { rovenzia::reportDamagedSettings(mainMenu); });
    // A database that cannot be reached is said at once, with the settings
    // to check, over the main menu (which stays usable): otherwise the user
    // would learn it only from the first module opened.
    if (!configWindow->IsConnected())
        QTimer::singleShot(0, mainMenu, [] {
            if (configWindow && !configWindow->IsConnected())
                rovenzia::Dialogs::warning(unreachableDatabaseText(), configWindow->connectionErrorDetails(),
                                           rovenzia::Dialogs::defaultCaption(), mainMenu);
        });
}

rovenzia::AppContext *programContext()
{
    return context.get();
}

TfrmStart *programMainMenu()
{
    return mainMenu;
}

TfrmConfig *programConfigWindow()
{
    return configWindow;
}

TfrmMainAgenda *programAgenda()
{
    return agendaWindow;
}

TfrmPersLabels *programLabelStore()
{
    return labelStore;
}

void destroyLongLivedWindows()
{
    delete labelStore;
    labelStore = nullptr;
    delete agendaWindow;
    agendaWindow = nullptr;
    delete configWindow;
    configWindow = nullptr;
    delete mainMenu;
    mainMenu = nullptr;
    // Last: the connection, committing nothing half-made (every save is
    // committed as it succeeds).
    context.reset();
}

namespace {
bool endedBySignal = false;
}

void endOnTerminationSignals(rovenzia::AppContext *appContext)
{
    auto *termination = new rovenzia::TerminationSignals(qApp);
    QObject::connect(termination, &rovenzia::TerminationSignals::received, qApp, [appContext] {
        endedBySignal = true;
        if (rovenzia::AppContext *c = appContext ? appContext : context.get())
            c->database().shutDown();
        QCoreApplication::exit(0); // every message loop running now ends
    });
}

bool wasEndedBySignal()
{
    return endedBySignal;
}
