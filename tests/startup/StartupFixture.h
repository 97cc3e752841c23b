#pragma once

#include "app/ConfigU.h"
#include "app/LoginU.h"
#include "app/StartU.h"
#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// Acts on windows as they appear: records each shown window's objectName and,
// once its modal loop runs, hands it to `handler`. A watchdog closes any modal
// window still open after a few seconds, so no test can hang on one.
class WindowRobot : public QObject
{
public:
    WindowRobot()
    {
        qApp->installEventFilter(this);
        m_watchdog.setInterval(5000);
        connect(&m_watchdog, &QTimer::timeout, this, [] {
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_watchdog.start();
    }
    ~WindowRobot() override { qApp->removeEventFilter(this); }

    QStringList shown;
    std::function<void(QWidget *)> handler;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            auto *window = static_cast<QWidget *>(watched);
            shown << window->objectName();
            QPointer<QWidget> guard(window);
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible() && handler)
                    handler(guard);
            });
        }
        return false;
    }

private:
    QTimer m_watchdog;
};

// What a scripted login dialog saw and did.
struct LoginScript
{
    // Credentials typed in turn; when they are used up and the dialog is
    // still open, "Annulla" is pressed.
    QList<std::pair<QString, QString>> attempts;
    QStringList proposedUsers; // edUsername's text as each dialog opened
    int dialogs = 0;
    QList<int> results; // LoginResult after each dialog's last action
};

// A main menu over a configuration window connected to a fresh test database
// with two users: ADMIN (administrator) and MARIO.
class MainMenuTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        addUser(u"ADMIN"_s, u"segreta"_s, u"S"_s);
        addUser(u"MARIO"_s, u"mario"_s, u"N"_s);
        robot.handler = [this](QWidget *window) { act(window); };
    }

    void TearDown() override
    {
        menu.reset();
        config.reset();
        context.reset();
        rovenzia::Dialogs::reset();
    }

    void addUser(const QString &code, const QString &password, const QString &admin)
    {
        testDb.exec(u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values (:c, :c, :p, :a)"_s,
                    {{u"c"_s, code}, {u"p"_s, hashOnce(password)}, {u"a"_s, admin}});
    }

    // A password hash costs a tenth of a second by design: one per password
    // for the whole run is enough.
    static QString hashOnce(const QString &password)
    {
        static QHash<QString, QString> hashes;
        auto found = hashes.find(password);
        if (found == hashes.end())
            found = hashes.insert(password, rovenzia::hashPassword(password));
        return found.value();
    }

    // Creates the configuration window as the start-up does, on the test
    // database with the login switch as given, then the main menu.
    void start(bool loginOn)
    {
        testDb.exec(u"update CONFIG set USELOGIN = :u"_s, {{u"u"_s, loginOn ? 1 : 0}});
        WriteSetting(u"DatabaseName"_s, testDb.path());
        context = std::make_unique<rovenzia::AppContext>();
        config = std::make_unique<TfrmConfig>(*context);
        config->FormCreate();
        ASSERT_TRUE(config->IsConnected());
        menu = std::make_unique<TfrmStart>(*context);
        menu->setConfigWindow(config.get());
    }

    // Shows the menu without its first idle login.
    void showMenu()
    {
        menu->FirstUpdateDone = true;
        menu->show();
        idle();
    }

    static void idle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void act(QWidget *window)
    {
        if (auto *login = qobject_cast<TfrmLogin *>(window)) {
            using testsupport::part;
            ++login_.dialogs;
            login_.proposedUsers << part<QLineEdit>(*login, u"edUsername"_s)->text();
            while (!login_.attempts.isEmpty() && login->isVisible()) {
                const auto [user, password] = login_.attempts.takeFirst();
                part<QLineEdit>(*login, u"edUsername"_s)->setText(user);
                part<QLineEdit>(*login, u"edPassword"_s)->setText(password);
                part<QPushButton>(*login, u"btnLogin"_s)->click();
            }
            login_.results << login->LoginResult;
            if (login->isVisible())
                part<QPushButton>(*login, u"btnCancel"_s)->click();
        } else if (window == config.get()) {
            config->done(QDialog::Rejected);
        } else if (auto *dialog = qobject_cast<QDialog *>(window)) {
            dialog->done(QDialog::Accepted);
        }
    }

    // The texts of the messages shown so far.
    static QStringList messages()
    {
        QStringList texts;
        for (const auto &shown : rovenzia::Dialogs::shownMessages())
            texts << shown.text;
        return texts;
    }

    bool configShown() const { return robot.shown.contains(u"frmConfig"_s); }

    // The menu's button `name`, and the text of its status bar.
    QToolButton *button(const QString &name) const { return testsupport::part<QToolButton>(*menu, name); }
    QString statusText() const { return testsupport::part<QStatusBar>(*menu, u"StatusBar"_s)->currentMessage(); }

    const rovenzia::LoginState &login() const { return context->login(); }

    WindowRobot robot;
    LoginScript login_;
    std::unique_ptr<rovenzia::AppContext> context;
    std::unique_ptr<TfrmConfig> config;
    std::unique_ptr<TfrmStart> menu;
};
