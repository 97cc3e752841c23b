/*
 * Makes a plain Esc in a dialog run the given reset instead: a filter object, child of the dialog,
 * watches the dialog's key presses.
 */
#include "platform/widgets/SearchKeys.h"

#include "platform/widgets/Application.h"

#include <QDialog>
#include <QKeyEvent>

namespace rovenzia {
namespace {

class ResetOnEscape : public QObject
{
public:
    ResetOnEscape(QDialog *window, std::function<void()> reset)
        : QObject(window)
        , m_reset(std::move(reset))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc with any modifier, or any other key, passes on untouched.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        runGuarded(m_reset);
        // Consumed, so the dialog never sees this Esc and stays open.
        return true;
    }

private:
    std::function<void()> m_reset;
};

} // namespace

void resetOnEscape(QDialog *window, std::function<void()> reset)
{
    new ResetOnEscape(window, std::move(reset));
}

} // namespace rovenzia
