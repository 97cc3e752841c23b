#pragma once

#include <QString>
#include <functional>

// The program block: brings the system up in its fixed order and, after the
// message loop, destroys the long-lived windows.

// Shows the splash, sets the application's title, creates the main menu, the
// configuration window (which connects to the database), the agenda window
// and the appointment-label store, hides and destroys the splash and shows
// the main menu. The application object must exist. `afterStep`, when given,
// runs after each step with the step's name ("splash", "title", "frmStart",
// "frmConfig", "frmMainAgenda", "frmPersLabels", "splash hidden").
void startUp(const std::function<void(const QString &step)> &afterStep = {});

class TfrmConfig;
class TfrmMainAgenda;
class TfrmPersLabels;
class TfrmStart;
namespace rovenzia {
class AppContext;
}
// The run's context and long-lived windows while the program is up (null
// before their step of the start-up and after destroyLongLivedWindows).
rovenzia::AppContext *programContext();
TfrmStart *programMainMenu();
TfrmConfig *programConfigWindow();
TfrmMainAgenda *programAgenda();
TfrmPersLabels *programLabelStore();

// Destroys the long-lived windows, the last created first; the configuration
// window takes the database connection with it (committing what is pending).
void destroyLongLivedWindows();

// SIGTERM and SIGINT end the run in order: edits not yet saved are dropped
// (nothing half-made is posted), the connection closes and every message
// loop ends; main() then destroys the windows as after a normal exit. The
// connection is the given context's, else the program's own.
void endOnTerminationSignals(rovenzia::AppContext *appContext = nullptr);
// True once such a signal came (during the start-up, before the message
// loop: main() then does not start it).
bool wasEndedBySignal();
