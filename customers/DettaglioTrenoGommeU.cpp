#include "customers/DettaglioTrenoGommeU.h"

#include "core/AppContext.h"
#include "customers/NotePneumaticoU.h"
#include "customers/TyrePictures.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "printing/DMStampaA4U.h"
#include "printing/PrintUtilU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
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
using rovenzia::Dialogs;
using rovenzia::runGuarded;

namespace {

// A depth control: steps of 0.5 from 0 to 9, a page step of 1.
class DepthSpinBox : public QDoubleSpinBox
{
public:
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
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            stepBy(event->key() == Qt::Key_PageUp ? 2 : -2);
            event->accept();
            return;
        }
        QDoubleSpinBox::keyPressEvent(event);
    }
};

const QString kRequiredFields = u"Compilare tutti i campi obbligatori!"_s;
const QString kEmptyList =
    u"L'elenco %1 è ancora vuoto: inserire i valori in Configurazione, scheda \"%2\", poi riaprire la scheda del treno."_s;
const QString
    kSameState = u"Esistono già delle gomme associate al veicolo con le stesse caratteristiche (STOCK/MONT)!"_s;
const QString kUnknownPlate = u"Targa inserita non presente in anagrafica"_s;
const QString kChangedElsewhere =
    u"Le gomme del veicolo sono state modificate da un'altra postazione: i dati sono stati ricaricati, le modifiche fatte qui sono state mantenute. Verificare e confermare di nuovo."_s;
const QString kDeletedElsewhere = u"Il treno gomme è stato eliminato da un'altra postazione."_s;
const QString kSameType = u"Esistono già delle gomme associate al veicolo dello stesso tipo (INV/EST)!"_s;

} // namespace

TfrmDettaglioTrenoGomme::TfrmDettaglioTrenoGomme(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmDettaglioTrenoGomme"_s);
    setWindowTitle(u"Rovenzia - Dettaglio treno gomme"_s);

    db::Database &database = m_context.database();
    dtDettaglioGomme = new db::DataSet(database, this);
    dtDettaglioGomme->setObjectName(u"dtDettaglioGomme"_s);
    dtDettaglioGomme->setSql(u"select * from GOMME where ID_TRENO_GOMMA = :idTreno"_s);
    // Only the columns the user changed are written back, so a change-over or
    // a disposal made meanwhile by another workstation is never reverted.
    dtDettaglioGomme->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    dtDettaglioGomme->setRequiredFields({u"COD_RAGGIO"_s, u"COD_LARGHEZZA"_s, u"COD_TIPO_GOMME"_s, u"COD_ALTEZZA"_s});

    qryCalc = new db::DataSet(database, this);
    qryCalc->setObjectName(u"qryCalc"_s);
    qryCalc->setReadOnly(true);
    spSpostaUsato = new db::StoredProc(database, u"SPOSTA_GOMME_IN_USATO"_s);
    spSmaltisciGomme = new db::StoredProc(database, u"SMALTISCI_GOMME"_s);

    buildUi();
    bindData();
    // Filled now: every entry of the lookup boxes shows whole.
    for (QComboBox *c : {cbLarghezza, cbAltezza, cbRaggio, cbCategoria, cbMarche, cbMarche2, cbTipoGomme})
        c->setMinimumWidth(c->sizeHint().width());
    setFixedSize(QSize(900, 470).expandedTo(minimumSizeHint()));
    DisegnaSelezioni();
}

TfrmDettaglioTrenoGomme::~TfrmDettaglioTrenoGomme()
{
    // The dataset goes while the controls it refreshes still exist.
    delete m_binder;
    dtDettaglioGomme->disconnect(this);
    delete dtDettaglioGomme;
    delete spSpostaUsato;
    delete spSmaltisciGomme;
}

