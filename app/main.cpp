// Rovenzia: start-up, the message loop, and the windows' end at exit.
#include "app/Program.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

#include <QFileInfo>

int main(int argc, char **argv)
{
    // The program's folder is the embedded engine's root (its firebird.conf
    // and plugins lie beside the executable): set before any Firebird call.
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty())
        exe = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    qputenv("FIREBIRD", QFileInfo(exe).absolutePath().toLocal8Bit());

    rovenzia::RovenziaApplication app(argc, argv);
    rovenzia::installItalianTranslations(app);
    endOnTerminationSignals();
    startUp();
    const int result = wasEndedBySignal() ? 0 : app.exec();
    destroyLongLivedWindows();
    return result;
}
