/*
 * Dialog that edits the agenda's current appointment directly in the agenda's event data set. The
 * constructor loads the customer list, builds the widgets, binds fields and connects handlers.
 * FormCreate then puts the row into insert or edit and fills the lookups and label swatches. Bound
 * widgets write their own fields, while the combo boxes, swatches and actions write through
 * writeField. The data set's signals drive showLookups and keep m_start in step. The read-only
 * customer and vehicle edits follow the agenda's detail data sets. Moving with the navigator saves
 * or drops the pending change first, and OK saves through the agenda before accepting.
 */
#include "agenda/EventEditorU.h"
#include "agenda/EventEditorUi.h"

#include "agenda/AgendaQuery.h"
#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetModel.h"
#include "database/widgets/FieldBinder.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;
using rovenzia::runGuarded;

// Starts at clNone, so the square is painted white until setColorValue gives it a colour.
LabelSwatch::LabelSwatch(QWidget *parent)
    : QWidget(parent)
    , m_color(locale_it::clNone)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(28, 28);
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true); // the others keep their places
    setSizePolicy(policy);
}

void LabelSwatch::setColorValue(int value)
{
    m_color = value;
    // update only schedules a repaint with the new colour.
    update();
}

void LabelSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = locale_it::colorFromWindows(m_color);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    // A value that yields no valid colour is painted white.
    painter.setBrush(color.isValid() ? color : QColor(Qt::white));
    // The 1.5-pixel inset keeps the antialiased 1-pixel border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
}

void LabelSwatch::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted so it does not reach the parent. pressed is optional and is called
    // only when it has been set.
    event->accept();
    if (pressed)
        pressed();
}

namespace {

// A display-only edit showing a field of a query's current row.
void showField(QLineEdit *edit, db::DataSet *query, const QString &field)
{
    // Captures by value so the connections can call it later. Each call reads the query's current
    // row again.
    const auto show = [edit, query, field] {
        const int index = query->fieldIndex(field);
        // An inactive query, no current row or a missing field all show an empty edit.
        const QVariant value = query->isActive() && query->recNo() >= 0 && index >= 0
                                   ? query->valueAt(query->recNo(), index)
                                   : QVariant();
        edit->setText(db::DataSetModel::displayText(value));
        // Cursor to the start so a long value shows its beginning.
        edit->setCursorPosition(0);
    };
    // The edit refreshes when the query opens, closes or moves to another row.
    for (auto signal : {&db::DataSet::opened, &db::DataSet::closed})
        QObject::connect(query, signal, edit, show);
    QObject::connect(query, &db::DataSet::currentRowChanged, edit, show);
    // Shows the current state straight away, before any signal arrives.
    show();
}

} // namespace

TcxSchedulerEventCustomEditor::TcxSchedulerEventCustomEditor(rovenzia::AppContext &context, TfrmMainAgenda &agenda,
                                                             QWidget *parent)
    : QDialog(parent ? parent : &agenda)
    , m_context(context)
    , m_agenda(agenda)
    , m_events(agenda.events())
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"TcxSchedulerEventCustomEditor"_s);
    setWindowTitle(u"Appuntamento"_s);

    // Owned by the dialog; FormCreate refreshes it before it feeds the customer box.
    qListaClienti = db::readOnlyDataSet(m_context.database(), this, u"qListaClienti"_s, agenda::customerListSql());

    // The widgets must exist before binding and connecting. FormCreate comes last, so the handlers
    // are already connected when it changes the row's state.
    ui = std::make_unique<Ui>(*this);
    bindFields();
    connectHandlers();

    resize(725, 448);
    rovenzia::centreOnScreen(this);

    FormCreate();
}

TcxSchedulerEventCustomEditor::~TcxSchedulerEventCustomEditor() = default;

void TcxSchedulerEventCustomEditor::bindFields()
{
    // The binder ties the editable widgets to the fields of the agenda's event data set.
    m_binder = new db::FieldBinder(m_events, this);
    m_binder->bind(ui->teSubject, u"CAPTION"_s);
    m_binder->bind(ui->edCLiente, u"RAGSOCIALE"_s);
    m_binder->bind(ui->tpStart, u"EVENT_START"_s);
    m_binder->bind(ui->tpFinish, u"EVENT_FINISH"_s);
    m_binder->bind(ui->meNotes, u"MESSAGE"_s);
    // These edits follow the agenda's customer and vehicle data sets, not the event row.
    showField(ui->teTelefono, m_agenda.customerDetails(), u"TELEFONO"_s);
    showField(ui->teCellulare, m_agenda.customerDetails(), u"CELLULARE"_s);
    showField(ui->teIndirizzo, m_agenda.customerDetails(), u"INDIRIZZO"_s);
    showField(ui->teCap, m_agenda.customerDetails(), u"CAP"_s);
    showField(ui->teLocalita, m_agenda.customerDetails(), u"LOCALITA"_s);
    showField(ui->teProvincia, m_agenda.customerDetails(), u"PROVINCIA"_s);
    showField(ui->edModello, m_agenda.vehicleDetails(), u"MODELLO"_s);
    showField(ui->teUbicazione1, m_agenda.vehicleDetails(), u"UBICAZIONE"_s);
    showField(ui->teUbicazione2, m_agenda.vehicleDetails(), u"UBICAZIONE_2"_s);
}

