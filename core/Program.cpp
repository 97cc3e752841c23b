#include "core/Program.h"

#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "core/ConfigU.h"
#include "core/SplashScreenU.h"
#include "core/StartU.h"
#include "platform/widgets/Application.h"

#include <QApplication>
#include <memory>

using namespace Qt::StringLiterals;

// Not needed on Linux: a named mutex (it never stopped a second copy, and the
// engine's SuperClassic mode lets copies share the database file) and the
// switch that keeps Windows from ghosting a busy window (nothing does that
// here).
void StartProgram(const std::function<void(const QString &step)> &afterStep)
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

    frmStart = new TfrmStart();
    step(u"frmStart"_s);
    frmConfig = new TfrmConfig();
    // A failed connection only shows in the window; any other error of its
    // creation is reported and the run goes on.
    rovenzia::RovenziaApplication::guarded([] {
        frmConfig->FormCreate();
        return true;
    });
    step(u"frmConfig"_s);
    frmMainAgenda = new TfrmMainAgenda();
    step(u"frmMainAgenda"_s);
    frmPersLabels = new TfrmPersLabels();
    step(u"frmPersLabels"_s);

    splash->hide();
    step(u"splash hidden"_s);
    splash.reset();

    frmStart->show();
}

void DestroyLongLivedWindows()
{
    delete frmPersLabels;
    frmPersLabels = nullptr;
    delete frmMainAgenda;
    frmMainAgenda = nullptr;
    delete frmConfig;
    frmConfig = nullptr;
    delete frmStart;
    frmStart = nullptr;
}
