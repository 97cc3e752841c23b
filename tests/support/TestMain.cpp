// Test entry point: a real QApplication on the offscreen platform, with the
// Italian translations of Qt's own buttons, and one temporary home per test.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/widgets/Application.h"
#include "tests/support/TestEnvironment.h"

namespace {

// ctest runs each test in a process of its own; a test program run whole
// must give every test the same start, without the settings or files an
// earlier test left in the home folder.
class FreshHomePerTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { testsupport::emptyUserFolders(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::prepareProcessEnvironment();
    QApplication app(argc, argv);
    rovenzia::applyProgramLook(app); // the windows are tested as the user sees them
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerTest);
    return RUN_ALL_TESTS();
}
