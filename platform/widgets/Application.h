#pragma once

#include <QAbstractButton>
#include <QApplication>

#include <exception>
#include <functional>
#include <type_traits>

class QWidget;

namespace rovenzia {

// The application object with the program's one error handler: an exception
// that leaves an event handler is shown to the user instead of ending the run.
class RovenziaApplication : public QApplication
{
    Q_OBJECT
public:
    RovenziaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the exception as notify() does: rovenzia::Error by its message in a
    // box captioned "Rovenzia", SilentAbort not at all, any other exception by
    // its text. For code outside the event loop (main(), start-up).
    static void handleException(std::exception_ptr exception);

    // Runs `action` under the same handler; the action's result, or false
    // when an exception was handled.
    static bool guarded(const std::function<bool()> &action);
};

// The program's one look, set once at start-up: the Fusion style with its own
// palette and one font size, whatever the desktop offers.
void applyProgramLook(QApplication &app);

// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);

// Runs `action` under the error handler: an error is shown and the caller
// carries on as if the action had not happened.
inline void runGuarded(const std::function<void()> &action)
{
    RovenziaApplication::guarded([&] {
        action();
        return true;
    });
}

// Connects a button's click to a window's handler, run under the error handler.
template <class Window>
void connectGuarded(QAbstractButton *button, Window *window, void (Window::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, window,
                     [window, handler] { runGuarded([&] { (window->*handler)(); }); });
}

// Wraps the slot of any other signal (a combo's index, an editor's text, a
// grid's current row, a timer) so that it runs under the error handler: an
// exception unwinding through the Qt code that emits the signal would skip
// that code's own clean-up. The slot takes the signal's arguments, or none.
template <class Slot>
auto guardedSlot(Slot slot)
{
    return [slot = std::move(slot)](const auto &...args) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const Slot &, decltype(args)...>)
                slot(args...);
            else
                slot();
        });
    };
}

// The same for an object's member function: the slot of
// connect(sender, signal, object, guardedSlot(object, &Object::method)).
template <class Object, class... Args>
auto guardedSlot(Object *object, void (Object::*method)(Args...))
{
    return guardedSlot([object, method](const std::remove_cvref_t<Args> &...args) { (object->*method)(args...); });
}

} // namespace rovenzia