void TfrmDettaglioTrenoGomme::buildUi()
{
    auto named = [this](auto *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    auto redLabel = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(p);
        return l;
    };

    gbBattistrada = named(new QGroupBox(u"Battistrada"_s, this), u"gbBattistrada"_s);
    auto *grid = new QGridLayout(gbBattistrada);

    struct Def
    {
        const char16_t *name, *depth, *note, *tyre, *mark, *spin, *button, *marker, *hint;
    };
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
    const QPixmap tyrePicture = tyre_pictures::tyre();
    for (int i = 0; i < 4; ++i) {
        const Def &d = defs[i];
        Position &pos = m_positions[static_cast<std::size_t>(i)];
        pos.name = QString::fromUtf16(d.name);
        pos.depth = QString::fromUtf16(d.depth);
        pos.note = QString::fromUtf16(d.note);
        pos.tyre = named(new QLabel(gbBattistrada), QString::fromUtf16(d.tyre));
        pos.tyre->setPixmap(tyrePicture);
        pos.tyre->setCursor(Qt::PointingHandCursor);
        pos.tyre->installEventFilter(this);
        pos.mark = named(new QLabel(gbBattistrada), QString::fromUtf16(d.mark));
        pos.mark->setFixedSize(16, 16);
        pos.spin = named(new DepthSpinBox(gbBattistrada), QString::fromUtf16(d.spin));
        pos.spin->installEventFilter(this);
        pos.noteButton = named(new QPushButton(u"Note"_s, gbBattistrada), QString::fromUtf16(d.button));
        pos.noteButton->setToolTip(QString::fromUtf16(d.hint));
        pos.noteButton->setAutoDefault(false);
        pos.noteMarker = named(redLabel(u"*"_s), QString::fromUtf16(d.marker));
        QFont f = pos.noteMarker->font();
        f.setBold(true);
        f.setPointSize(14);
        pos.noteMarker->setFont(f);
        // Shown and hidden with the note: it keeps its place so the fields stay put.
        QSizePolicy policy = pos.noteMarker->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        pos.noteMarker->setSizePolicy(policy);
        pos.noteMarker->setVisible(false);
        const QString field = pos.note;
        connect(pos.noteButton, &QPushButton::clicked, this,
                [this, field] { runGuarded([&] { openNoteEditor(field); }); });
    }
    imgBattANTSX = m_positions[0].tyre;
    imgBattANTDX = m_positions[1].tyre;
    imgBattPOSTSX = m_positions[2].tyre;
    imgBattPOSTDX = m_positions[3].tyre;
    imAntSX = m_positions[0].mark;
    imAntDX = m_positions[1].mark;
    imPostSX = m_positions[2].mark;
    imPostDX = m_positions[3].mark;
    battAntSX = m_positions[0].spin;
    battAntDX = m_positions[1].spin;
    battPostSX = m_positions[2].spin;
    battPostDX = m_positions[3].spin;
    btnNoteAntSX = m_positions[0].noteButton;
    btnNoteAntDX = m_positions[1].noteButton;
    btnNotePostSX = m_positions[2].noteButton;
    btnNotePostDX = m_positions[3].noteButton;
    lblNoteAntSX = m_positions[0].noteMarker;
    lblNoteAntDX = m_positions[1].noteMarker;
    lblNotePostSX = m_positions[2].noteMarker;
    lblNotePostDX = m_positions[3].noteMarker;

    imgAutoTop = named(new QLabel(gbBattistrada), u"imgAutoTop"_s);
    imgAutoTop->setPixmap(tyre_pictures::carTop());
    imgAutoTop->setAlignment(Qt::AlignCenter);
    imgAutoTop->setToolTip(u"Doppio click per assegnare il battistrada della \ngomma ANT-SX a tutte le altre"_s);
    imgAutoTop->installEventFilter(this);

    // A car seen from above: the left wheels on the left, the front on top.
    auto wheel = [this](Position &pos, bool left) {
        auto *box = new QGridLayout;
        auto *top = new QHBoxLayout;
        if (left) {
            top->addWidget(pos.noteMarker);
            top->addWidget(pos.noteButton);
            top->addStretch();
            top->addWidget(pos.mark);
        } else {
            top->addWidget(pos.mark);
            top->addStretch();
            top->addWidget(pos.noteButton);
            top->addWidget(pos.noteMarker);
        }
        box->addLayout(top, 0, 0, 1, 2);
        if (left) {
            box->addWidget(pos.spin, 1, 0);
            box->addWidget(pos.tyre, 1, 1);
        } else {
            box->addWidget(pos.tyre, 1, 0);
            box->addWidget(pos.spin, 1, 1);
        }
        return box;
    };
    auto boldLabel = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    grid->addWidget(boldLabel(u"ANT."_s), 0, 1);
    grid->addWidget(boldLabel(u"SX"_s), 1, 0, Qt::AlignLeft);
    grid->addWidget(boldLabel(u"DX"_s), 1, 2, Qt::AlignRight);
    grid->addLayout(wheel(m_positions[0], true), 2, 0);
    grid->addLayout(wheel(m_positions[1], false), 2, 2);
    grid->addWidget(imgAutoTop, 2, 1, 3, 1);
    grid->setRowStretch(3, 1);
    grid->addLayout(wheel(m_positions[2], true), 4, 0);
    grid->addLayout(wheel(m_positions[3], false), 4, 2);
    grid->addWidget(boldLabel(u"POST."_s), 5, 1);

    // The set's data.
    auto lookup = [&](const QString &name, const QString &title) {
        auto *c = named(new QComboBox(this), name);
        c->setToolTip(title);
        c->setMinimumWidth(70);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents); // every entry shows whole
        return c;
    };
    cbLarghezza = lookup(u"cbLarghezza"_s, u"Largh."_s);
    cbAltezza = lookup(u"cbAltezza"_s, u"Spalla"_s);
    cbRaggio = lookup(u"cbRaggio"_s, u"Raggio"_s);
    cbCategoria = lookup(u"cbCategoria"_s, u"Categoria"_s);
    teCategoriaAgg = named(new QLineEdit(this), u"teCategoriaAgg"_s);
    teCategoriaAgg->setMinimumWidth(teCategoriaAgg->fontMetrics().horizontalAdvance(u"XL RFT"_s)
                                    + 24); // room to read what is typed
    cbMarche = lookup(u"cbMarche"_s, u"Marca"_s);
    cbMarche2 = lookup(u"cbMarche2"_s, u"Marca"_s);
    cbTipoGomme = lookup(u"cbTipoGomme"_s, u"Tipo"_s);
    teUbicazione = named(new QLineEdit(this), u"teUbicazione"_s);
    teUbicazione2 = named(new QLineEdit(this), u"teUbicazione2"_s);
    teTarga = named(new QLineEdit(this), u"teTarga"_s);
    teTarga->setEnabled(false);
    cbKitSoloGomme = named(new QGroupBox(this), u"cbKitSoloGomme"_s);
    rbKit = named(new QRadioButton(u"Kit"_s, cbKitSoloGomme), u"rbKit"_s);
    rbSoloGomme = named(new QRadioButton(u"Solo gomme"_s, cbKitSoloGomme), u"rbSoloGomme"_s);
    auto *kitLayout = new QHBoxLayout(cbKitSoloGomme);
    kitLayout->addWidget(rbKit);
    kitLayout->addWidget(rbSoloGomme);
    chkStock = named(new QCheckBox(u" A Stock"_s, this), u"chkStock"_s);
    chkMontate = named(new QCheckBox(u" Montate"_s, this), u"chkMontate"_s);
    chkStock->setEnabled(false);
    chkMontate->setEnabled(false);
    DBEdit1 = named(new QLineEdit(this), u"DBEdit1"_s);
    DBEdit1->setEnabled(false);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(u"Targa:"_s, this), row, 0);
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(teTarga);
    plateRow->addWidget(DBEdit1);
    form->addLayout(plateRow, row++, 1);
    form->addWidget(redLabel(u"Tipo gomme:"_s), row, 0);
    form->addWidget(cbTipoGomme, row++, 1);
    form->addWidget(redLabel(u"Dimensioni:"_s), row, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(cbLarghezza);
    sizeRow->addWidget(new QLabel(u" / "_s, this));
    sizeRow->addWidget(cbAltezza);
    sizeRow->addWidget(new QLabel(u"R"_s, this));
    sizeRow->addWidget(cbRaggio);
    form->addLayout(sizeRow, row++, 1);
    form->addWidget(new QLabel(u"Categoria:"_s, this), row, 0);
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(cbCategoria);
    catRow->addWidget(teCategoriaAgg);
    form->addLayout(catRow, row++, 1);
    form->addWidget(new QLabel(u"Marca:"_s, this), row, 0);
    form->addWidget(cbMarche, row++, 1);
    form->addWidget(new QLabel(u"Marca second.:"_s, this), row, 0);
    form->addWidget(cbMarche2, row++, 1);
    form->addWidget(new QLabel(u"Ubicazione:"_s, this), row, 0);
    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(teUbicazione);
    placeRow->addWidget(teUbicazione2);
    form->addLayout(placeRow, row++, 1);
    form->addWidget(cbKitSoloGomme, row++, 1);
    auto *flags = new QHBoxLayout;
    flags->addWidget(chkStock);
    flags->addWidget(chkMontate);
    flags->addStretch();
    form->addLayout(flags, row++, 1);
    form->setRowStretch(row, 1);

    btnSpostaUsato = named(new QPushButton(u"Sposta in USATO"_s, this), u"btnSpostaUsato"_s);
    btnSmaltimento = named(new QPushButton(u"  SMALTIMENTO"_s, this), u"btnSmaltimento"_s);
    btnStampa = named(new QPushButton(u"Stampa etichette"_s, this), u"btnStampa"_s);
    btnAnnulla = named(new QPushButton(u"Annulla"_s, this), u"btnAnnulla"_s);
    btnOk = named(new QPushButton(u"Ok"_s, this), u"btnOk"_s);
    for (QPushButton *b : {btnSpostaUsato, btnSmaltimento, btnStampa, btnAnnulla, btnOk})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSpostaUsato);
    buttons->addWidget(btnSmaltimento);
    buttons->addWidget(btnStampa);
    buttons->addStretch();
    buttons->addWidget(btnAnnulla);
    buttons->addWidget(btnOk);

    auto *top = new QHBoxLayout;
    top->addWidget(gbBattistrada, 3);
    top->addLayout(form, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { runGuarded([this] { btnOkClick(); }); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { runGuarded([this] { btnAnnullaClick(); }); });
    connect(btnStampa, &QPushButton::clicked, this, [this] { runGuarded([this] { btnStampaClick(); }); });
    connect(btnSpostaUsato, &QPushButton::clicked, this, [this] { runGuarded([this] { btnSpostaUsatoClick(); }); });
    connect(btnSmaltimento, &QPushButton::clicked, this, [this] { runGuarded([this] { btnSmaltimentoClick(); }); });

    setFixedSize(900, 470);
}

