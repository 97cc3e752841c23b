/*
 * Connects the configuration window to the test database and checks that the import button is
 * visible, enabled and labelled, and that a click opens the legacy import window modally. The
 * check is posted on a zero timer before the click, so it runs inside the modal window's event
 * loop, where it inspects the window and then presses its exit button so click() returns.
 */
#include "app/ConfigU.h"
#include "app/WindowWiring.h"
#include "tests/legacy_import/LegacyImportFixture.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

class ConfigImportButton : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // Scripted dialogs give queued answers instead of waiting for a user.
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
    }
    void TearDown() override
    {
        // The window was built on the context, so it goes before it.
        window.reset();
        context.reset();
        rovenzia::Dialogs::reset();
    }
    QTemporaryDir programDir;
    std::unique_ptr<rovenzia::AppContext> context;
    std::unique_ptr<TfrmConfig> window;
};

TEST_F(ConfigImportButton, ShowsWhenConnectedAndOpensTheImport)
{
    WriteSetting(u"DatabaseName"_s, testDb.path());
    context = std::make_unique<rovenzia::AppContext>();
    wireWindowOpeners(*context);
    window = std::make_unique<TfrmConfig>(*context);
    window->setProgramFolder(programDir.path());
    window->LoadSettings();
    window->ConnectDatabase();
    ASSERT_TRUE(window->IsConnected());
    EXPECT_FALSE(testsupport::part<QPushButton>(*window, u"btnImport"_s)->isHidden());
    EXPECT_TRUE(testsupport::part<QPushButton>(*window, u"btnImport"_s)->isEnabled());
    EXPECT_EQ(testsupport::part<QPushButton>(*window, u"btnImport"_s)->text(), u"Importa i vecchi dati"_s);

    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto *import = qobject_cast<TfrmSQLConfig *>(QApplication::activeModalWidget());
        opened = import && import->windowTitle() == u"Acquisizione dati da database SQL"_s && import->isModal();
        if (import)
            testsupport::part<QPushButton>(*import, u"btnEsci"_s)->click();
    });
    testsupport::part<QPushButton>(*window, u"btnImport"_s)->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
