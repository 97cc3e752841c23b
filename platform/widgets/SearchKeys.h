#pragma once

#include <functional>

class QDialog;

namespace rovenzia {

// Esc in a search list resets its filters ("Reset" is the window's cancel
// button) rather than closing the window; "Chiudi" closes it.
void resetOnEscape(QDialog *window, std::function<void()> reset);

} // namespace rovenzia
