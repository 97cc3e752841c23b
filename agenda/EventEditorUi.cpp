/*
 * Builds the appointment editor's widget tree inside a given dialog and stores each control's
 * pointer in the Ui members. The constructor calls the builders in a fixed order, one for each
 * band: customer and vehicle, times, label swatches, notes and button bar. It then stacks the
 * bands vertically. Every widget and action is created with the dialog, or a band inside it, as Qt
 * parent, so the dialog owns them and Ui only points at them. Nothing here connects signals or
 * loads data, so the pointers only make sense once the constructor has returned.
 */
#include "agenda/EventEditorUi.h"

#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "platform/widgets/DateTimeTyping.h"
#include "platform/widgets/Icons.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a disabled line edit used only to display a value: the user can neither type into it nor
// give it focus.
QLineEdit *shownOnlyEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEnabled(false);
    return edit;
}

} // namespace

TcxSchedulerEventCustomEditor::Ui::Ui(QDialog &window)
{
    // Each builder fills its own members before returning, so the bands exist before the layout
    // created below takes them in.
    QWidget *top = buildCustomer(window);
    QWidget *times = buildTimes(window);
    QGroupBox *labels = buildLabels(window);
    meNotes = new QPlainTextEdit(&window);
    meNotes->setObjectName(u"meNotes"_s);
    QHBoxLayout *bar = buildButtons(window);

    // Passing the window makes this the dialog's top-level layout.
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(top);
    layout->addWidget(times);
    layout->addWidget(labels);
    // The stretch factor 1 gives the notes all the extra height when the dialog grows; the other
    // bands keep their natural size.
    layout->addWidget(meNotes, 1);
    // The bar is a layout, not a widget, so adding it here is what places its buttons inside the
    // dialog.
    layout->addLayout(bar);
}

QWidget *TcxSchedulerEventCustomEditor::Ui::buildCustomer(QDialog &window)
{
    auto *top = new QWidget(&window);
    teSubject = new QLineEdit(top);
    teSubject->setObjectName(u"teSubject"_s);
    teRagSociale = new LookupComboBox(top);
    teRagSociale->setObjectName(u"teRagSociale"_s);
    // The action is parented to the window, not to the band, so it lives as long as the dialog;
    // the button below only copies its tooltip.
    acCercaCliente = new QAction(u"Cerca cliente..."_s, &window);
    acCercaCliente->setObjectName(u"acCercaCliente"_s);
    acCercaCliente->setToolTip(u"Ricerca avanzata cliente"_s);
    btnClearCliente = new QPushButton(u"Cerca..."_s, top);
    btnClearCliente->setObjectName(u"btnClearCliente"_s);
    btnClearCliente->setToolTip(acCercaCliente->toolTip());
    // A QDialog turns focused push buttons into the default button unless autoDefault is off;
    // turning it off keeps Enter on btnOk.
    btnClearCliente->setAutoDefault(false);
    edCLiente = shownOnlyEdit(top, u"edCLiente"_s);
    teTarga = new LookupComboBox(top);
    teTarga->setObjectName(u"teTarga"_s);
    edModello = shownOnlyEdit(top, u"edModello"_s);
    teUbicazione1 = shownOnlyEdit(top, u"teUbicazione1"_s);
    teUbicazione2 = shownOnlyEdit(top, u"teUbicazione2"_s);
    teTelefono = shownOnlyEdit(top, u"teTelefono"_s);
    teCellulare = shownOnlyEdit(top, u"teCellulare"_s);
    teIndirizzo = shownOnlyEdit(top, u"teIndirizzo"_s);
    teCap = shownOnlyEdit(top, u"teCap"_s);
    // Both limits cap what setText or typing can hold: at most 5 characters here and 2 for
    // teProvincia.
    teCap->setMaxLength(5);
    teLocalita = shownOnlyEdit(top, u"teLocalita"_s);
    teProvincia = shownOnlyEdit(top, u"teProvincia"_s);
    teProvincia->setMaxLength(2);
    btnCambioGomme = new QPushButton(u"Cambio gomme"_s, top);
    btnCambioGomme->setObjectName(u"btnCambioGomme"_s);
    btnCambioGomme->setAutoDefault(false);
    // Copies the button's current font so only the weight changes and the family and size are
    // kept.
    QFont bold = btnCambioGomme->font();
    bold.setBold(true);
    btnCambioGomme->setFont(bold);
    layOutCustomer(top);
    return top;
}

