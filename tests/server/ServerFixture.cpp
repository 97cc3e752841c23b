/*
 * Drives a second copy of this test program as another workstation, and gives every server test
 * the same database and this process's context. Workstation starts the child, filtered to the
 * hidden OtherWorkstation.DISABLED_Run test, with the connection passed in its environment. It
 * then blocks until the child's first READY/END reply. send writes one command line and finish
 * collects reply lines up to END, so several commands can be queued before their replies are read.
 * ServerTest::SetUp restarts the shared server, seeds lookups and one customer, and builds the
 * context over them. A 20 ms timer then rejects whatever modal dialog is active.
 */
#include "tests/server/ServerFixture.h"

#include "database/DataSet.h"
#include "database/Database.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

Workstation::Workstation(const QString &remoteName, const QString &user, const QString &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ROVENZIA_WORKSTATION_DB"_s, remoteName);
    env.insert(u"ROVENZIA_WORKSTATION_USER"_s, user);
    env.insert(u"ROVENZIA_WORKSTATION_PASSWORD"_s, password);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_process.setProcessEnvironment(env);
    m_process.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=OtherWorkstation.DISABLED_Run"_s});
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("the other workstation did not start");
    // The child answers READY then END before it takes commands, so a connection failure shows up
    // here as an ERR line instead.
    const QStringList ready = finish(60000);
    if (!ready.contains(u"READY"_s))
        throw std::runtime_error("the other workstation did not connect: " + ready.join(u'|').toStdString());
}

Workstation::~Workstation()
{
    if (m_process.state() != QProcess::NotRunning) {
        // quit ends the child's read loop. Closing the write channel gives it end of input if quit
        // is not read, and kill follows after 10 s.
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void Workstation::send(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(5000);
}

QStringList Workstation::finish(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QStringList lines;
    for (;;) {
        // Output builds up in m_buffer across calls, so a partial line is kept for the next call.
        // Only protocol lines are kept, and anything else the child prints, such as gtest output,
        // is dropped.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
            m_buffer.remove(0, end + 1);
            if (line == u"END"_s)
                return lines;
            if (line.startsWith(u"OK"_s) || line.startsWith(u"ERR"_s) || line.startsWith(u"MSG"_s)
                || line.startsWith(u"CODE"_s) || line.startsWith(u"NUMBER"_s) || line == u"READY"_s)
                lines << line;
            continue;
        }
        // This is reached only when no whole line is buffered. A dead or silent child yields one
        // ERR line with its stderr, after any lines already read.
        if (m_process.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs) {
            lines << u"ERR the other workstation ended or did not answer: "_s
                         + QString::fromUtf8(m_process.readAllStandardError());
            return lines;
        }
        // Waits at most 100 ms, so the timeout and process checks come round at least that often.
        m_process.waitForReadyRead(100);
        m_buffer += m_process.readAllStandardOutput();
    }
}

QStringList Workstation::run(const QString &command, int timeoutMs)
{
    send(command);
    return finish(timeoutMs);
}

void ServerTest::SetUp()
{
    rovenzia::Dialogs::setScripted(true);
    rovenzia::Dialogs::reset();
    server().start(); // again, after a test that stopped it
    for (const char *sql :
         {"insert into LARGHEZZA values ('205', 205)", "insert into ALTEZZA values ('55', 55)",
          "insert into RAGGIO values ('16', 16)", "insert into CATEGORIA values ('AUTO', 'Autovettura')",
          "insert into MARCHE values ('PIRELLI', 'Pirelli')",
          "insert into G_UTENTI (COD_UTENTE, NOME, IS_ADMIN) values ('ADMIN', 'Amministratore', 'S')",
          "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00001', 'ROSSI')",
          "insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AB123CD', '00001', 'FIAT', 'PANDA')"})
        serverDb.exec(QString::fromLatin1(sql));
    // The context is built after the seed rows so that openLookups finds them.
    m_context = std::make_unique<rovenzia::AppContext>(serverDb.database());
    m_context->openLookups();
    m_context->applyLoginSetting();
    // The stored set's editor that a confirmed change-over opens at its end
    // is closed as a user who has seen it would.
    QObject::connect(&m_closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    m_closer.start(20);
}

void ServerTest::TearDown()
{
    m_context.reset();
    rovenzia::Dialogs::reset();
}

QVariant ServerTest::committed(const QString &sql, const QVariantMap &params)
{
    // Reads through serverDb's connection instead of the context's, so only data that is already
    // committed is seen.
    return serverDb.connect()->selectValue(sql, params);
}

int ServerTest::addSet(const QString &plate, const QString &type, bool mounted)
{
    // A mounted set gets FLG_MONTATE 'S' and FLG_STOCK 'N', and a stored set gets the reverse, so
    // exactly one flag is 'S'.
    serverDb.exec(u"insert into GOMME (TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
                  "FLG_MONTATE, FLG_STOCK) values (:T, :Y, '205', '55', '16', :M, :S)"_s,
                  {{u"T"_s, plate},
                   {u"Y"_s, type},
                   {u"M"_s, mounted ? u"S"_s : u"N"_s},
                   {u"S"_s, mounted ? u"N"_s : u"S"_s}});
    // The new key is taken as the highest ID_TRENO_GOMMA in the table.
    return serverDb.value(u"select max(ID_TRENO_GOMMA) from GOMME"_s).toInt();
}

QStringList ServerTest::messages()
{
    QStringList texts;
    // Questions are left out and every other kind is kept with its text unchanged, so tests can
    // count errors and notices without the confirmations they queued.
    for (const auto &shown : rovenzia::Dialogs::shownMessages())
        if (shown.kind != rovenzia::Dialogs::Kind::Question)
            texts << shown.text;
    return texts;
}