void TfrmDettaglioTrenoGomme::bindData()
{
    m_binder = new db::FieldBinder(dtDettaglioGomme, this);
    m_binder->bindLookup(cbLarghezza, u"COD_LARGHEZZA"_s, m_context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(cbAltezza, u"COD_ALTEZZA"_s, m_context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(cbRaggio, u"COD_RAGGIO"_s, m_context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s);
    m_binder->bindLookup(cbCategoria, u"COD_CATEGORIA"_s, m_context.categories(), u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s);
    m_binder->bind(teCategoriaAgg, u"CATEGORIA_AGG"_s);
    m_binder->bindLookup(cbMarche, u"COD_MARCA"_s, m_context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s);
    m_binder->bindLookup(cbMarche2, u"COD_MARCA_2"_s, m_context.brands(), u"COD_MARCA"_s, u"DESCRIZIONE"_s);
    m_binder->bindLookup(cbTipoGomme, u"COD_TIPO_GOMME"_s, m_context.tyreTypes(), u"COD_TIPO_GOMME"_s,
                         u"DESCRIZIONE"_s);
    m_binder->bind(teUbicazione, u"UBICAZIONE"_s);
    m_binder->bind(teUbicazione2, u"UBICAZIONE_2"_s);
    m_binder->bind(teTarga, u"TARGA"_s);
    m_binder->bind(chkStock, u"FLG_STOCK"_s);
    m_binder->bind(chkMontate, u"FLG_MONTATE"_s);
    m_binder->bind(DBEdit1, u"ID_TRENO_GOMMA"_s);
    for (Position &pos : m_positions)
        m_binder->bind(pos.spin, pos.depth);

    // The kit radio group: 'S' Kit, 'N' tyres only.
    for (auto signal :
         {&db::DataSet::opened, &db::DataSet::closed, &db::DataSet::stateChanged, &db::DataSet::currentValuesChanged})
        connect(dtDettaglioGomme, signal, this, &TfrmDettaglioTrenoGomme::showKit);
    auto writeKit = [this](const QString &value) {
        runGuarded([&] {
            if (!dtDettaglioGomme->isActive() || (!dtDettaglioGomme->isEditing() && dtDettaglioGomme->recNo() < 0))
                return;
            if (!dtDettaglioGomme->isEditing())
                dtDettaglioGomme->edit();
            dtDettaglioGomme->fieldByName(u"FLG_COMPLETE"_s).setValue(value);
        });
    };
    connect(rbKit, &QRadioButton::clicked, this, [writeKit] { writeKit(u"S"_s); });
    connect(rbSoloGomme, &QRadioButton::clicked, this, [writeKit] { writeKit(u"N"_s); });
}

void TfrmDettaglioTrenoGomme::showKit()
{
    QString value;
    if (dtDettaglioGomme->isActive() && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0))
        value = dtDettaglioGomme->fieldByName(u"FLG_COMPLETE"_s).asString();
    for (QRadioButton *rb : {rbKit, rbSoloGomme}) {
        rb->setAutoExclusive(false);
        const QSignalBlocker block(rb);
        rb->setChecked((rb == rbKit && value == u"S"_s) || (rb == rbSoloGomme && value == u"N"_s));
        rb->setAutoExclusive(true);
    }
}

// ---- presets and loading -------------------------------------------------------------

void TfrmDettaglioTrenoGomme::ImpostaTarga(const QString &plate)
{
    m_plate = plate;
}
void TfrmDettaglioTrenoGomme::ImpostaTipoGomme(const QString &code)
{
    m_tyreType = code;
}
void TfrmDettaglioTrenoGomme::ImpostaLarghezza(const QString &code)
{
    m_width = code;
}
void TfrmDettaglioTrenoGomme::ImpostaAltezza(const QString &code)
{
    m_aspectRatio = code;
}
void TfrmDettaglioTrenoGomme::ImpostaRaggio(const QString &code)
{
    m_rim = code;
}
void TfrmDettaglioTrenoGomme::ImpostaCategoria(const QString &code)
{
    m_category = code;
}

void TfrmDettaglioTrenoGomme::ImpostaModoStock(bool stock)
{
    m_stockMode = stock;
    enableStockControls(stock);
}

void TfrmDettaglioTrenoGomme::enableStockControls(bool on)
{
    teUbicazione->setEnabled(on);
    teUbicazione2->setEnabled(on);
    cbKitSoloGomme->setEnabled(on);
}

void TfrmDettaglioTrenoGomme::CaricaTreno(int tyreSetId)
{
    m_tyreSetId = tyreSetId;
    dtDettaglioGomme->close();
    dtDettaglioGomme->setParam(u"idTreno"_s, tyreSetId);
    dtDettaglioGomme->open();
    if (tyreSetId == -1) {
        dtDettaglioGomme->insert();
        btnSpostaUsato->setEnabled(false);
        btnSmaltimento->setEnabled(false);
        btnStampa->setEnabled(false);
        const std::pair<QString, QString> presets[] = {
            {u"TARGA"_s, m_plate},         {u"COD_TIPO_GOMME"_s, m_tyreType}, {u"COD_CATEGORIA"_s, m_category},
            {u"COD_LARGHEZZA"_s, m_width}, {u"COD_ALTEZZA"_s, m_aspectRatio}, {u"COD_RAGGIO"_s, m_rim},
        };
        for (const auto &[field, value] : presets)
            if (!value.isEmpty())
                dtDettaglioGomme->fieldByName(field).setValue(value);
        dtDettaglioGomme->fieldByName(u"FLG_STOCK"_s).setValue(m_stockMode ? u"S"_s : u"N"_s);
        dtDettaglioGomme->fieldByName(u"FLG_MONTATE"_s).setValue(m_stockMode ? u"N"_s : u"S"_s);
    } else {
        const bool stored = dtDettaglioGomme->recNo() >= 0
                            && dtDettaglioGomme->fieldByName(u"FLG_STOCK"_s).asString() == u"S"_s;
        enableStockControls(stored);
    }
    colourAllDepths();
    AggiornaIndicatoriNote();
}

// ---- notes, selections, colours ------------------------------------------------------

void TfrmDettaglioTrenoGomme::AggiornaIndicatoriNote()
{
    const bool hasRecord = dtDettaglioGomme->isActive()
                           && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0);
    for (Position &pos : m_positions) {
        const QString note = hasRecord ? dtDettaglioGomme->fieldByName(pos.note).asString() : QString();
        pos.noteMarker->setVisible(!note.isEmpty());
        pos.spin->setToolTip(note);
        pos.tyre->setToolTip(note);
    }
}

