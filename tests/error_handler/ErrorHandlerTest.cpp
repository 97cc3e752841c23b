// This program runs under the program's own application object, so that
// exceptions really travel through its notify(); it brings its own main().
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;

namespace {

// Throws whatever it is told to from its event handler.
class Thrower : public QObject
{
public:
    std::function<void()> action;

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            action();
            return true;
        }
        return QObject::event(event);
    }
};

class ErrorHandler : public ::testing::Test
{
protected:
    void SetUp() override { Dialogs::reset(); }
};

} // namespace

TEST_F(ErrorHandler, AnErrorFromAnEventHandlerIsShownAndTheRunGoesOn)
{
    Thrower thrower;
    thrower.action = [] { throw rovenzia::Error(u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s); };
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));

    bool later = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("errore di sistema"); });
    QTimer::singleShot(0, [&later] { later = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(later);

    const auto &shown = Dialogs::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(shown[0].caption, u"Rovenzia"_s);
    EXPECT_EQ(shown[0].text, u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s);
    EXPECT_EQ(shown[1].text, u"errore di sistema"_s);
}

TEST_F(ErrorHandler, ASilentAbortIsSwallowed)
{
    Thrower thrower;
    thrower.action = [] { throw rovenzia::SilentAbort(); };
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::prepareProcessEnvironment();
    rovenzia::RovenziaApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
