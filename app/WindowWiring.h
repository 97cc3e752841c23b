#pragma once

namespace rovenzia {
class AppContext;
}

// Fills the context's openers with the windows of every subsystem, so one
// subsystem opens another's windows without linking it.
void wireWindowOpeners(rovenzia::AppContext &context);
