// This program runs under the program's own application object, so that
// exceptions really travel through its notify(); it brings its own main().
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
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

// Every way an error leaves the code (an event handler, a posted call, a
// guarded block, a caught exception handed over) ends in one box captioned
// "Rovenzia" with the error's text; a silent abort shows nothing; the run
// goes on.
TEST_F(ErrorHandler, ShowsErrorsFromEveryRouteAndSwallowsSilentAborts)
{
    const std::pair<const char *, std::function<void()>> errors[] = {
        {"Error", [] { throw rovenzia::Error(u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s); }},
        {"system error", [] { throw std::runtime_error("errore di sistema"); }},
        {"SilentAbort", [] { throw rovenzia::SilentAbort(); }},
    };
    const QStringList texts{u"Opzioni di configurazione accessibili solo dall'utente ADMIN"_s, u"errore di sistema"_s,
                            QString()};
    using Route = std::function<void(const std::function<void()> &)>;
    const std::pair<const char *, Route> routes[] = {
        {"event handler",
         [](const std::function<void()> &error) {
             Thrower thrower;
             thrower.action = error;
             QEvent event(QEvent::User);
             EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
         }},
        {"posted call",
         [](const std::function<void()> &error) {
             bool later = false;
             QTimer::singleShot(0, error);
             QTimer::singleShot(0, [&later] { later = true; });
             QCoreApplication::processEvents();
             QCoreApplication::processEvents();
             EXPECT_TRUE(later) << "the run goes on";
         }},
        {"guarded",
         [](const std::function<void()> &error) {
             EXPECT_FALSE(rovenzia::RovenziaApplication::guarded([&]() -> bool {
                 error();
                 return true;
             }));
         }},
        {"handed over",
         [](const std::function<void()> &error) {
             try {
                 error();
             } catch (...) {
                 rovenzia::RovenziaApplication::handleException(std::current_exception());
             }
         }},
    };
    for (const auto &[route, through] : routes) {
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(std::string(route) + " / " + errors[e].first);
            Dialogs::reset();
            through(errors[e].second);
            const auto &shown = Dialogs::shownMessages();
            if (texts[e].isEmpty()) {
                EXPECT_TRUE(shown.isEmpty());
                continue;
            }
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].kind, Dialogs::Kind::Error);
            EXPECT_EQ(shown[0].caption, u"Rovenzia"_s);
            EXPECT_EQ(shown[0].text, texts[e]);
        }
    }
    EXPECT_TRUE(rovenzia::RovenziaApplication::guarded([] { return true; }));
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