void TfrmDettaglioTrenoGomme::openNoteEditor(const QString &field)
{
    TfrmNotePneumatico note(this);
    note.ApriNota(dtDettaglioGomme, field, true);
    note.exec();
    AggiornaIndicatoriNote();
}

void TfrmDettaglioTrenoGomme::DisegnaSelezioni()
{
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        m_positions[i].mark->clear();
        m_positions[i].mark->setPixmap(tyre_pictures::printMark(m_selected[i]));
    }
}

bool TfrmDettaglioTrenoGomme::isTreadLow(const QVariant &value)
{
    return (value.isNull() ? 0.0 : value.toDouble()) < 3.0;
}

void TfrmDettaglioTrenoGomme::colourDepth(QDoubleSpinBox *spin)
{
    QVariant value = spin->value();
    for (const Position &pos : m_positions)
        if (pos.spin == spin && dtDettaglioGomme->isActive()
            && (dtDettaglioGomme->isEditing() || dtDettaglioGomme->recNo() >= 0))
            value = dtDettaglioGomme->fieldByName(pos.depth).value(); // the exact value, not the shown one
    QPalette p = spin->palette();
    p.setColor(QPalette::Text,
               isTreadLow(value) ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    spin->setPalette(p);
}

void TfrmDettaglioTrenoGomme::colourAllDepths()
{
    for (Position &pos : m_positions)
        colourDepth(pos.spin);
}

void TfrmDettaglioTrenoGomme::imgAutoTopDblClick()
{
    if (!dtDettaglioGomme->isEditing())
        dtDettaglioGomme->edit();
    const QVariant front = dtDettaglioGomme->fieldByName(u"BATTI_SX_ANT"_s).value();
    for (const QString &field : {u"BATTI_SX_POST"_s, u"BATTI_DX_ANT"_s, u"BATTI_DX_POST"_s})
        dtDettaglioGomme->fieldByName(field).setValue(front);
}

bool TfrmDettaglioTrenoGomme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgAutoTop && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded([this] { imgAutoTopDblClick(); });
        return true;
    }
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        Position &pos = m_positions[i];
        if (watched == pos.tyre && event->type() == QEvent::MouseButtonPress) {
            m_selected[i] = !m_selected[i];
            DisegnaSelezioni();
            return true;
        }
        if (watched == pos.spin && event->type() == QEvent::FocusOut)
            colourDepth(pos.spin);
        if (watched == pos.spin && event->type() == QEvent::FocusIn && i == 0)
            colourDepth(pos.spin);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- validation and saving -----------------------------------------------------------

