#include "platform/Shell.h"

#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> instance;
    return instance;
}

struct OpenerProgram
{
    QString program = u"xdg-open"_s;
    int waitMs = 5000;
};

OpenerProgram &openerProgram()
{
    static OpenerProgram instance;
    return instance;
}

// Openers still running after the wait, kept until they end; still held
// when the program exits, so the viewers they started stay open.
QList<QProcess *> &runningOpeners()
{
    static auto *instance = new QList<QProcess *>;
    return *instance;
}
} // namespace

bool openDocument(const QString &path)
{
    if (opener())
        return opener()(path);

    // The opener outlives this call when it is still running at the end of
    // the wait (a viewer it runs in the foreground): it deletes itself.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const auto release = [process] {
        runningOpeners().removeOne(process);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, release);
    QObject::connect(process, &QProcess::errorOccurred, process, [release](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            release();
    });

    QEventLoop loop;
    bool done = false, opened = false;
    QObject::connect(process, &QProcess::finished, &loop, [&](int exitCode, QProcess::ExitStatus status) {
        done = true;
        opened = status == QProcess::NormalExit && exitCode == 0;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(openerProgram().waitMs, &loop, &QEventLoop::quit);
    process->start(openerProgram().program, {path});
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // Still running: the opener has handed the file to an application
        // that keeps it in the foreground.
        QObject::disconnect(process, nullptr, &loop, nullptr);
        runningOpeners().append(process);
        return true;
    }
    // Ended (or never started): gone at once, its pending deletion with it.
    delete process;
    return opened;
}

void setDocumentOpenerProgram(const QString &program, int waitMs)
{
    openerProgram().program = program.isEmpty() ? u"xdg-open"_s : program;
    openerProgram().waitMs = waitMs;
}

void setDocumentOpener(std::function<bool(const QString &path)> function)
{
    opener() = std::move(function);
}

} // namespace rovenzia
