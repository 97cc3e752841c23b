/*
 * Builds and lays out the tyre-set editor's controls: a tread panel with the four wheels around a
 * top view of the car, a form of lookups and text fields, and a row of buttons. build runs the
 * parts in a fixed order, because later steps place controls that earlier steps created. Each
 * control gets its object name through withName. Every push button made here has auto-default
 * turned off.
 */
#include "customers/DettaglioTrenoGommeUi.h"

#include "customers/TyrePictures.h"
#include "customers/WheelMarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A depth control: steps of 0.5 from 0 to 9, a page step of 1.
class DepthSpinBox : public QDoubleSpinBox
{
public:
    // Values run from 0 to 9 in half steps and show one decimal, such as 4.5, in a large bold font
    // centred in the box.
    explicit DepthSpinBox(QWidget *parent)
        : QDoubleSpinBox(parent)
    {
        setRange(0, 9);
        setSingleStep(0.5);
        setDecimals(1);
        setAlignment(Qt::AlignCenter);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        QFont f = font();
        f.setPointSize(16);
        f.setBold(true);
        setFont(f);
        setMinimumWidth(80);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Page Up and Page Down move two single steps, 1.0 in all, so 4.5 becomes 5.5 or 3.5;
        // stepBy keeps the value inside 0 to 9, so 8.5 with Page Up gives 9.
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            stepBy(event->key() == Qt::Key_PageUp ? 2 : -2);
            event->accept();
            return;
        }
        // Every other key keeps the normal spin-box handling.
        QDoubleSpinBox::keyPressEvent(event);
    }
};

// Sets the object name and returns the same pointer with its own type, so a control is created,
// named and stored in one expression.
template <class W>
W *withName(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Turns only this label's text red, through its own palette; the Tipo gomme and Dimensioni
// captions use it.
QLabel *redCaption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

// Names the combo, shows the title only as its tooltip, and lets the combo widen to its longest
// entry with a floor of 70 pixels.
QComboBox *lookupCombo(QWidget *parent, const QString &name, const QString &title)
{
    auto *c = withName(new QComboBox(parent), name);
    c->setToolTip(title);
    c->setMinimumWidth(70);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents); // every entry shows whole
    return c;
}

} // namespace

// The order matters: buildTreadPanel creates gbBattistrada before the wheels are parented to it,
// and the form and button row place controls that the earlier calls created; calling
// layOutDataForm or the button row first would add null pointers.
void TfrmDettaglioTrenoGomme::Ui::build(QDialog *window)
{
    buildTreadPanel(window);
    buildDataControls(window);
    QGridLayout *form = layOutDataForm(window);
    buildButtons(window);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSpostaUsato);
    buttons->addWidget(btnSmaltimento);
    buttons->addWidget(btnStampa);
    // The stretch pushes Annulla and Ok to the right edge, apart from the three record actions.
    buttons->addStretch();
    buttons->addWidget(btnAnnulla);
    buttons->addWidget(btnOk);

    auto *top = new QHBoxLayout;
    // With stretch factors 3 and 2, the tread panel takes three fifths of the spare width and the
    // form two fifths.
    top->addWidget(gbBattistrada, 3);
    top->addLayout(form, 2);
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(top);
    layout->addLayout(buttons);
    window->setFixedSize(900, 470);
}

void TfrmDettaglioTrenoGomme::Ui::buildWheels(QWidget *window)
{
    struct Def
    {
        const char16_t *name, *depth, *note, *tyre, *mark, *spin, *button, *marker, *hint;
    };
    // The rows follow the order of wheels: front left, front right, rear left, rear right, which
    // is also the position order of isSelected. Each row holds the two GOMME column names and the
    // object names of that wheel's controls.
    const Def defs[4] = {
        {u"ANT_SX", u"BATTI_SX_ANT", u"NOTE_SX_ANT", u"imgBattANTSX", u"imAntSX", u"battAntSX", u"btnNoteAntSX",
         u"lblNoteAntSX", u"Note gomma ant. sx."},
        {u"ANT_DX", u"BATTI_DX_ANT", u"NOTE_DX_ANT", u"imgBattANTDX", u"imAntDX", u"battAntDX", u"btnNoteAntDX",
         u"lblNoteAntDX", u"Note gomma ant. dx."},
        {u"POST_SX", u"BATTI_SX_POST", u"NOTE_SX_POST", u"imgBattPOSTSX", u"imPostSX", u"battPostSX", u"btnNotePostSX",
         u"lblNotePostSX", u"Note gomma post. sx."},
        {u"POST_DX", u"BATTI_DX_POST", u"NOTE_DX_POST", u"imgBattPOSTDX", u"imPostDX", u"battPostDX", u"btnNotePostDX",
         u"lblNotePostDX", u"Note gomma post. dx."},
    };
    // The picture is loaded once and set on all four tyre labels.
    const QPixmap tyrePicture = tyre_pictures::tyre();
    // wheels and defs both hold four entries, so one index covers both.
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const Def &d = defs[i];
        Wheel &wheel = wheels[i];
        wheel.name = QString::fromUtf16(d.name);
        wheel.depth = QString::fromUtf16(d.depth);
        wheel.note = QString::fromUtf16(d.note);
        // The wheel controls are children of the tread group box; only the note marker is built
        // from window.
        wheel.tyre = withName(new QLabel(gbBattistrada), QString::fromUtf16(d.tyre));
        wheel.tyre->setPixmap(tyrePicture);
        wheel.tyre->setCursor(Qt::PointingHandCursor);
        wheel.mark = withName(new QLabel(gbBattistrada), QString::fromUtf16(d.mark));
        wheel.mark->setFixedSize(16, 16);
        wheel.spin = withName(new DepthSpinBox(gbBattistrada), QString::fromUtf16(d.spin));
        wheel.noteButton = withName(new QPushButton(u"Note"_s, gbBattistrada), QString::fromUtf16(d.button));
        wheel.noteButton->setToolTip(QString::fromUtf16(d.hint));
        // With auto-default off, giving focus to a note button does not make it the button that
        // Enter presses.
        wheel.noteButton->setAutoDefault(false);
        wheel.noteMarker = customers::noteMarker(window, QString::fromUtf16(d.marker));
    }
}