bool TfrmDettaglioTrenoGomme::lookupIsChosen(const QComboBox *combo) const
{
    return combo->currentIndex() >= 0 && !combo->currentData().isNull() && !combo->currentData().toString().isEmpty();
}

int TfrmDettaglioTrenoGomme::countTyres(const QStringList &conditions, const QVariantMap &params)
{
    // The sets of the plate other than the loaded one; every value is bound.
    QStringList sql{u"select count(*) as CNT from GOMME "_s, u" where TARGA = :targa"_s};
    sql += conditions;
    if (m_tyreSetId != -1)
        sql.append(u"   and ID_TRENO_GOMMA <> :idTreno"_s);
    qryCalc->close();
    qryCalc->clearParams();
    qryCalc->setSql(sql.join(u'\n'));
    qryCalc->setParam(u"targa"_s, dtDettaglioGomme->fieldByName(u"TARGA"_s).asString());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryCalc->setParam(it.key(), it.value());
    if (m_tyreSetId != -1)
        qryCalc->setParam(u"idTreno"_s, m_tyreSetId);
    qryCalc->open();
    const int count = qryCalc->isEmpty() ? 0 : qryCalc->fieldByName(u"CNT"_s).asInteger();
    qryCalc->close();
    return count;
}

bool TfrmDettaglioTrenoGomme::ValidaESalva()
{
    // A size list still empty on a new database cannot be chosen from: say
    // where it is filled instead of asking for a value nobody can pick.
    const struct
    {
        const QComboBox *combo;
        const char *list;
        const char *tab;
    } sizeLists[] = {{cbLarghezza, "delle larghezze", "Larghezza"},
                     {cbAltezza, "delle altezze", "Altezza"},
                     {cbRaggio, "dei raggi", "Raggio"}};
    for (const auto &size : sizeLists) {
        bool anyValue = false;
        for (int i = 0; i < size.combo->count() && !anyValue; ++i)
            anyValue = !size.combo->itemData(i).toString().isEmpty();
        if (!anyValue) {
            Dialogs::warning(kEmptyList.arg(QLatin1StringView(size.list), QLatin1StringView(size.tab)),
                             Dialogs::defaultCaption(), this);
            return false;
        }
    }
    for (const QComboBox *combo : {cbLarghezza, cbAltezza, cbRaggio, cbTipoGomme}) {
        if (!lookupIsChosen(combo)) {
            Dialogs::warning(kRequiredFields, Dialogs::defaultCaption(), this);
            return false;
        }
    }
    // A per-plate rule broken only because another workstation moved this set
    // since it was read is no mistake of the user's: say so and read it again.
    auto refuse = [this](const QString &message) {
        bool deleted = false;
        if (changedElsewhere(deleted)) {
            if (deleted) {
                Dialogs::warning(kDeletedElsewhere, Dialogs::defaultCaption(), this);
                return false;
            }
            reloadKeepingEdits();
            Dialogs::warning(kChangedElsewhere, Dialogs::defaultCaption(), this);
            return false;
        }
        Dialogs::warning(message, Dialogs::defaultCaption(), this);
        return false;
    };
    auto text = [this](const QString &field) { return dtDettaglioGomme->fieldByName(field).asString(); };
    if (!text(u"TARGA"_s).isEmpty()) {
        // A plate the registry does not hold would make stock nobody can find.
        if (m_context.database().selectValue(tyresets::vehicleCountSql(), {{u"targa"_s, text(u"TARGA"_s)}}).toInt()
            == 0) {
            Dialogs::warning(kUnknownPlate, Dialogs::defaultCaption(), this);
            return false;
        }
        if (countTyres({u"   and FLG_STOCK = :flgStock"_s, u"   and FLG_MONTATE = :flgMontate"_s},
                       {{u"flgStock"_s, text(u"FLG_STOCK"_s)}, {u"flgMontate"_s, text(u"FLG_MONTATE"_s)}})
            > 0)
            return refuse(kSameState);
        if (countTyres({u"   and COD_TIPO_GOMME = :tipo"_s}, {{u"tipo"_s, text(u"COD_TIPO_GOMME"_s)}}) > 0)
            return refuse(kSameType);
    }
    if (dtDettaglioGomme->isEditing())
        dtDettaglioGomme->post(); // commits at once
    return true;
}

