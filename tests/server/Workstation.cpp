// The other workstation: this test program run again as a second process
// with its own connection over TCP, taking one command per line on its
// standard input and answering each with lines that end in "END".
#include "tests/server/ServerFixture.h"

#include "customers/AnagraficaDettU.h"
#include "customers/CambioGommeU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "platform/Errors.h"
#include "sales/DettaglioPreventivoU.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

using testsupport::part;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Each message the windows showed while a command ran, on one line.
void reportMessages()
{
    for (const auto &shown : rovenzia::Dialogs::shownMessages())
        if (shown.kind != rovenzia::Dialogs::Kind::Question)
            say(u"MSG "_s + QString(shown.text).replace(u'\n', u' '));
    rovenzia::Dialogs::reset();
}

class Driver
{
public:
    explicit Driver(db::Database &database)
        : m_database(database)
        , m_context(database)
    {
        m_context.openLookups();
        m_context.applyLoginSetting();
    }

    void run(const QString &line)
    {
        const QString command = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (command == u"sql"_s) {
            m_database.execute(rest);
            say(u"OK"_s);
        } else if (command == u"value"_s) {
            say(u"OK "_s + m_database.selectValue(rest).toString());
        } else if (command == u"begin"_s) {
            m_work = std::make_unique<db::UnitOfWork>(m_database);
            say(u"OK"_s);
        } else if (command == u"commit"_s) {
            m_work->commit();
            m_work.reset();
            say(u"OK"_s);
        } else if (command == u"rollback"_s) {
            m_work.reset();
            say(u"OK"_s);
        } else if (command == u"procedure-changeover"_s) {
            // The procedure alone, inside the unit begun before (held open).
            db::StoredProc proc(m_database, u"CAMBIA_GOMME"_s);
            proc.setParam(u"TARGA"_s, rest.section(u' ', 0, 0));
            proc.setParam(u"IDTRENOMONTATE"_s, rest.section(u' ', 1, 1).toInt());
            proc.setParam(u"IDTRENOSTOCK"_s, rest.section(u' ', 2, 2).toInt());
            proc.execProc();
            say(u"OK"_s);
        } else if (command == u"window-changeover"_s) {
            windowChangeOver(rest);
        } else if (command == u"customers"_s) {
            newCustomers(rest.toInt());
        } else if (command == u"quotes"_s) {
            newQuotes(rest.toInt());
        } else if (command == u"wait-for"_s) {
            while (!QFile::exists(rest))
                QThread::msleep(1);
            say(u"OK"_s);
        } else {
            say(u"ERR unknown command "_s + command);
        }
    }

private:
    // The change-over window on a plate, its button pressed, every question
    // after the swap answered No.
    void windowChangeOver(const QString &plate)
    {
        TfrmCambioGomme window(m_context);
        window.show();
        window.ImpostaTarga(plate);
        rovenzia::Dialogs::queueAnswer(QMessageBox::Yes);
        QTest::mouseClick(part<QPushButton>(window, u"btnCambioGomme"_s), Qt::LeftButton);
        say(u"OK"_s);
    }

    // New customers through the customer window, as a user types them.
    void newCustomers(int count)
    {
        for (int i = 0; i < count; ++i) {
            TfrmAnagraficaDett window(m_context);
            window.ApriCliente(QString());
            window.show();
            QTest::keyClicks(part<QLineEdit>(window, u"teRagSociale"_s), u"cliente %1"_s.arg(i));
            QTest::mouseClick(part<QPushButton>(window, u"btnOk"_s), Qt::LeftButton);
            say(u"CODE "_s + window.savedCode());
        }
        say(u"OK"_s);
    }

    // New quotes through the quote editor, each saved with "Salva".
    void newQuotes(int count)
    {
        for (int i = 0; i < count; ++i) {
            TfrmDettaglioPreventivo window(m_context);
            window.ApriPreventivo(-1);
            window.show();
            QTest::mouseClick(testsupport::part<QPushButton>(window, u"btnSalva"_s), Qt::LeftButton);
            say(u"NUMBER "_s + testsupport::part<QLineEdit>(window, u"teNumero"_s)->text());
        }
        say(u"OK"_s);
    }

    db::Database &m_database;
    rovenzia::AppContext m_context;
    std::unique_ptr<db::UnitOfWork> m_work;
};

} // namespace

// Run by Workstation (ServerFixture.cpp) only: its database, user and password
// come in the environment.
TEST(OtherWorkstation, DISABLED_Run)
{
    rovenzia::Dialogs::setScripted(true);
    db::Database database;
    database.setDatabaseName(qEnvironmentVariable("ROVENZIA_WORKSTATION_DB"));
    database.setUserName(qEnvironmentVariable("ROVENZIA_WORKSTATION_USER"));
    database.setPassword(qEnvironmentVariable("ROVENZIA_WORKSTATION_PASSWORD"));
    database.open();
    Driver driver(database);
    // A window the change-over opens after the swap (the stored set's
    // editor) is closed as a user who has seen it would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(20);
    say(u"READY"_s);
    say(u"END"_s);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command == u"quit"_s)
            break;
        try {
            driver.run(command);
        } catch (const rovenzia::Error &e) {
            say(u"ERR "_s + QString(e.message()).replace(u'\n', u' '));
        } catch (const std::exception &e) {
            say(u"ERR "_s + QString::fromUtf8(e.what()));
        }
        reportMessages();
        say(u"END"_s);
    }
}