void TcxSchedulerEventCustomEditor::connectHandlers()
{
    for (int i = 0; i < SwatchCount; ++i) {
        const int swatch = i + 1;
        // Widget sp[i] is swatch i + 1, because PickColor counts swatches from 1.
        ui->sp[i]->pressed = [this, swatch] { runGuarded([this, swatch] { PickColor(swatch); }); };
    }
    const std::pair<QToolButton *, Move> moves[] = {{ui->btnFirst, Move::First},
                                                    {ui->btnPrior, Move::Prior},
                                                    {ui->btnNext, Move::Next},
                                                    {ui->btnLast, Move::Last}};
    for (const auto &[button, move] : moves)
        connect(button, &QToolButton::clicked, this, [this, move] { runGuarded([this, move] { navigate(move); }); });
    // The boxes are brought up to date after any state, value or row change of the event row.
    for (auto signal : {&db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(m_events, signal, this, rovenzia::guardedSlot(this, &TcxSchedulerEventCustomEditor::showLookups));
    connect(m_events, &db::DataSet::currentRowChanged, this,
            rovenzia::guardedSlot(this, &TcxSchedulerEventCustomEditor::showLookups));
    // A field's own change arrives before the general one, which then takes
    // the new start as the one to follow.
    connect(m_events, &db::DataSet::fieldChanged, this, rovenzia::guardedSlot([this](const QString &field) {
                // Only a change to the start moves the end along.
                if (field == u"EVENT_START"_s)
                    startChanged();
            }));
    // These refresh m_start whenever the row is reloaded or changed as a whole, so the next start
    // edit shifts the end from the right base.
    for (auto signal : {&db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(m_events, signal, this, [this] {
            if (m_events->isActive())
                m_start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
        });
    connect(m_events, &db::DataSet::currentRowChanged, this, [this] {
        if (m_events->isActive())
            m_start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
    });
    // A reopened vehicle set (for example for another customer) gives the plate box a new list,
    // and the choice is shown again.
    connect(m_agenda.vehicleDetails(), &db::DataSet::opened, this, rovenzia::guardedSlot([this] {
                ui->teTarga->reload();
                showLookups();
            }));
    connect(ui->teRagSociale, &QComboBox::activated, this,
            [this] { runGuarded([this] { writeField(u"IDCLIENTE"_s, ui->teRagSociale->key()); }); });
    connect(ui->teTarga, &QComboBox::activated, this,
            [this] { runGuarded([this] { writeField(u"TARGA"_s, ui->teTarga->key().left(agenda::plateSize)); }); });
    // The clear button fires the same action as the customer search.
    connect(ui->btnClearCliente, &QPushButton::clicked, ui->acCercaCliente, &QAction::trigger);
    connect(ui->acCercaCliente, &QAction::triggered, this, [this] { runGuarded([this] { acCercaClienteExecute(); }); });
    connect(ui->BitBtn1, &QPushButton::clicked, ui->acAllDay, &QAction::trigger);
    connect(ui->acAllDay, &QAction::triggered, this, [this] { runGuarded([this] { acAllDayExecute(); }); });
    rovenzia::connectGuarded(ui->btnCambioGomme, this, &TcxSchedulerEventCustomEditor::btnCambioGommeClick);
    rovenzia::connectGuarded(ui->btnOk, this, &TcxSchedulerEventCustomEditor::btnOkClick);
    // Cancel closes without saving anything here.
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TcxSchedulerEventCustomEditor::FormCreate()
{
    // An empty table gets a new appointment instead.
    if (m_events->recNo() < 0 && !m_events->isEditing())
        m_events->insert();
    else
        m_events->edit();

    // Read again so the customer box lists the customers as they are now.
    db::RefreshDataSet(*qListaClienti);
    // The key column is the customer code. The list shows code and company name, and the popup
    // measures 450 by 300.
    ui->teRagSociale->setLookup(qListaClienti, u"CODICE_CLIENTE"_s,
                                {{u"CODICE_CLIENTE"_s, u"Cod.cliente"_s, 90},
                                 {u"RAGIONE_SOCIALE"_s, u"Rag.sociale"_s, 300}},
                                QSize(450, 300));
    // Uses the agenda's own vehicle set, the same one the model and location edits read.
    ui->teTarga->setLookup(m_agenda.vehicleDetails(), u"TARGA"_s,
                           {{u"TARGA"_s, u"Targa"_s, 100}, {u"MODELLO"_s, u"Modello"_s, 180}}, QSize(310, 300));

    // The agenda's one label store, read again so that it holds the labels
    // as they are stored now.
    m_agenda.labelStore()->LoadLabels();
    // Cleared first, so a colour that matches no label leaves it blank.
    MostraEtichetta(locale_it::clNone, QString());
    // Label i goes on swatch i + 1.
    for (int i = 0; i < SwatchCount; ++i)
        PreparaEtichetta(i, i + 1);
    // The starting point for startChanged's shift of the end.
    m_start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
    showLookups();
}

void TcxSchedulerEventCustomEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, skip FormShow, so the title and
    // focus are set only when the code shows the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TcxSchedulerEventCustomEditor::FormShow()
{
    showCaption();
    ui->teSubject->setFocus();
}

void TcxSchedulerEventCustomEditor::showCaption()
{
    // The title carries the appointment's ID, which is why navigate calls this after each move.
    setWindowTitle(u"Appuntamento - Codice: %1"_s.arg(m_events->fieldByName(u"ID"_s).asInteger()));
}

void TcxSchedulerEventCustomEditor::PreparaEtichetta(int label, int swatch)
{
    const TfrmPersLabels::Label l = m_agenda.labelStore()->GetLabel(label);
    LabelSwatch *s = ui->sp[swatch - 1];
    s->setColorValue(l.color);
    s->setToolTip(l.name);
    // Labels without a name are hidden. The retained size keeps the other swatches in their
    // places.
    s->setVisible(!l.name.isEmpty());
    const db::Field color = m_events->fieldByName(u"LABELCOLOR"_s);
    // A null LABELCOLOR never matches. When two labels share a colour, the later one called is
    // shown.
    if (!color.isNull() && color.asInteger() == l.color)
        MostraEtichetta(l.color, l.name);
}

void TcxSchedulerEventCustomEditor::MostraEtichetta(int color, const QString &name)
{
    const QColor c = locale_it::colorFromWindows(color);
    QPalette palette = ui->lbEtichetta->palette();
    palette.setColor(QPalette::Window, c.isValid() ? c : this->palette().color(QPalette::Window));
    // Dark colours get white text. For pure blue (0,0,255), qGray is (0·11 + 0·16 + 255·5)/32 =
    // 39, below 110, so the text is white.
    palette.setColor(QPalette::WindowText, c.isValid() && qGray(c.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black));
    ui->lbEtichetta->setPalette(palette);
    ui->lbEtichetta->setText(name);
}

void TcxSchedulerEventCustomEditor::showLabel()
{
    // Reset first, so an unknown or null colour leaves the label blank.
    MostraEtichetta(locale_it::clNone, QString());
    const db::Field color = m_events->fieldByName(u"LABELCOLOR"_s);
    if (color.isNull())
        return;
    for (int i = 0; i < SwatchCount; ++i) {
        const TfrmPersLabels::Label l = m_agenda.labelStore()->GetLabel(i);
        if (color.asInteger() == l.color)
            MostraEtichetta(l.color, l.name);
    }
}

void TcxSchedulerEventCustomEditor::PickColor(int swatch)
{
    // Numbers outside 1 to 10 are ignored.
    if (swatch < 1 || swatch > SwatchCount)
        return;
    const LabelSwatch *s = ui->sp[swatch - 1];
    writeField(u"LABELCOLOR"_s, s->colorValue());
    // The tooltip holds the label's name, set in PreparaEtichetta.
    MostraEtichetta(s->colorValue(), s->toolTip());
}

void TcxSchedulerEventCustomEditor::writeField(const QString &field, const QVariant &value)
{
    // Nothing is written without an open data set. Otherwise the row is put into edit first, so
    // every write lands in a pending change.
    if (!m_events->isActive())
        return;
    if (!m_events->isEditing())
        m_events->edit();
    m_events->fieldByName(field).setValue(value);
}

void TcxSchedulerEventCustomEditor::showLookups()
{
    // m_showing stops showLookups from running again while it changes the boxes or moves the
    // vehicle row.
    if (m_showing || !m_events->isActive())
        return;
    m_showing = true;
    const QString customer = m_events->fieldByName(u"IDCLIENTE"_s).asString();
    const QString plate = m_events->fieldByName(u"TARGA"_s).asString();
    // The box is reset when the appointment's customer changed or the box no longer shows it. An
    // empty or unknown code clears the choice.
    if (customer != m_shownCustomer || ui->teRagSociale->key() != customer) {
        // Blocking the box's signals keeps the programmatic change from looking like a user
        // choice.
        const QSignalBlocker block(ui->teRagSociale);
        if (customer.isEmpty() || !ui->teRagSociale->setKey(customer))
            ui->teRagSociale->clearChoice();
        m_shownCustomer = customer;
    }
    if (plate != m_shownPlate || ui->teTarga->key() != plate) {
        const QSignalBlocker block(ui->teTarga);
        // A plate missing from the customer's vehicles is still shown, greyed.
        ui->teTarga->setPlaceholderText(plate);
        if (plate.isEmpty() || !ui->teTarga->setKey(plate))
            ui->teTarga->clearChoice();
        m_shownPlate = plate;
    }
    // The model and locations shown are those of the appointment's vehicle.
    db::DataSet *vehicles = m_agenda.vehicleDetails();
    // The vehicle set moves only when it has a current row whose plate differs, so its model and
    // location edits follow the appointment.
    if (vehicles->isActive() && !plate.isEmpty() && vehicles->recNo() >= 0
        && vehicles->fieldByName(u"TARGA"_s).asString() != plate)
        vehicles->locate(u"TARGA"_s, plate);
    m_showing = false;
}

void TcxSchedulerEventCustomEditor::startChanged()
{
    const QDateTime start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
    const QDateTime finish = m_events->fieldByName(u"EVENT_FINISH"_s).asDateTime();
    // The end moves by the same amount as the start. For example, start 10:00 to 11:30 with end
    // 11:00 gives 12:30. If any of the three is invalid, only m_start is updated.
    const QDateTime before = m_start;
    m_start = start;
    if (before.isValid() && start.isValid() && finish.isValid())
        writeField(u"EVENT_FINISH"_s, finish.addMSecs(before.msecsTo(start)));
}

void TcxSchedulerEventCustomEditor::acAllDayExecute()
{
    const QDateTime start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
    // With no valid start, the context's current date is used.
    const QDate day = start.isValid() ? start.date() : m_context.today();
    writeField(u"EVENT_START"_s, QDateTime(day, QTime(0, 0, 0)));
    // The whole day runs from 00:00:00 to 23:59:59 of that date.
    writeField(u"EVENT_FINISH"_s, QDateTime(day, QTime(23, 59, 59)));
}

void TcxSchedulerEventCustomEditor::acCercaClienteExecute()
{
    const auto &select = m_context.openers().selectCustomer;
    // The customer picker is optional, and without it the action does nothing.
    if (!select)
        return;
    QString code;
    QString companyName;
    // Only the code is written; the picker's result decides whether anything changes.
    if (select(this, code, companyName))
        writeField(u"IDCLIENTE"_s, code);
}

void TcxSchedulerEventCustomEditor::btnCambioGommeClick()
{
    // The appointment stays in edit meanwhile.
    if (const auto &changeOver = m_context.openers().changeOver)
        changeOver(this, m_events->fieldByName(u"TARGA"_s).asString());
}

void TcxSchedulerEventCustomEditor::btnOkClick()
{
    // Taking focus from the field being edited before the check.
    ui->btnOk->setFocus();
    // After a move with the navigator the row is no longer in edit: OK waits
    // for a change or for "Annulla".
    if (!m_events->isEditing())
        return;
    // ValidaESalva runs the agenda's required-field check and save, and the dialog closes after
    // it.
    m_agenda.ValidaESalva();
    accept();
}

void TcxSchedulerEventCustomEditor::navigate(Move move)
{
    if (!m_events->isActive())
        return;
    // Never leave a changed appointment behind unchecked: it is saved through
    // the required-field check, or the move does not happen.
    if (m_events->isEditing()) {
        // A changed or newly inserted row goes through the save, and an untouched edit is
        // cancelled, before the move.
        if (m_events->isModified() || m_events->state() == db::DataSetState::Insert)
            m_agenda.ValidaESalva();
        else
            m_events->cancel();
    }
    switch (move) {
    case Move::First:
        m_events->first();
        break;
    case Move::Prior:
        m_events->prior();
        break;
    case Move::Next:
        m_events->next();
        break;
    case Move::Last:
        m_events->last();
        break;
    }
    // The title, label and boxes are refreshed to show the row just reached.
    showCaption();
    showLabel();
    showLookups();
}

#include "moc_EventEditorU.cpp"
