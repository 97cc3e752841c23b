#pragma once

#include "app/ConfigU.h"
#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowParts.h"

#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// A configuration window on a fresh test database, with a program folder of
// its own (where "firebird.conf" may or may not be) and scripted dialogs.
class ConfigTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        ASSERT_TRUE(programDir.isValid());
    }
    void TearDown() override
    {
        window.reset();
        context.reset();
        rovenzia::Dialogs::reset();
    }

    const rovenzia::LoginState &login() const { return context->login(); }

    // A window connected to the test database through the settings.
    TfrmConfig &connectedWindow()
    {
        WriteSetting(u"DatabaseName"_s, testDb.path());
        TfrmConfig &w = newWindow();
        w.LoadSettings();
        w.ConnectDatabase();
        EXPECT_TRUE(w.IsConnected()) << testsupport::part<QLineEdit>(w, u"edErrors"_s)->text().toStdString();
        return w;
    }

    TfrmConfig &newWindow()
    {
        window.reset();
        context = std::make_unique<rovenzia::AppContext>();
        window = std::make_unique<TfrmConfig>(*context);
        window->setProgramFolder(programDir.path());
        return *window;
    }

    // A new window on its SMS page, with the gateway's address typed in.
    TfrmConfig &smsPageWithServer(const QString &url)
    {
        TfrmConfig &w = newWindow();
        w.LoadSettings();
        w.show();
        testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)
            ->setCurrentWidget(testsupport::part<QWidget>(w, u"tsMailingSMS"_s));
        auto *server = testsupport::part<QLineEdit>(w, u"teServerSMS"_s);
        server->setFocus();
        QTest::keyClicks(server, url);
        return w;
    }

    void writeMarker() { QFile(programDir.path() + u"/firebird.conf"_s).open(QIODevice::WriteOnly); }

    // Puts a database at the default place, "{commondocuments}/Rovenzia 3/Database".
    void installDefaultDatabase()
    {
        const QString file = rovenzia::AppContext::defaultDatabaseFileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ROVENZIA_TEST_TEMPLATE_DB), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QTemporaryDir programDir;
    std::unique_ptr<rovenzia::AppContext> context;
    std::unique_ptr<TfrmConfig> window;
};
