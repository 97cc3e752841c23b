#pragma once

#include <QDialog>

// The appointment-label store and its window. Only its shell exists so far;
// the labels themselves come with the agenda.
class TfrmPersLabels : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPersLabels(QWidget *parent = nullptr);
};

// The current label store (start-up creates the first one).
extern TfrmPersLabels *frmPersLabels;