bool TfrmDettaglioTrenoGomme::changedElsewhere(bool &deleted)
{
    deleted = false;
    if (m_tyreSetId == -1 || !dtDettaglioGomme->isEditing())
        return false;
    db::DataSet now(m_context.database());
    now.setReadOnly(true);
    now.setSql(tyresets::setPlacementSql());
    now.setParam(u"idTreno"_s, m_tyreSetId);
    now.open();
    if (now.isEmpty()) {
        deleted = true;
        return true;
    }
    for (const QString &field : {u"TARGA"_s, u"FLG_STOCK"_s, u"FLG_MONTATE"_s, u"COD_TIPO_GOMME"_s}) {
        if (now.fieldByName(field).asString() != dtDettaglioGomme->fieldByName(field).oldValue().toString())
            return true;
    }
    return false;
}

void TfrmDettaglioTrenoGomme::reloadKeepingEdits()
{
    // Where the set belongs now comes from the database; the rest is the user's.
    static const QStringList placement{u"TARGA"_s, u"FLG_STOCK"_s, u"FLG_MONTATE"_s, u"COD_TIPO_GOMME"_s};
    QVariantMap edits;
    for (int i = 0; i < dtDettaglioGomme->fieldCount(); ++i) {
        const QString name = dtDettaglioGomme->fieldName(i);
        const db::Field f = dtDettaglioGomme->fieldByName(name);
        if (!placement.contains(name) && !f.isCalculated() && f.value() != f.oldValue())
            edits.insert(name, f.value());
    }
    dtDettaglioGomme->cancel();
    CaricaTreno(m_tyreSetId);
    if (edits.isEmpty())
        return;
    dtDettaglioGomme->edit();
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        dtDettaglioGomme->fieldByName(it.key()).setValue(it.value());
}