// Places the customer band on an 8-column grid (columns 0 to 7) with five rows: subject, customer,
// vehicle, phones and address. Wide fields span several columns so the boxes of different rows
// line up.
void TcxSchedulerEventCustomEditor::Ui::layOutCustomer(QWidget *top)
{
    auto *form = new QGridLayout(top);
    // Zero margins let the band's edges line up with the other bands in the dialog's layout.
    form->setContentsMargins(0, 0, 0, 0);
    // Each label is parented to the band so that it is destroyed with it.
    const auto label = [top](const QString &text) { return new QLabel(text, top); };
    form->addWidget(label(u"Oggetto:"_s), 0, 0);
    // A span of 7 columns from column 1 takes the subject across to the last column, 7.
    form->addWidget(teSubject, 0, 1, 1, 7);
    form->addWidget(label(u"Cliente:"_s), 1, 0);
    form->addWidget(teRagSociale, 1, 1, 1, 2);
    form->addWidget(btnClearCliente, 1, 3);
    form->addWidget(label(u"Rag.Sociale"_s), 1, 4);
    form->addWidget(edCLiente, 1, 5, 1, 3);
    form->addWidget(label(u"Veicolo:"_s), 2, 0);
    form->addWidget(teTarga, 2, 1, 1, 2);
    form->addWidget(label(u"Modello:"_s), 2, 3, Qt::AlignRight); // beside its box, not under the search button
    form->addWidget(edModello, 2, 4, 1, 2);
    form->addWidget(label(u"Ubicazione:"_s), 2, 6);
    // Both location edits share the single cell at row 2, column 7.
    auto *locations = new QHBoxLayout;
    locations->addWidget(teUbicazione1);
    locations->addWidget(teUbicazione2);
    form->addLayout(locations, 2, 7);
    form->addWidget(label(u"Telefono:"_s), 3, 0);
    form->addWidget(teTelefono, 3, 1);
    form->addWidget(label(u"Cell.:"_s), 3, 2);
    form->addWidget(teCellulare, 3, 3);
    form->addWidget(btnCambioGomme, 3, 6, 1, 2);
    form->addWidget(label(u"Indirizzo:"_s), 4, 0);
    form->addWidget(teIndirizzo, 4, 1, 1, 3);
    auto *town = new QHBoxLayout;
    // The width fits six zero digits plus 12 pixels for frame and padding, one digit more than the
    // 5 allowed; with a 7-pixel digit that is 6*7+12 = 54 pixels.
    teCap->setFixedWidth(teCap->fontMetrics().horizontalAdvance(u"000000"_s) + 12);
    // Three widest-letter widths plus the same 12 pixels fit the 2-character limit with room to
    // spare.
    teProvincia->setFixedWidth(teProvincia->fontMetrics().horizontalAdvance(u"MMM"_s) + 12);
    town->addWidget(teCap);
    // Only the town name stretches, so the two fixed-width boxes keep their size.
    town->addWidget(teLocalita, 1);
    town->addWidget(teProvincia);
    form->addLayout(town, 4, 4, 1, 4);
    // Only columns 1, 5 and 7 stretch, in the ratio 2:1:2; labels and buttons in the other columns
    // stay at their natural width.
    form->setColumnStretch(1, 2);
    form->setColumnStretch(5, 1);
    form->setColumnStretch(7, 2);
}

