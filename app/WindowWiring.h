#pragma once

class TfrmMainAgenda;
class TfrmPersLabels;
namespace rovenzia {
class AppContext;
}

// Fills the context's openers with the windows of every subsystem, so one
// subsystem opens another's windows without linking it.
void wireWindowOpeners(rovenzia::AppContext &context);

// The agenda window and its label store, both kept for the run: the agenda
// reads its labels from that store, and the context's agenda opener shows
// it. The opener does nothing once the window is gone.
void wireAgenda(rovenzia::AppContext &context, TfrmMainAgenda &agenda, TfrmPersLabels &labels);