void TfrmDettaglioTrenoGomme::btnOkClick()
{
    if (!ValidaESalva())
        return;
    if (dtDettaglioGomme->recNo() >= 0)
        m_tyreSetId = dtDettaglioGomme->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    m_closing = true;
    accept();
}

void TfrmDettaglioTrenoGomme::btnAnnullaClick()
{
    dtDettaglioGomme->cancel();
    m_closing = true;
    QDialog::reject();
}

void TfrmDettaglioTrenoGomme::reject()
{
    if (m_closing || !dtDettaglioGomme->isEditing()) {
        QDialog::reject();
        return;
    }
    runGuarded([this] {
        const auto answer = Dialogs::questionYesNoCancel(u"Ci sono modifiche in sospeso. Salvare?"_s,
                                                         Dialogs::defaultCaption(), QMessageBox::Warning, this);
        if (answer == QMessageBox::Yes) {
            btnOkClick(); // a refused save keeps the window open
        } else if (answer == QMessageBox::No) {
            dtDettaglioGomme->cancel();
            m_closing = true;
            QDialog::reject();
        }
    });
}

// ---- labels and procedures -----------------------------------------------------------

void TfrmDettaglioTrenoGomme::btnStampaClick()
{
    if (!ValidaESalva())
        return;
    if (printLabelsOnSheetIfChosen(m_context, m_tyreSetId, this))
        return;
    if (Dialogs::question(u"Stampare le etichette delle gomme selezionate?"_s, u"Stampa etichette"_s,
                          QMessageBox::Question, this)
        == QMessageBox::Yes)
        StampaEtichetteSelezionate(m_tyreSetId);
}