// A wheel of a car seen from above: the left wheels on the left.
QGridLayout *TfrmDettaglioTrenoGomme::Ui::wheelLayout(const Wheel &wheel, bool left)
{
    // Row 0 spans both columns, with the note button and marker on the outer side and the
    // selection mark toward the car. Row 1 puts the depth spin outside and the tyre picture
    // inside. Right wheels get the mirror image.
    auto *box = new QGridLayout;
    auto *top = new QHBoxLayout;
    if (left) {
        top->addWidget(wheel.noteMarker);
        top->addWidget(wheel.noteButton);
        top->addStretch();
        top->addWidget(wheel.mark);
    } else {
        top->addWidget(wheel.mark);
        top->addStretch();
        top->addWidget(wheel.noteButton);
        top->addWidget(wheel.noteMarker);
    }
    box->addLayout(top, 0, 0, 1, 2);
    if (left) {
        box->addWidget(wheel.spin, 1, 0);
        box->addWidget(wheel.tyre, 1, 1);
    } else {
        box->addWidget(wheel.tyre, 1, 0);
        box->addWidget(wheel.spin, 1, 1);
    }
    return box;
}

void TfrmDettaglioTrenoGomme::Ui::buildTreadPanel(QWidget *window)
{
    // This is created first, because buildWheels parents the wheel controls to this group box.
    gbBattistrada = withName(new QGroupBox(u"Battistrada"_s, window), u"gbBattistrada"_s);
    auto *grid = new QGridLayout(gbBattistrada);
    buildWheels(window);

    imgAutoTop = withName(new QLabel(gbBattistrada), u"imgAutoTop"_s);
    imgAutoTop->setPixmap(tyre_pictures::carTop());
    imgAutoTop->setAlignment(Qt::AlignCenter);
    imgAutoTop->setToolTip(u"Doppio click per assegnare il battistrada della \ngomma ANT-SX a tutte le altre"_s);

    // A car seen from above: the front on top.
    grid->addWidget(customers::wheelCaption(window, u"ANT."_s), 0, 1);
    grid->addWidget(customers::wheelCaption(window, u"SX"_s), 1, 0, Qt::AlignLeft);
    grid->addWidget(customers::wheelCaption(window, u"DX"_s), 1, 2, Qt::AlignRight);
    grid->addLayout(wheelLayout(wheels[0], true), 2, 0);
    grid->addLayout(wheelLayout(wheels[1], false), 2, 2);
    // The car picture sits in the middle column and spans rows 2 to 4, so it reaches from the
    // front wheels to the rear wheels.
    grid->addWidget(imgAutoTop, 2, 1, 3, 1);
    // Row 3 holds only the middle of the picture; its stretch takes the spare height and pushes
    // the rear wheels down.
    grid->setRowStretch(3, 1);
    grid->addLayout(wheelLayout(wheels[2], true), 4, 0);
    grid->addLayout(wheelLayout(wheels[3], false), 4, 2);
    grid->addWidget(customers::wheelCaption(window, u"POST."_s), 5, 1);
}

