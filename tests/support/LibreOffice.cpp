/*
 * Runs soffice headless to convert files, one run at a time across every process, through a lock
 * file in the temporary folder. Each run gets its own temporary HOME and profile and its own
 * process group, so a run that overruns its limit can be killed whole. Every failure gives an
 * empty result and an error text, which includes the machine's load when a limit was hit.
 * officeCsv converts to CSV through libreOfficeConvert and reads the result back with a
 * quote-aware parser.
 */
#include "tests/support/LibreOffice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// RFC 4180 fields: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote: "a""b" gives a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote outside quotes opens quoting anywhere in a field and is not kept.
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // "\r\n" ends one row, not two; an empty line still gives a row with one empty field.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last row that has no line break after it; "a,b\n" gives one row, because the newline
    // left field and row empty.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

QString machineLoad()
{
    QFile load(u"/proc/loadavg"_s);
    // The first three fields of /proc/loadavg, or "?" when it cannot be read.
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(u' ', 0, 2) : u"?"_s;
}

// The whole process group: soffice is a script whose office process
// outlives a kill of the script alone.
void killGroup(QProcess &process)
{
    // A negative pid signals the whole process group; setsid in the child made its group id equal
    // to its pid. The wait then reaps it.
    if (process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
    process.waitForFinished(10'000);
}

} // namespace

bool libreOfficeInstalled()
{
    return !QStandardPaths::findExecutable(u"soffice"_s).isEmpty();
}

QString libreOfficeConvert(const QString &file, const QString &filter, const QString &extension, const QString &outDir,
                           QString *error, qint64 *convertMs)
{
    // Generous: a run alone takes about ten seconds, a loaded sanitizer run
    // several times that; the test's own limit is ten minutes.
    constexpr int LockWaitMs = 300'000, ConvertMs = 240'000;
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        *error = u"soffice not found (scripts/setup installs libreoffice-calc-nogui)"_s;
        return {};
    }
    QLockFile lock(QDir::temp().filePath(u"rovenzia-tests-soffice.lock"_s));
    lock.setStaleLockTime(0); // only a holder that died frees it, never the age of a long run
    // Waits up to five minutes; on timeout the error names the holder's pid from the lock file.
    if (!lock.tryLock(LockWaitMs)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        *error = u"another LibreOffice run (process %1) held the lock for more than %2 s; load %3"_s.arg(pid)
                     .arg(LockWaitMs / 1000)
                     .arg(machineLoad());
        return {};
    }
    QTemporaryDir work;
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, work.path()); // nothing of the user's
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    office.setProcessEnvironment(env);
    // Runs in the child before soffice starts, making it the leader of a new group that killGroup
    // can reach.
    office.setChildProcessModifier([] { ::setsid(); });
    QElapsedTimer clock;
    clock.start();
    // The profile lives under the temporary folder as a file URL, so nothing persists between
    // runs; --norestore skips crash recovery.
    office.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(work.filePath(u"profile"_s)).toString(),
                           u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, filter, u"--outdir"_s, outDir, file});
    const bool finished = office.waitForFinished(ConvertMs);
    // The clock starts after the lock is held, so the time excludes waiting for another run.
    if (convertMs)
        *convertMs = clock.elapsed();
    if (!finished) {
        killGroup(office);
        *error = u"LibreOffice did not convert %1 within %2 s; load %3"_s.arg(file)
                     .arg(ConvertMs / 1000)
                     .arg(machineLoad());
        return {};
    }
    // The name soffice writes is the input's complete base name plus the extension:
    // "report.v2.ods" with "csv" gives outDir/report.v2.csv.
    const QString written = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    // A zero exit alone is not taken as success; the expected file must exist too.
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 || !QFileInfo::exists(written)) {
        *error = u"LibreOffice wrote no %1 (exit %2): %3 %4"_s.arg(written)
                     .arg(office.exitCode())
                     .arg(QString::fromLocal8Bit(office.readAllStandardError()),
                          QString::fromLocal8Bit(office.readAllStandardOutput()));
        return {};
    }
    return written;
}

QList<QStringList> officeCsv(const QString &file, QString *error)
{
    QTemporaryDir work;
    // The CSV goes into a subfolder of a temporary folder that is removed when this function
    // returns, after the file has been read.
    const QString csvPath = libreOfficeConvert(file, u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"csv"_s,
                                               work.filePath(u"csv"_s), error);
    if (csvPath.isEmpty())
        return {};
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + csvPath;
        return {};
    }
    return parseCsv(QString::fromUtf8(csv.readAll()));
}

} // namespace testsupport
