/*
 * Declares the member layout of the appointment editor's controls: non-owning pointers, all null
 * until the constructor builds the widgets inside the dialog it is given. The dialog, as Qt
 * parent, owns every widget and action. The private builders each fill one group of members.
 */
#pragma once

#include "agenda/EventEditorU.h"

#include <QGroupBox>
#include <QHBoxLayout>

// The appointment editor's controls: subject, customer and vehicle; the
// times; the label swatches; the notes; the navigator and the buttons.
struct TcxSchedulerEventCustomEditor::Ui
{
    QLineEdit *teSubject = nullptr;
    LookupComboBox *teRagSociale = nullptr;
    QPushButton *btnClearCliente = nullptr;
    QLineEdit *edCLiente = nullptr;
    LookupComboBox *teTarga = nullptr;
    QLineEdit *edModello = nullptr;
    QLineEdit *teUbicazione1 = nullptr;
    QLineEdit *teUbicazione2 = nullptr;
    QLineEdit *teTelefono = nullptr;
    QLineEdit *teCellulare = nullptr;
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teCap = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teProvincia = nullptr;
    QPushButton *btnCambioGomme = nullptr;
    QDateTimeEdit *tpStart = nullptr;
    QDateTimeEdit *tpFinish = nullptr;
    QPushButton *BitBtn1 = nullptr;
    // One pointer for each LabelSwatch, in on-screen order; all null until buildLabels runs.
    std::array<LabelSwatch *, SwatchCount> sp{};
    QLabel *lbEtichetta = nullptr;
    QPlainTextEdit *meNotes = nullptr;
    QWidget *paNavigator = nullptr;
    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrior = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acAllDay = nullptr;
    QAction *acCercaCliente = nullptr;

    explicit Ui(QDialog &window);

private:
    // Helpers called only by the constructor, in a fixed order; each returns the band or layout it
    // built.
    QWidget *buildCustomer(QDialog &window);
    void layOutCustomer(QWidget *top);
    QWidget *buildTimes(QDialog &window);
    QGroupBox *buildLabels(QDialog &window);
    QHBoxLayout *buildButtons(QDialog &window);
};
