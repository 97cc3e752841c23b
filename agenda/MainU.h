#pragma once

#include <QDialog>

// The agenda window: created once at start-up and kept for the whole run.
// Only its shell exists so far: the planner, its datasets and commands come
// with the agenda itself.
class TfrmMainAgenda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMainAgenda(QWidget *parent = nullptr);

    // Opens (true) or closes (false) the agenda's data.
    void ApriDati(bool open);
    // Moves the planner to today.
    void VaiAOggi();
};

extern TfrmMainAgenda *frmMainAgenda;
