#pragma once

// Internal to the database library: the engine's refusals a user can meet,
// put in the user's words.

#include <QString>
#include <cstdint>

namespace db::engine {

// The Italian message for an engine error vector (Firebird's status: code,
// arguments, ..., end), or the empty text when the error is not one a user
// can act on (the engine's text is then shown as it is).
QString userMessage(const std::intptr_t *status);

// Why a database could not be opened, in the user's words, for an engine
// error vector of a failed attach; a general sentence when the reason is
// not one this knows.
QString connectionFailure(const std::intptr_t *status);

} // namespace db::engine
