#pragma once

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "import/SQLConfigU.h"
#include "tests/support/ContextTest.h"
#include "tests/support/OdbcDrivers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowParts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

inline const QString LegacyKey = u"\\Software\\Calvetra"_s;

// Registers the ODBC drivers of this machine for the whole test program,
// before any ODBC call.
class OdbcEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { testsupport::registerOdbcDrivers(testsupport::homeFolder() + u"/odbc"_s); }
};
// Registered once for the program, whichever of its files include this.
inline const ::testing::Environment *const odbcEnvironment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

inline bool isRed(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText) == QColor(Qt::red)
           || w->palette().color(QPalette::Text) == QColor(Qt::red);
}

// A fresh database of ours, and the earlier product's database as an SQLite
// file built from tests/fixtures/legacy/source.sql, reached through ODBC.
class LegacyImportTest : public testsupport::ContextTest
{
protected:
    void SetUp() override
    {
        testsupport::ContextTest::SetUp();
        for (const QString &name : {u"Data Source"_s, u"Username"_s, u"Password"_s, u"Catalog"_s})
            DeleteSetting(name, LegacyKey);
        ASSERT_FALSE(testsupport::odbcDriverLibrary(u"libsqlite3odbc.so"_s).isEmpty()) << "SQLite ODBC driver missing";
        sourcePath = sourceDir.path() + u"/calvetra.db"_s;
        QFile script(testsupport::fixturePath(u"legacy/source.sql"_s));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        source = std::make_unique<testsupport::SqliteOdbcFile>(sourcePath);
        source->runScript(QString::fromUtf8(script.readAll()));
    }
    void TearDown() override
    {
        window.reset();
        source.reset();
        testsupport::ContextTest::TearDown();
    }

    // The window as the configuration window opens it, then switched to the
    // SQLite source and "Test Connessione" pressed.
    TfrmSQLConfig &openWindow()
    {
        WriteSetting(u"Data Source"_s, u"127.0.0.1"_s, LegacyKey);
        WriteSetting(u"Username"_s, u"calvetra"_s, LegacyKey);
        WriteSetting(u"Password"_s, u"segreta"_s, LegacyKey);
        WriteSetting(u"Catalog"_s, sourcePath, LegacyKey);
        window = std::make_unique<TfrmSQLConfig>(context(), nullptr, 5);
        testsupport::part<QComboBox>(*window, u"cbProvider"_s)->setCurrentText(u"SQLite3"_s);
        testsupport::part<QPushButton>(*window, u"btnConnect"_s)->click();
        return *window;
    }
    TfrmSQLConfig &connectedWindow()
    {
        openWindow();
        EXPECT_EQ(testsupport::part<QLabel>(*window, u"lblConnDB"_s)->text(), u"OK"_s)
            << testsupport::part<QLineEdit>(*window, u"edErrors"_s)->text().toStdString();
        return *window;
    }

    qint64 count(const QString &table) { return testDb.value(u"SELECT COUNT(*) FROM "_s + table).toLongLong(); }

    QTemporaryDir sourceDir;
    QString sourcePath;
    std::unique_ptr<testsupport::SqliteOdbcFile> source;
    std::unique_ptr<TfrmSQLConfig> window;
};