// Builds the band with the start and finish pickers and the button that takes its caption from
// acAllDay, laid out in a single row.
QWidget *TcxSchedulerEventCustomEditor::Ui::buildTimes(QDialog &window)
{
    auto *times = new QWidget(&window);
    // Both pickers are configured alike: calendar popup, the display format from locale_it, and
    // rovenzia::typeIntoSections applied to the edit.
    const auto dateTimeEdit = [times](const QString &name) {
        auto *edit = new QDateTimeEdit(times);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(locale_it::DateTimeEditFormat.toString());
        rovenzia::typeIntoSections(edit);
        return edit;
    };
    tpStart = dateTimeEdit(u"tpStart"_s);
    tpFinish = dateTimeEdit(u"tpFinish"_s);
    acAllDay = new QAction(u"Tutto il giorno"_s, &window);
    acAllDay->setObjectName(u"acAllDay"_s);
    // The button copies the action's text when it is created; a later change to the action's text
    // does not reach it.
    BitBtn1 = new QPushButton(acAllDay->text(), times);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    auto *timesLayout = new QHBoxLayout(times);
    timesLayout->setContentsMargins(0, 0, 0, 0);
    timesLayout->addWidget(new QLabel(u"Inizio:"_s, times));
    timesLayout->addWidget(tpStart);
    timesLayout->addSpacing(12);
    timesLayout->addWidget(new QLabel(u"Fine:"_s, times));
    timesLayout->addWidget(tpFinish);
    timesLayout->addSpacing(12);
    timesLayout->addWidget(BitBtn1);
    // The trailing stretch keeps the controls packed to the left instead of spreading across the
    // row.
    timesLayout->addStretch(1);
    return times;
}

// Builds the label group: SwatchCount LabelSwatch widgets in a row, then lbEtichetta, which takes
// the remaining width.
QGroupBox *TcxSchedulerEventCustomEditor::Ui::buildLabels(QDialog &window)
{
    auto *labels = new QGroupBox(u"Etichetta"_s, &window);
    auto *labelsLayout = new QHBoxLayout(labels);
    for (int i = 0; i < SwatchCount; ++i) {
        sp[i] = new LabelSwatch(labels);
        // The names count from 1: index 0 is named sp1 and the last is sp followed by SwatchCount.
        sp[i]->setObjectName(u"sp%1"_s.arg(i + 1));
        labelsLayout->addWidget(sp[i]);
    }
    lbEtichetta = new QLabel(labels);
    lbEtichetta->setObjectName(u"lbEtichetta"_s);
    lbEtichetta->setAlignment(Qt::AlignCenter);
    // With an auto-filled background, a colour set through the label's palette is painted behind
    // its text.
    lbEtichetta->setAutoFillBackground(true);
    lbEtichetta->setMinimumWidth(180);
    QFont large = lbEtichetta->font();
    large.setBold(true);
    // The font grows by 40 percent, so a 9-point font becomes 12.6 points, and becomes bold.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    lbEtichetta->setFont(large);
    labelsLayout->addSpacing(8);
    labelsLayout->addWidget(lbEtichetta, 1);
    return labels;
}

// Builds the navigator panel with four tool buttons, then OK and Cancel, and returns them as one
// row. The layout has no parent yet; the constructor attaches it to the dialog.
QHBoxLayout *TcxSchedulerEventCustomEditor::Ui::buildButtons(QDialog &window)
{
    paNavigator = new QWidget(&window);
    paNavigator->setObjectName(u"paNavigator"_s);
    auto *navigatorLayout = new QHBoxLayout(paNavigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    navigatorLayout->setSpacing(2);
    // Captures this so the buttons are parented to paNavigator and added to its layout; the same
    // text serves as caption and tooltip.
    const auto navigatorButton = [this, navigatorLayout](const QString &name, const QString &text,
                                                         rovenzia::Icon icon) {
        auto *b = new QToolButton(paNavigator);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(rovenzia::icon(icon));
        navigatorLayout->addWidget(b);
        return b;
    };
    btnFirst = navigatorButton(u"btnFirst"_s, u"Primo record"_s, rovenzia::Icon::First);
    btnPrior = navigatorButton(u"btnPrior"_s, u"Record precedente"_s, rovenzia::Icon::Prior);
    btnNext = navigatorButton(u"btnNext"_s, u"Record successivo"_s, rovenzia::Icon::Next);
    btnLast = navigatorButton(u"btnLast"_s, u"Ultimo record"_s, rovenzia::Icon::Last);
    btnOk = new QPushButton(u"OK"_s, &window);
    btnOk->setObjectName(u"btnOk"_s);
    // OK is the default button, so Enter in any field presses it; every other push button here has
    // autoDefault turned off.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Annulla"_s, &window);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);
    auto *bar = new QHBoxLayout;
    bar->addWidget(paNavigator);
    // The stretch pushes OK and Cancel to the right edge, with the navigator on the left.
    bar->addStretch(1);
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);
    return bar;
}