void TfrmDettaglioTrenoGomme::Ui::buildDataControls(QWidget *window)
{
    cbLarghezza = lookupCombo(window, u"cbLarghezza"_s, u"Largh."_s);
    cbAltezza = lookupCombo(window, u"cbAltezza"_s, u"Spalla"_s);
    cbRaggio = lookupCombo(window, u"cbRaggio"_s, u"Raggio"_s);
    cbCategoria = lookupCombo(window, u"cbCategoria"_s, u"Categoria"_s);
    teCategoriaAgg = withName(new QLineEdit(window), u"teCategoriaAgg"_s);
    teCategoriaAgg->setMinimumWidth(teCategoriaAgg->fontMetrics().horizontalAdvance(u"XL RFT"_s)
                                    + 24); // room to read what is typed
    cbMarche = lookupCombo(window, u"cbMarche"_s, u"Marca"_s);
    cbMarche2 = lookupCombo(window, u"cbMarche2"_s, u"Marca"_s);
    cbTipoGomme = lookupCombo(window, u"cbTipoGomme"_s, u"Tipo"_s);
    teUbicazione = withName(new QLineEdit(window), u"teUbicazione"_s);
    teUbicazione2 = withName(new QLineEdit(window), u"teUbicazione2"_s);
    teTarga = withName(new QLineEdit(window), u"teTarga"_s);
    // The plate, the stock and mounted flags, and DBEdit1 are shown disabled, so the user cannot
    // change them in this window.
    teTarga->setEnabled(false);
    cbKitSoloGomme = withName(new QGroupBox(window), u"cbKitSoloGomme"_s);
    // Both radio buttons have the group box as parent, so Qt makes them exclusive: a set is either
    // a kit or tyres only.
    kit = withName(new QRadioButton(u"Kit"_s, cbKitSoloGomme), u"rbKit"_s);
    tyresOnly = withName(new QRadioButton(u"Solo gomme"_s, cbKitSoloGomme), u"rbSoloGomme"_s);
    auto *kitLayout = new QHBoxLayout(cbKitSoloGomme);
    kitLayout->addWidget(kit);
    kitLayout->addWidget(tyresOnly);
    chkStock = withName(new QCheckBox(u" A Stock"_s, window), u"chkStock"_s);
    chkMontate = withName(new QCheckBox(u" Montate"_s, window), u"chkMontate"_s);
    chkStock->setEnabled(false);
    chkMontate->setEnabled(false);
    DBEdit1 = withName(new QLineEdit(window), u"DBEdit1"_s);
    DBEdit1->setEnabled(false);
}

QGridLayout *TfrmDettaglioTrenoGomme::Ui::layOutDataForm(QWidget *window)
{
    auto *form = new QGridLayout;
    // Each label uses the current row, and its control's row++ then moves on, which keeps every
    // caption paired with its control.
    int row = 0;
    form->addWidget(new QLabel(u"Targa:"_s, window), row, 0);
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(teTarga);
    plateRow->addWidget(DBEdit1);
    form->addLayout(plateRow, row++, 1);
    form->addWidget(redCaption(window, u"Tipo gomme:"_s), row, 0);
    form->addWidget(cbTipoGomme, row++, 1);
    form->addWidget(redCaption(window, u"Dimensioni:"_s), row, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(cbLarghezza);
    sizeRow->addWidget(new QLabel(u" / "_s, window));
    sizeRow->addWidget(cbAltezza);
    sizeRow->addWidget(new QLabel(u"R"_s, window));
    sizeRow->addWidget(cbRaggio);
    form->addLayout(sizeRow, row++, 1);
    form->addWidget(new QLabel(u"Categoria:"_s, window), row, 0);
    auto *categoryRow = new QHBoxLayout;
    categoryRow->addWidget(cbCategoria);
    categoryRow->addWidget(teCategoriaAgg);
    form->addLayout(categoryRow, row++, 1);
    form->addWidget(new QLabel(u"Marca:"_s, window), row, 0);
    form->addWidget(cbMarche, row++, 1);
    form->addWidget(new QLabel(u"Marca second.:"_s, window), row, 0);
    form->addWidget(cbMarche2, row++, 1);
    form->addWidget(new QLabel(u"Ubicazione:"_s, window), row, 0);
    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(teUbicazione);
    placeRow->addWidget(teUbicazione2);
    form->addLayout(placeRow, row++, 1);
    // The kit choice and the two flags take rows with no caption, in column 1 only.
    form->addWidget(cbKitSoloGomme, row++, 1);
    auto *flags = new QHBoxLayout;
    flags->addWidget(chkStock);
    flags->addWidget(chkMontate);
    flags->addStretch();
    form->addLayout(flags, row++, 1);
    // The empty row after the last one takes any extra height, which keeps the fields packed at
    // the top.
    form->setRowStretch(row, 1);
    return form;
}

void TfrmDettaglioTrenoGomme::Ui::buildButtons(QWidget *window)
{
    btnSpostaUsato = withName(new QPushButton(u"Sposta in USATO"_s, window), u"btnSpostaUsato"_s);
    btnSmaltimento = withName(new QPushButton(u"  SMALTIMENTO"_s, window), u"btnSmaltimento"_s);
    btnStampa = withName(new QPushButton(u"Stampa etichette"_s, window), u"btnStampa"_s);
    btnAnnulla = withName(new QPushButton(u"Annulla"_s, window), u"btnAnnulla"_s);
    btnOk = withName(new QPushButton(u"Ok"_s, window), u"btnOk"_s);
    // With auto-default off, none of these buttons becomes the default when it gets focus, so
    // Enter in a field presses none of them.
    for (QPushButton *b : {btnSpostaUsato, btnSmaltimento, btnStampa, btnAnnulla, btnOk})
        b->setAutoDefault(false);
}
