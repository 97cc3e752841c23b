#include "agenda/EventEditorU.h"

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
#include "platform/widgets/DateTimeTyping.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/TabOrder.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::runGuarded;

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
    update();
}

void LabelSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = locale_it::colorFromWindows(m_color);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    painter.setBrush(color.isValid() ? color : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
}

void LabelSwatch::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (pressed)
        pressed();
}

namespace {

QLineEdit *displayEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEnabled(false);
    return edit;
}

// A display-only edit showing a field of a query's current row.
void showField(QLineEdit *edit, db::DataSet *query, const QString &field)
{
    const auto show = [edit, query, field] {
        const int index = query->fieldIndex(field);
        const QVariant value = query->isActive() && query->recNo() >= 0 && index >= 0
                                   ? query->valueAt(query->recNo(), index)
                                   : QVariant();
        edit->setText(db::DataSetModel::displayText(value));
        edit->setCursorPosition(0);
    };
    for (auto signal : {&db::DataSet::opened, &db::DataSet::closed})
        QObject::connect(query, signal, edit, show);
    QObject::connect(query, &db::DataSet::currentRowChanged, edit, show);
    show();
}

} // namespace

TcxSchedulerEventCustomEditor::TcxSchedulerEventCustomEditor(rovenzia::AppContext &context, TfrmMainAgenda &agenda,
                                                             QWidget *parent)
    : QDialog(parent ? parent : &agenda)
    , m_context(context)
    , m_agenda(agenda)
    , m_events(agenda.tbEvents)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"TcxSchedulerEventCustomEditor"_s);
    setWindowTitle(u"Appuntamento"_s);

    qListaClienti = new db::DataSet(m_context.database(), this);
    qListaClienti->setObjectName(u"qListaClienti"_s);
    qListaClienti->setSql(agenda::customerListSql());
    qListaClienti->setReadOnly(true);

    // ---- subject, customer and vehicle
    auto *top = new QWidget(this);
    teSubject = new QLineEdit(top);
    teSubject->setObjectName(u"teSubject"_s);
    teRagSociale = new LookupComboBox(top);
    teRagSociale->setObjectName(u"teRagSociale"_s);
    acCercaCliente = new QAction(u"Cerca cliente..."_s, this);
    acCercaCliente->setObjectName(u"acCercaCliente"_s);
    acCercaCliente->setToolTip(u"Ricerca avanzata cliente"_s);
    btnClearCliente = new QPushButton(u"Cerca..."_s, top);
    btnClearCliente->setObjectName(u"btnClearCliente"_s);
    btnClearCliente->setToolTip(acCercaCliente->toolTip());
    btnClearCliente->setAutoDefault(false);
    edCLiente = displayEdit(top, u"edCLiente"_s);
    teTarga = new LookupComboBox(top);
    teTarga->setObjectName(u"teTarga"_s);
    edModello = displayEdit(top, u"edModello"_s);
    teUbicazione1 = displayEdit(top, u"teUbicazione1"_s);
    teUbicazione2 = displayEdit(top, u"teUbicazione2"_s);
    teTelefono = displayEdit(top, u"teTelefono"_s);
    teCellulare = displayEdit(top, u"teCellulare"_s);
    teIndirizzo = displayEdit(top, u"teIndirizzo"_s);
    teCap = displayEdit(top, u"teCap"_s);
    teCap->setMaxLength(5);
    teLocalita = displayEdit(top, u"teLocalita"_s);
    teProvincia = displayEdit(top, u"teProvincia"_s);
    teProvincia->setMaxLength(2);
    btnCambioGomme = new QPushButton(u"Cambio gomme"_s, top);
    btnCambioGomme->setObjectName(u"btnCambioGomme"_s);
    btnCambioGomme->setAutoDefault(false);
    QFont bold = btnCambioGomme->font();
    bold.setBold(true);
    btnCambioGomme->setFont(bold);

    auto *form = new QGridLayout(top);
    form->setContentsMargins(0, 0, 0, 0);
    const auto label = [top](const QString &text) { return new QLabel(text, top); };
    form->addWidget(label(u"Oggetto:"_s), 0, 0);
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
    teCap->setFixedWidth(teCap->fontMetrics().horizontalAdvance(u"000000"_s) + 12);
    teProvincia->setFixedWidth(teProvincia->fontMetrics().horizontalAdvance(u"MMM"_s) + 12);
    town->addWidget(teCap);
    town->addWidget(teLocalita, 1);
    town->addWidget(teProvincia);
    form->addLayout(town, 4, 4, 1, 4);
    form->setColumnStretch(1, 2);
    form->setColumnStretch(5, 1);
    form->setColumnStretch(7, 2);

    // ---- times
    auto *times = new QWidget(this);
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
    acAllDay = new QAction(u"Tutto il giorno"_s, this);
    acAllDay->setObjectName(u"acAllDay"_s);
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
    timesLayout->addStretch(1);

    // ---- label
    auto *labels = new QGroupBox(u"Etichetta"_s, this);
    auto *labelsLayout = new QHBoxLayout(labels);
    for (int i = 0; i < SwatchCount; ++i) {
        sp[i] = new LabelSwatch(labels);
        sp[i]->setObjectName(u"sp%1"_s.arg(i + 1));
        const int swatch = i + 1;
        sp[i]->pressed = [this, swatch] { runGuarded([this, swatch] { PickColor(swatch); }); };
        labelsLayout->addWidget(sp[i]);
    }
    lbEtichetta = new QLabel(labels);
    lbEtichetta->setObjectName(u"lbEtichetta"_s);
    lbEtichetta->setAlignment(Qt::AlignCenter);
    lbEtichetta->setAutoFillBackground(true);
    lbEtichetta->setMinimumWidth(180);
    QFont large = lbEtichetta->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    lbEtichetta->setFont(large);
    labelsLayout->addSpacing(8);
    labelsLayout->addWidget(lbEtichetta, 1);

    meNotes = new QPlainTextEdit(this);
    meNotes->setObjectName(u"meNotes"_s);

    // ---- navigator and buttons
    paNavigator = new QWidget(this);
    paNavigator->setObjectName(u"paNavigator"_s);
    auto *navigatorLayout = new QHBoxLayout(paNavigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    navigatorLayout->setSpacing(2);
    const auto navigatorButton = [this](const QString &name, const QString &text, rovenzia::Icon icon, Move move) {
        auto *b = new QToolButton(paNavigator);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(rovenzia::icon(icon));
        connect(b, &QToolButton::clicked, this, [this, move] { runGuarded([this, move] { navigate(move); }); });
        paNavigator->layout()->addWidget(b);
        return b;
    };
    btnFirst = navigatorButton(u"btnFirst"_s, u"Primo record"_s, rovenzia::Icon::First, Move::First);
    btnPrior = navigatorButton(u"btnPrior"_s, u"Record precedente"_s, rovenzia::Icon::Prior, Move::Prior);
    btnNext = navigatorButton(u"btnNext"_s, u"Record successivo"_s, rovenzia::Icon::Next, Move::Next);
    btnLast = navigatorButton(u"btnLast"_s, u"Ultimo record"_s, rovenzia::Icon::Last, Move::Last);
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Annulla"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);
    auto *bar = new QHBoxLayout;
    bar->addWidget(paNavigator);
    bar->addStretch(1);
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(times);
    layout->addWidget(labels);
    layout->addWidget(meNotes, 1);
    layout->addLayout(bar);

    // ---- bindings
    m_binder = new db::FieldBinder(m_events, this);
    m_binder->bind(teSubject, u"CAPTION"_s);
    m_binder->bind(edCLiente, u"RAGSOCIALE"_s);
    m_binder->bind(tpStart, u"EVENT_START"_s);
    m_binder->bind(tpFinish, u"EVENT_FINISH"_s);
    m_binder->bind(meNotes, u"MESSAGE"_s);
    showField(teTelefono, m_agenda.qClienti, u"TELEFONO"_s);
    showField(teCellulare, m_agenda.qClienti, u"CELLULARE"_s);
    showField(teIndirizzo, m_agenda.qClienti, u"INDIRIZZO"_s);
    showField(teCap, m_agenda.qClienti, u"CAP"_s);
    showField(teLocalita, m_agenda.qClienti, u"LOCALITA"_s);
    showField(teProvincia, m_agenda.qClienti, u"PROVINCIA"_s);
    showField(edModello, m_agenda.qVeicoli, u"MODELLO"_s);
    showField(teUbicazione1, m_agenda.qVeicoli, u"UBICAZIONE"_s);
    showField(teUbicazione2, m_agenda.qVeicoli, u"UBICAZIONE_2"_s);

    for (auto signal : {&db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(m_events, signal, this, rovenzia::guardedSlot(this, &TcxSchedulerEventCustomEditor::showLookups));
    connect(m_events, &db::DataSet::currentRowChanged, this,
            rovenzia::guardedSlot(this, &TcxSchedulerEventCustomEditor::showLookups));
    connect(m_agenda.qVeicoli, &db::DataSet::opened, this, rovenzia::guardedSlot([this] {
                teTarga->reload();
                showLookups();
            }));
    connect(teRagSociale, &QComboBox::activated, this,
            [this] { runGuarded([this] { writeField(u"IDCLIENTE"_s, teRagSociale->key()); }); });
    connect(teTarga, &QComboBox::activated, this,
            [this] { runGuarded([this] { writeField(u"TARGA"_s, teTarga->key().left(agenda::plateSize)); }); });
    connect(btnClearCliente, &QPushButton::clicked, acCercaCliente, &QAction::trigger);
    connect(acCercaCliente, &QAction::triggered, this, [this] { runGuarded([this] { acCercaClienteExecute(); }); });
    connect(BitBtn1, &QPushButton::clicked, acAllDay, &QAction::trigger);
    connect(acAllDay, &QAction::triggered, this, [this] { runGuarded([this] { acAllDayExecute(); }); });
    rovenzia::connectGuarded(btnCambioGomme, this, &TcxSchedulerEventCustomEditor::btnCambioGommeClick);
    rovenzia::connectGuarded(btnOk, this, &TcxSchedulerEventCustomEditor::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(725, 448);
    rovenzia::centreOnScreen(this);

    FormCreate();
}

TcxSchedulerEventCustomEditor::~TcxSchedulerEventCustomEditor() = default;

void TcxSchedulerEventCustomEditor::FormCreate()
{
    // An empty table gets a new appointment instead.
    if (m_events->recNo() < 0 && !m_events->isEditing())
        m_events->insert();
    else
        m_events->edit();

    db::RefreshDataSet(*qListaClienti);
    teRagSociale->setLookup(qListaClienti, u"CODICE_CLIENTE"_s,
                            {{u"CODICE_CLIENTE"_s, u"Cod.cliente"_s, 90},
                             {u"RAGIONE_SOCIALE"_s, u"Rag.sociale"_s, 300}},
                            QSize(450, 300));
    teTarga->setLookup(m_agenda.qVeicoli, u"TARGA"_s,
                       {{u"TARGA"_s, u"Targa"_s, 100}, {u"MODELLO"_s, u"Modello"_s, 180}}, QSize(310, 300));

    // The agenda's one label store, read again so that it holds the labels
    // as they are stored now.
    m_agenda.labelStore()->LoadLabels();
    MostraEtichetta(locale_it::clNone, QString());
    for (int i = 0; i < SwatchCount; ++i)
        PreparaEtichetta(i, i + 1);
    showLookups();
}

void TcxSchedulerEventCustomEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TcxSchedulerEventCustomEditor::FormShow()
{
    showCaption();
    teSubject->setFocus();
}

void TcxSchedulerEventCustomEditor::showCaption()
{
    setWindowTitle(u"Appuntamento - Codice: %1"_s.arg(m_events->fieldByName(u"ID"_s).asInteger()));
}

void TcxSchedulerEventCustomEditor::PreparaEtichetta(int label, int swatch)
{
    const TfrmPersLabels::Label l = m_agenda.labelStore()->GetLabel(label);
    LabelSwatch *s = sp[swatch - 1];
    s->setColorValue(l.color);
    s->setToolTip(l.name);
    s->setVisible(!l.name.isEmpty());
    const db::Field color = m_events->fieldByName(u"LABELCOLOR"_s);
    if (!color.isNull() && color.asInteger() == l.color)
        MostraEtichetta(l.color, l.name);
}

void TcxSchedulerEventCustomEditor::MostraEtichetta(int color, const QString &name)
{
    const QColor c = locale_it::colorFromWindows(color);
    QPalette palette = lbEtichetta->palette();
    palette.setColor(QPalette::Window, c.isValid() ? c : this->palette().color(QPalette::Window));
    palette.setColor(QPalette::WindowText, c.isValid() && qGray(c.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black));
    lbEtichetta->setPalette(palette);
    lbEtichetta->setText(name);
}

void TcxSchedulerEventCustomEditor::showLabel()
{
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
    if (swatch < 1 || swatch > SwatchCount)
        return;
    const LabelSwatch *s = sp[swatch - 1];
    writeField(u"LABELCOLOR"_s, s->colorValue());
    MostraEtichetta(s->colorValue(), s->toolTip());
}

void TcxSchedulerEventCustomEditor::writeField(const QString &field, const QVariant &value)
{
    if (!m_events->isActive())
        return;
    if (!m_events->isEditing())
        m_events->edit();
    m_events->fieldByName(field).setValue(value);
}

void TcxSchedulerEventCustomEditor::showLookups()
{
    if (m_showing || !m_events->isActive())
        return;
    m_showing = true;
    const QString customer = m_events->fieldByName(u"IDCLIENTE"_s).asString();
    const QString plate = m_events->fieldByName(u"TARGA"_s).asString();
    if (customer != m_shownCustomer || teRagSociale->key() != customer) {
        const QSignalBlocker block(teRagSociale);
        if (customer.isEmpty() || !teRagSociale->setKey(customer))
            teRagSociale->clearChoice();
        m_shownCustomer = customer;
    }
    if (plate != m_shownPlate || teTarga->key() != plate) {
        const QSignalBlocker block(teTarga);
        // A plate missing from the customer's vehicles is still shown, greyed.
        teTarga->setPlaceholderText(plate);
        if (plate.isEmpty() || !teTarga->setKey(plate))
            teTarga->clearChoice();
        m_shownPlate = plate;
    }
    // The model and locations shown are those of the appointment's vehicle.
    db::DataSet *vehicles = m_agenda.qVeicoli;
    if (vehicles->isActive() && !plate.isEmpty() && vehicles->recNo() >= 0
        && vehicles->fieldByName(u"TARGA"_s).asString() != plate)
        vehicles->locate(u"TARGA"_s, plate);
    m_showing = false;
}

void TcxSchedulerEventCustomEditor::acAllDayExecute()
{
    const QDateTime start = m_events->fieldByName(u"EVENT_START"_s).asDateTime();
    const QDate day = start.isValid() ? start.date() : m_context.today();
    writeField(u"EVENT_START"_s, QDateTime(day, QTime(0, 0, 0)));
    writeField(u"EVENT_FINISH"_s, QDateTime(day, QTime(23, 59, 59)));
}

void TcxSchedulerEventCustomEditor::acCercaClienteExecute()
{
    const auto &select = m_context.openers().selectCustomer;
    if (!select)
        return;
    QString code;
    QString companyName;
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
    btnOk->setFocus();
    // After a move with the navigator the row is no longer in edit: OK waits
    // for a change or for "Annulla".
    if (!m_events->isEditing())
        return;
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
    showCaption();
    showLabel();
    showLookups();
}