void TfrmDettaglioTrenoGomme::StampaEtichetteSelezionate(int tyreSetId)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QByteArray> jobs;
    try {
        for (std::size_t i = 0; i < m_positions.size(); ++i)
            if (m_selected[i])
                printStockLabel(m_context, tyreSetId, m_positions[i].name, jobs);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmDettaglioTrenoGomme::runProcedure(db::StoredProc *proc, const QString &question, const QString &caption)
{
    if (Dialogs::question(question, caption, QMessageBox::Warning, this) != QMessageBox::Yes)
        return;
    if (!ValidaESalva())
        return;
    proc->setParam(u"IDTRENO"_s, m_tyreSetId);
    proc->execProc(); // committed at once by the dataset layer
    db::RefreshDataSet(*dtDettaglioGomme);
    colourAllDepths();
    AggiornaIndicatoriNote();
}

void TfrmDettaglioTrenoGomme::btnSpostaUsatoClick()
{
    runProcedure(spSpostaUsato, u"Confemare il passaggio delle gomme in USATO?"_s,
                 u"Rovenzia - Sposta gomme in USATO"_s);
}

void TfrmDettaglioTrenoGomme::btnSmaltimentoClick()
{
    runProcedure(spSmaltisciGomme, u"Confemare lo smaltimento delle gomme?"_s, u"Rovenzia - Smaltimento gomme"_s);
}
