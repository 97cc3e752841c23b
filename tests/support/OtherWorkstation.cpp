/*
 * Acts as a second client of the same Firebird database by feeding SQL to isql-fb child processes
 * on standard input. run uses a short-lived process that commits and quits. hold keeps m_held open
 * with an uncommitted transaction until release rolls it back, and the destructor calls release.
 */
#include "tests/support/OtherWorkstation.h"

#include <QDeadlineTimer>
#include <stdexcept>

namespace testsupport {

namespace {
constexpr int WaitMs = 60000;
const QByteArray HeldMark = QByteArrayLiteral("ROWS_HELD_NOW");
} // namespace

OtherWorkstation::OtherWorkstation(QString databasePath)
    : m_path(std::move(databasePath))
{
}

OtherWorkstation::~OtherWorkstation()
{
    release();
}

void OtherWorkstation::start(QProcess &process)
{
    // Merged channels put isql's error messages into the output that the exceptions carry.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -bail: the first failing statement ends the run with an error code.
    process.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                                              QStringLiteral("SYSDBA"), m_path});
    if (!process.waitForStarted(WaitMs))
        throw std::runtime_error("isql-fb did not start");
}

void OtherWorkstation::run(const QString &sql)
{
    QProcess process;
    start(process);
    process.write((sql + QStringLiteral("\ncommit;\nquit;\n")).toUtf8());
    // Closing standard input lets isql reach the end of its script and exit.
    process.closeWriteChannel();
    if (!process.waitForFinished(WaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("the other workstation failed: " + process.readAll().toStdString());
}

void OtherWorkstation::hold(const QString &sql)
{
    // Only one held session exists at a time, so any earlier one is rolled back first.
    release();
    start(m_held);
    m_held.write(
        (sql + QStringLiteral("\nselect '%1' from RDB$DATABASE;\n").arg(QString::fromLatin1(HeldMark))).toUtf8());
    QByteArray output;
    const QDeadlineTimer deadline(WaitMs);
    // The marker is printed only after every statement before it has run; with -bail a failing
    // statement ends the process instead, and the NotRunning check turns that into an exception.
    while (!output.contains(HeldMark)) {
        if (m_held.state() == QProcess::NotRunning || deadline.hasExpired())
            throw std::runtime_error("the other workstation could not hold the rows: " + output.toStdString());
        m_held.waitForReadyRead(100);
        output += m_held.readAll();
    }
}

void OtherWorkstation::release()
{
    if (m_held.state() == QProcess::NotRunning)
        return;
    // Rolling back undoes the held changes and frees their locks; an isql that does not quit
    // within WaitMs is killed.
    m_held.write("rollback;\nquit;\n");
    m_held.closeWriteChannel();
    if (!m_held.waitForFinished(WaitMs)) {
        m_held.kill();
        m_held.waitForFinished(WaitMs);
    }
}

} // namespace testsupport
