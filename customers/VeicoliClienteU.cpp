#include "customers/VeicoliClienteU.h"

#include "core/AppContext.h"
#include "core/SharedTexts.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"
#include "printing/DMStampaA4U.h"
#include "printing/PrintUtilU.h"
#include "printing/StampaU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

namespace {

const QString kPendingChanges = u"Ci sono modifiche in sospeso. Salvare?"_s;

// A car seen from above, front at the top.
QPixmap carPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(size.width() * 0.22, size.height() * 0.04, size.width() * 0.56, size.height() * 0.92);
    p.setBrush(QColor(0xD8, 0xDE, 0xE6));
    p.setPen(QPen(QColor(0x50, 0x5A, 0x66), 2));
    p.drawRoundedRect(body, body.width() * 0.35, body.width() * 0.35);
    p.setBrush(QColor(0x8F, 0xA6, 0xBF));
    const QRectF windscreen(body.left() + body.width() * 0.12, body.top() + body.height() * 0.22, body.width() * 0.76,
                            body.height() * 0.14);
    p.drawRoundedRect(windscreen, 4, 4);
    const QRectF rear(body.left() + body.width() * 0.14, body.top() + body.height() * 0.72, body.width() * 0.72,
                      body.height() * 0.1);
    p.drawRoundedRect(rear, 4, 4);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    const qreal tw = size.width() * 0.1, th = size.height() * 0.18;
    for (qreal y : {body.top() + body.height() * 0.12, body.top() + body.height() * 0.68}) {
        p.drawRoundedRect(QRectF(body.left() - tw * 0.7, y, tw, th), 3, 3);
        p.drawRoundedRect(QRectF(body.right() - tw * 0.3, y, tw, th), 3, 3);
    }
    return pixmap;
}

QLineEdit *readOnlyEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

} // namespace

TfrmVeicoliCliente::TfrmVeicoliCliente(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmVeicoliCliente"_s);
    setWindowTitle(u"Rovenzia - Veicoli cliente"_s);

    db::Database &database = m_context.database();
    dtVeicoli = new db::DataSet(database, this);
    dtVeicoli->setObjectName(u"dtVeicoli"_s);
    dtVeicoli->setSql(u"select * from VEICOLI where CODICE_CLIENTE = :codCLiente"_s);
    dtVeicoli->setUpdateTable(u"VEICOLI"_s, {u"TARGA"_s});
    dtGommeMontate = new db::DataSet(database, this);
    dtGommeMontate->setObjectName(u"dtGommeMontate"_s);
    dtGommeMontate->setSql(u"select * from GOMME where TARGA = :targa and FLG_MONTATE = 'S'"_s);
    dtGommeMontate->setReadOnly(true);
    dtGommeStock = new db::DataSet(database, this);
    dtGommeStock->setObjectName(u"dtGommeStock"_s);
    dtGommeStock->setSql(u"select * from GOMME \n where TARGA = :targa \n and FLG_STOCK = 'S'"_s);
    dtGommeStock->setReadOnly(true);
    qryCalc = new db::DataSet(database, this);
    qryCalc->setObjectName(u"qryCalc"_s);
    qryCalc->setReadOnly(true);
    qryCalc->setSql(tyresets::movementDatesSql());
    spEliminaVeicolo = new db::StoredProc(database, u"ELIMINA_VEICOLO"_s);

    // ---- left half: the vehicle
    auto *left = new QWidget(this);
    teCodiceCliente = new QLineEdit(left);
    teCodiceCliente->setObjectName(u"teCodiceCliente"_s);
    teCodiceCliente->setEnabled(false);
    teTarga = new QLineEdit(left);
    teTarga->setObjectName(u"teTarga"_s);
    teMarca = new QLineEdit(left);
    teMarca->setObjectName(u"teMarca"_s);
    teModello = new QLineEdit(left);
    teModello->setObjectName(u"teModello"_s);
    auto combo = [left](const QString &name) {
        auto *c = new QComboBox(left);
        c->setObjectName(name);
        c->setEditable(false);
        c->setMinimumContentsLength(4);
        return c;
    };
    cbLarghezza = combo(u"cbLarghezza"_s);
    cbAltezza = combo(u"cbAltezza"_s);
    cbRaggio = combo(u"cbRaggio"_s);
    cbCategoria = combo(u"cbCategoria"_s);
    cbLarghezza->setToolTip(u"Larghezza"_s);
    cbAltezza->setToolTip(u"Spalla"_s);
    cbRaggio->setToolTip(u"Raggio"_s);
    cbCategoria->setToolTip(u"Categoria"_s);
    cbCategoria->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto button = [](QWidget *parent, const QString &name, const QString &text) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnReset = button(left, u"btnReset"_s, u"Reset"_s);
    btnReset->setToolTip(u"Pulisci campi"_s);
    btnNuovo = button(left, u"btnNuovo"_s, u"Nuovo veicolo"_s);
    btnSalva = button(left, u"btnSalva"_s, u"Salva veicolo"_s);
    btnElimina = button(left, u"btnElimina"_s, u"Elimina veicolo"_s);
    btnChiudi = button(left, u"btnChiudi"_s, u"Chiudi"_s);

    gridVeicoliCliente = new db::DataSetGrid(dtVeicoli, left);
    gridVeicoliCliente->setObjectName(u"gridVeicoliCliente"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"TARGA"_s, u"Targa"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MARCA"_s, u"Marca"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MODELLO"_s, u"Modello"_s);
    gridVeicoliCliente->setColumnWidths({100, 140, 140});
    gridVeicoliCliente->horizontalHeader()->setStretchLastSection(true);

    m_binder = new db::FieldBinder(dtVeicoli, this);
    m_binder->bind(teCodiceCliente, u"CODICE_CLIENTE"_s);
    m_binder->bind(teTarga, u"TARGA"_s);
    m_binder->bind(teMarca, u"MARCA"_s);
    m_binder->bind(teModello, u"MODELLO"_s);
    m_binder->bindLookup(cbLarghezza, u"COD_LARGHEZZA"_s, m_context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(cbAltezza, u"COD_ALTEZZA"_s, m_context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s);
    m_binder->bindLookup(cbRaggio, u"COD_RAGGIO"_s, m_context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s);
    m_binder->bindLookup(cbCategoria, u"COD_CATEGORIA"_s, m_context.categories(), u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s);
    cbCategoria->setMinimumWidth(cbCategoria->sizeHint().width()); // filled now: every category shows whole

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(u"Codice cliente:"_s, left), 0, 0);
    form->addWidget(teCodiceCliente, 0, 1);
    form->addWidget(new QLabel(u"Targa:"_s, left), 1, 0);
    form->addWidget(teTarga, 1, 1);
    form->addWidget(new QLabel(u"Marca"_s, left), 2, 0);
    form->addWidget(teMarca, 2, 1);
    form->addWidget(new QLabel(u"Modello"_s, left), 3, 0);
    form->addWidget(teModello, 3, 1);
    form->addWidget(new QLabel(u"Pneumatici previsti:"_s, left), 4, 0, 1, 2);
    auto *size = new QHBoxLayout;
    size->addWidget(cbLarghezza);
    size->addWidget(new QLabel(u"/"_s, left));
    size->addWidget(cbAltezza);
    size->addWidget(new QLabel(u"R"_s, left));
    size->addWidget(cbRaggio);
    size->addWidget(cbCategoria, 1);
    form->addLayout(size, 5, 0, 1, 2);
    form->setColumnStretch(1, 1);
    auto *vehicleButtons = new QVBoxLayout;
    for (QPushButton *b : {btnReset, btnNuovo, btnSalva, btnElimina, btnChiudi})
        vehicleButtons->addWidget(b);
    vehicleButtons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(vehicleButtons);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(top);
    leftLayout->addWidget(gridVeicoliCliente, 1);

    // ---- right half: the two sets
    gbGommeMontate = buildSetPanel(false);
    gbGommeStock = buildSetPanel(true);
    auto *right = new QVBoxLayout;
    right->addWidget(gbGommeMontate);
    right->addWidget(gbGommeStock);

    auto *main = new QHBoxLayout(this);
    main->addWidget(left, 1);
    main->addLayout(right, 1);
    resize(1040, 720);
    setFixedSize(sizeHint().expandedTo(QSize(1040, 720)));

    // ---- behaviour
    connect(dtVeicoli, &db::DataSet::newRecord, this, rovenzia::guardedSlot([this] {
                PulisciGomme();
                dtVeicoli->fieldByName(u"CODICE_CLIENTE"_s).setValue(m_customerCode);
            }));
    connect(dtVeicoli, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot([this](int row) {
                CaricaGomme(row >= 0 ? dtVeicoli->fieldByName(u"TARGA"_s).asString() : QString());
            }));
    // "Salva veicolo"'s checks hold on every path that posts (a row change in
    // the grid included).
    dtVeicoli->setBeforePost([this](db::DataSet &) { return vehicleIsValid(); });
    for (auto signal : {&db::DataSet::stateChanged, &db::DataSet::opened, &db::DataSet::closed})
        connect(dtVeicoli, signal, this, &TfrmVeicoliCliente::dsVeicoliStateChange);
    for (auto signal : {&db::DataSet::rowInserted, &db::DataSet::rowRemoved})
        connect(dtVeicoli, signal, this, &TfrmVeicoliCliente::dsVeicoliStateChange);

    connectGuarded(btnReset, this, &TfrmVeicoliCliente::btnResetClick);
    connectGuarded(btnNuovo, this, &TfrmVeicoliCliente::btnNuovoClick);
    connectGuarded(btnSalva, this, &TfrmVeicoliCliente::btnSalvaClick);
    connectGuarded(btnElimina, this, &TfrmVeicoliCliente::btnEliminaClick);
    connectGuarded(btnChiudi, this, &TfrmVeicoliCliente::btnChiudiClick);
    connectGuarded(btnInsertMontate, this, &TfrmVeicoliCliente::btnInsertMontateClick);
    connectGuarded(btnInsertStock, this, &TfrmVeicoliCliente::btnInsertStockClick);
    connectGuarded(btnModificaMontate, this, &TfrmVeicoliCliente::btnModificaMontateClick);
    connectGuarded(btnModificaStock, this, &TfrmVeicoliCliente::btnModificaStockClick);
    connectGuarded(btnStampaMontate, this, &TfrmVeicoliCliente::btnStampaMontateClick);
    connectGuarded(btnStampaStock, this, &TfrmVeicoliCliente::btnStampaStockClick);
    connectGuarded(btnStampaCertificato, this, &TfrmVeicoliCliente::btnStampaCertificatoClick);

    FormCreate();
}

TfrmVeicoliCliente::~TfrmVeicoliCliente()
{
    // The hooks call back into widgets that go before the datasets.
    dtVeicoli->setBeforePost(nullptr);
    disconnect(dtVeicoli, nullptr, this, nullptr);
    delete spEliminaVeicolo;
}

QGroupBox *TfrmVeicoliCliente::buildSetPanel(bool stock)
{
    const QString suffix = stock ? u"Stock"_s : u"Montate"_s;
    auto *box = new QGroupBox(stock ? u"GOMME A STOCK"_s : u"GOMME MONTATE"_s, this);
    box->setObjectName(stock ? u"gbGommeStock"_s : u"gbGommeMontate"_s);
    auto edit = [box, &suffix](const QString &base) { return readOnlyEdit(box, base + suffix); };

    QLineEdit *tyreType = edit(u"teTipo"_s);
    QFont bold = tyreType->font();
    bold.setBold(true);
    tyreType->setFont(bold);
    QPalette red = tyreType->palette();
    red.setColor(QPalette::Text, Qt::red);
    tyreType->setPalette(red);
    tyreType->setMaximumWidth(80);
    QLineEdit *brandEdit = edit(u"teMarca"_s);
    QLineEdit *widthEdit = edit(u"teLarghezza"_s);
    QLineEdit *aspectRatioEdit = edit(u"teAltezza"_s);
    QLineEdit *rimEdit = edit(u"teRaggio"_s);
    QLineEdit *categoryEdit = edit(u"teCategoria"_s);
    QLineEdit *mountedOnEdit = edit(u"teDataMontaggio"_s);
    QLineEdit *removedOnEdit = edit(u"teDataSmontaggio"_s);
    QLineEdit *frontLeft = edit(u"battAntSX"_s);
    QLineEdit *frontRight = edit(u"battAntDX"_s);
    QLineEdit *rearLeft = edit(u"battPostSX"_s);
    QLineEdit *rearRight = edit(u"battPostDX"_s);
    for (QLineEdit *e : {widthEdit, aspectRatioEdit, rimEdit})
        e->setMaximumWidth(60);
    QFont depthFont = frontLeft->font();
    depthFont.setBold(true);
    depthFont.setPointSizeF(depthFont.pointSizeF() * 1.3);
    for (QLineEdit *e : {frontLeft, frontRight, rearLeft, rearRight}) {
        e->setAlignment(Qt::AlignCenter);
        e->setFont(depthFont);
        e->setFixedWidth(56);
    }

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(stock ? u"Gomme a stock:"_s : u"Gomme montate:"_s, box), row, 0);
    grid->addWidget(tyreType, row++, 1, 1, 5, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"Marca"_s, box), row, 0);
    grid->addWidget(brandEdit, row++, 1, 1, 5);
    grid->addWidget(new QLabel(u"Misura"_s, box), row, 0);
    grid->addWidget(widthEdit, row, 1);
    grid->addWidget(new QLabel(u"/"_s, box), row, 2);
    grid->addWidget(aspectRatioEdit, row, 3);
    grid->addWidget(new QLabel(u"R"_s, box), row, 4);
    grid->addWidget(rimEdit, row++, 5, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"Categoria"_s, box), row, 0);
    grid->addWidget(categoryEdit, row++, 1, 1, 5);
    QLineEdit *locationEdit = nullptr, *location2Edit = nullptr;
    if (stock) {
        locationEdit = edit(u"teUbicazione"_s);
        location2Edit = edit(u"teUbicazione2"_s);
        grid->addWidget(new QLabel(u"Ubicazione"_s, box), row, 0);
        auto *loc = new QHBoxLayout;
        loc->addWidget(locationEdit);
        loc->addWidget(location2Edit);
        grid->addLayout(loc, row++, 1, 1, 5);
    }
    grid->addWidget(new QLabel(u"Data mont./smont."_s, box), row, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(mountedOnEdit);
    dates->addWidget(removedOnEdit);
    grid->addLayout(dates, row++, 1, 1, 5);
    grid->setColumnStretch(5, 1);

    // The four depths around the car: front at the top, left side on the left.
    auto *car = new QLabel(box);
    car->setPixmap(carPicture(QSize(70, 110)));
    car->setAlignment(Qt::AlignCenter);
    auto *wheels = new QGridLayout;
    wheels->addWidget(new QLabel(u"ANT."_s, box), 0, 1, Qt::AlignCenter);
    wheels->addWidget(new QLabel(u"SX"_s, box), 1, 0, Qt::AlignCenter);
    wheels->addWidget(new QLabel(u"DX"_s, box), 1, 4, Qt::AlignCenter);
    wheels->addWidget(frontLeft, 1, 1, Qt::AlignTop);
    wheels->addWidget(car, 1, 2, 2, 1);
    wheels->addWidget(frontRight, 1, 3, Qt::AlignTop);
    wheels->addWidget(rearLeft, 2, 1, Qt::AlignBottom);
    wheels->addWidget(rearRight, 2, 3, Qt::AlignBottom);
    wheels->addWidget(new QLabel(u"POST."_s, box), 3, 2, Qt::AlignCenter);

    auto *insert = new QPushButton(u"Nuovo"_s, box);
    insert->setObjectName(u"btnInsert"_s + suffix);
    insert->setToolTip(u"Inserisci nuovo treno gomme"_s);
    auto *editButton = new QPushButton(u"Modifica"_s, box);
    editButton->setObjectName(u"btnModifica"_s + suffix);
    editButton->setToolTip(u"Modifica treno gomme"_s);
    auto *printButton = new QPushButton(u"Etichette"_s, box);
    printButton->setObjectName(u"btnStampa"_s + suffix);
    printButton->setToolTip(u"Stampa etichette"_s);
    auto *setButtons = new QVBoxLayout;
    for (QPushButton *b : {insert, editButton, printButton}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        setButtons->addWidget(b);
    }
    QPushButton *certificateButton = nullptr;
    if (stock) {
        certificateButton = new QPushButton(u"Certificato"_s, box);
        certificateButton->setObjectName(u"btnStampaCertificato"_s);
        certificateButton->setToolTip(u"Stampa certificato di presa in carico gomme"_s);
        certificateButton->setAutoDefault(false);
        certificateButton->setEnabled(false);
        setButtons->addWidget(certificateButton);
    }
    setButtons->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(wheels);
    bottom->addStretch(1);
    bottom->addLayout(setButtons);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    db::DataSet *ds = stock ? dtGommeStock : dtGommeMontate;
    auto *binder = new db::FieldBinder(ds, this);
    binder->bind(tyreType, u"COD_TIPO_GOMME"_s);
    binder->bind(brandEdit, u"COD_MARCA"_s);
    binder->bind(widthEdit, u"COD_LARGHEZZA"_s);
    binder->bind(aspectRatioEdit, u"COD_ALTEZZA"_s);
    binder->bind(rimEdit, u"COD_RAGGIO"_s);
    binder->bind(categoryEdit, u"COD_CATEGORIA"_s);
    binder->bind(frontLeft, u"BATTI_SX_ANT"_s);
    binder->bind(frontRight, u"BATTI_DX_ANT"_s);
    binder->bind(rearLeft, u"BATTI_SX_POST"_s);
    binder->bind(rearRight, u"BATTI_DX_POST"_s);
    if (stock) {
        binder->bind(locationEdit, u"UBICAZIONE"_s);
        binder->bind(location2Edit, u"UBICAZIONE_2"_s);
    }

    if (stock) {
        m_binderStock = binder;
        teTipoStock = tyreType;
        teMarcaStock = brandEdit;
        teLarghezzaStock = widthEdit;
        teAltezzaStock = aspectRatioEdit;
        teRaggioStock = rimEdit;
        teCategoriaStock = categoryEdit;
        teUbicazioneStock = locationEdit;
        teUbicazione2Stock = location2Edit;
        teDataMontaggioStock = mountedOnEdit;
        teDataSmontaggioStock = removedOnEdit;
        battAntSXStock = frontLeft;
        battAntDXStock = frontRight;
        battPostSXStock = rearLeft;
        battPostDXStock = rearRight;
        btnInsertStock = insert;
        btnModificaStock = editButton;
        btnStampaStock = printButton;
        btnStampaCertificato = certificateButton;
    } else {
        m_mountedBinder = binder;
        teTipoMontate = tyreType;
        teMarcaMontate = brandEdit;
        teLarghezzaMontate = widthEdit;
        teAltezzaMontate = aspectRatioEdit;
        teRaggioMontate = rimEdit;
        teCategoriaMontate = categoryEdit;
        teDataMontaggioMontate = mountedOnEdit;
        teDataSmontaggioMontate = removedOnEdit;
        battAntSXMontate = frontLeft;
        battAntDXMontate = frontRight;
        battPostSXMontate = rearLeft;
        battPostDXMontate = rearRight;
        btnInsertMontate = insert;
        btnModificaMontate = editButton;
        btnStampaMontate = printButton;
    }
    return box;
}

void TfrmVeicoliCliente::FormCreate()
{
    PulisciGomme();
    dsVeicoliStateChange();
}

void TfrmVeicoliCliente::CaricaVeicoli(const QString &customerCode)
{
    m_customerCode = customerCode;
    dtVeicoli->close();
    dtVeicoli->setParam(u"codCLiente"_s, customerCode);
    dtVeicoli->open();
    if (dtVeicoli->recNo() < 0)
        dtVeicoli->append();
    dsVeicoliStateChange();
}

void TfrmVeicoliCliente::PulisciGomme()
{
    m_mountedSetId = -1;
    m_storedSetId = -1;
    for (QLineEdit *e : {teDataMontaggioMontate, teDataSmontaggioMontate, teDataMontaggioStock, teDataSmontaggioStock})
        e->clear();
    dtGommeMontate->close();
    dtGommeStock->close();
    // No vehicle with a plate is current: the set buttons have nothing to act on.
    m_currentPlate.clear();
    for (QPushButton *b : {btnInsertMontate, btnModificaMontate, btnStampaMontate, btnInsertStock, btnModificaStock,
                           btnStampaStock, btnStampaCertificato})
        b->setEnabled(false);
    ColoraBattistrade();
}

void TfrmVeicoliCliente::CaricaGomme(const QString &plate)
{
    if (plate.isEmpty()) {
        PulisciGomme();
        return;
    }
    m_currentPlate = plate;
    dtGommeMontate->close();
    dtGommeMontate->setParam(u"targa"_s, plate);
    dtGommeMontate->open();
    dtGommeStock->close();
    dtGommeStock->setParam(u"targa"_s, plate);
    dtGommeStock->open();

    m_storedSetId = dtGommeStock->recNo() >= 0 ? dtGommeStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger() : -1;
    m_mountedSetId = dtGommeMontate->recNo() >= 0 ? dtGommeMontate->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger() : -1;
    enableSetButtons();
    loadMovementDates();
    ColoraBattistrade();
}

void TfrmVeicoliCliente::enableSetButtons()
{
    const bool stock = m_storedSetId != -1;
    const bool mounted = m_mountedSetId != -1;
    btnStampaStock->setEnabled(stock);
    btnModificaStock->setEnabled(stock);
    btnStampaCertificato->setEnabled(stock);
    btnInsertStock->setEnabled(!stock);
    btnStampaMontate->setEnabled(mounted);
    btnModificaMontate->setEnabled(mounted);
    btnInsertMontate->setEnabled(!mounted);
}

void TfrmVeicoliCliente::loadMovementDates()
{
    // The latest mounting and removal of each set on this plate, leaving out
    // movements marked as disposed.
    auto load = [this](int tyreSetId, QLineEdit *mountedOn, QLineEdit *removedOn) {
        qryCalc->close();
        qryCalc->setParam(u"Targa"_s, m_currentPlate);
        qryCalc->setParam(u"Id_Treno_Gomma"_s, tyreSetId);
        qryCalc->open();
        mountedOn->setText(qryCalc->fieldByName(u"DATA_MONT"_s).asString());
        removedOn->setText(qryCalc->fieldByName(u"DATA_SMONT"_s).asString());
        qryCalc->close();
    };
    load(m_mountedSetId, teDataMontaggioMontate, teDataSmontaggioMontate);
    load(m_storedSetId, teDataMontaggioStock, teDataSmontaggioStock);
}

bool TfrmVeicoliCliente::isTreadLow(const QVariant &value)
{
    const double depth = value.isNull() ? 0.0 : value.toDouble();
    // Rounded to a whole number, a half to the even neighbour (2.5 -> 2).
    return std::nearbyint(depth) < 3.0;
}

void TfrmVeicoliCliente::ColoraBattistrada(QLineEdit *edit, db::DataSet *dataSet, const QString &field)
{
    const QVariant value = dataSet->isActive() && dataSet->recNo() >= 0 ? dataSet->fieldByName(field).value()
                                                                        : QVariant();
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, isTreadLow(value) ? QColor(Qt::red) : palette().color(QPalette::Text));
    edit->setPalette(pal);
}

void TfrmVeicoliCliente::ColoraBattistrade()
{
    ColoraBattistrada(battAntSXMontate, dtGommeMontate, u"BATTI_SX_ANT"_s);
    ColoraBattistrada(battPostSXMontate, dtGommeMontate, u"BATTI_SX_POST"_s);
    ColoraBattistrada(battAntDXMontate, dtGommeMontate, u"BATTI_DX_ANT"_s);
    ColoraBattistrada(battPostDXMontate, dtGommeMontate, u"BATTI_DX_POST"_s);
    ColoraBattistrada(battAntSXStock, dtGommeStock, u"BATTI_SX_ANT"_s);
    ColoraBattistrada(battPostSXStock, dtGommeStock, u"BATTI_SX_POST"_s);
    ColoraBattistrada(battPostDXStock, dtGommeStock, u"BATTI_DX_POST"_s);
    ColoraBattistrada(battAntDXStock, dtGommeStock, u"BATTI_DX_ANT"_s);
}

void TfrmVeicoliCliente::dsVeicoliStateChange()
{
    const db::DataSetState state = dtVeicoli->state();
    const bool inserting = state == db::DataSetState::Insert;
    btnElimina->setEnabled(dtVeicoli->isActive() && dtVeicoli->recordCount() > 0 && !inserting);
    btnNuovo->setEnabled(state == db::DataSetState::Browse || state == db::DataSetState::Edit);
    btnSalva->setEnabled(dtVeicoli->isEditing());
    teTarga->setEnabled(inserting);
}

bool TfrmVeicoliCliente::vehicleIsValid()
{
    if (dtVeicoli->fieldByName(u"CODICE_CLIENTE"_s).asString().trimmed().isEmpty()
        || dtVeicoli->fieldByName(u"TARGA"_s).asString().trimmed().isEmpty()) {
        rovenzia::Dialogs::plain(kRequiredData, rovenzia::Dialogs::defaultCaption(), this);
        return false;
    }
    if (dtVeicoli->state() == db::DataSetState::Insert) {
        const QVariant count = m_context.database()
                                   .selectValue(u"select count(*) as CONTA from VEICOLI \n where TARGA = :TARGA"_s,
                                                {{u"TARGA"_s, dtVeicoli->fieldByName(u"TARGA"_s).asString()}});
        if (count.toInt() > 0) {
            rovenzia::Dialogs::plain(u"Attenzione: la targa inserita è già presente in archivio!"_s,
                                     rovenzia::Dialogs::defaultCaption(), this);
            return false;
        }
    }
    return true;
}

bool TfrmVeicoliCliente::saveVehicle()
{
    if (!dtVeicoli->isEditing())
        return true;
    // The checks run as the post's veto: a refusal has told the user why.
    try {
        dtVeicoli->post(); // commits at once
    } catch (const rovenzia::SilentAbort &) {
        return false;
    }
    return true;
}

void TfrmVeicoliCliente::btnSalvaClick()
{
    saveVehicle();
}

void TfrmVeicoliCliente::btnNuovoClick()
{
    dtVeicoli->append();
    teTarga->setFocus();
}

void TfrmVeicoliCliente::btnResetClick()
{
    if (dtVeicoli->isEditing())
        dtVeicoli->cancel();
    CaricaGomme(teTarga->text());
}

void TfrmVeicoliCliente::btnEliminaClick()
{
    if (!dtVeicoli->isActive() || dtVeicoli->recNo() < 0)
        return;
    const auto answer = rovenzia::Dialogs::question(
        u"Si vuole eliminare il veicolo evidenziato e tutte \r\nle gomme ad esso collegate (inclusi eventuali movimenti)?"_s,
        u"Rovenzia"_s, QMessageBox::Warning, this);
    if (answer != QMessageBox::Yes)
        return;
    const QString plate = dtVeicoli->fieldByName(u"TARGA"_s).asString();
    if (dtVeicoli->isEditing())
        dtVeicoli->cancel();
    spEliminaVeicolo->setParam(u"TARGA"_s, plate);
    spEliminaVeicolo->execProc();
    RefreshDataSet(*dtVeicoli);
    btnElimina->setEnabled(dtVeicoli->recordCount() > 0);
}

void TfrmVeicoliCliente::btnChiudiClick()
{
    close();
}

void TfrmVeicoliCliente::newTyreSet(bool stock)
{
    if (m_currentPlate.isEmpty())
        return;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.ImpostaTarga(m_currentPlate);
    editor.ImpostaModoStock(stock);
    editor.ImpostaLarghezza(dtVeicoli->fieldByName(u"COD_LARGHEZZA"_s).asString());
    editor.ImpostaAltezza(dtVeicoli->fieldByName(u"COD_ALTEZZA"_s).asString());
    editor.ImpostaRaggio(dtVeicoli->fieldByName(u"COD_RAGGIO"_s).asString());
    const QString categoryEdit = dtVeicoli->fieldByName(u"COD_CATEGORIA"_s).asString();
    if (!categoryEdit.isEmpty())
        editor.ImpostaCategoria(categoryEdit);
    editor.CaricaTreno(-1);
    editor.exec();
    if (editor.IdTreno() != -1)
        (stock ? m_storedSetId : m_mountedSetId) = editor.IdTreno();
    CaricaGomme(m_currentPlate);
}

void TfrmVeicoliCliente::editTyreSet(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.CaricaTreno(key);
    editor.exec();
    if (editor.IdTreno() != -1) {
        (stock ? m_storedSetId : m_mountedSetId) = editor.IdTreno();
        CaricaGomme(m_currentPlate);
    }
}

void TfrmVeicoliCliente::printSetLabels(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    if (printLabelsOnSheetIfChosen(m_context, key, this))
        return;
    const QString question = stock ? u"Stampare le etichette delle 4 gomme a stock?"_s
                                   : u"Stampare le etichette delle 4 gomme del veicolo?"_s;
    if (rovenzia::Dialogs::question(question, u"Stampa etichette"_s, QMessageBox::Question, this) == QMessageBox::Yes)
        PrintStockLabels(m_context, key);
}

void TfrmVeicoliCliente::btnInsertMontateClick()
{
    newTyreSet(false);
}

void TfrmVeicoliCliente::btnInsertStockClick()
{
    newTyreSet(true);
}

void TfrmVeicoliCliente::btnModificaMontateClick()
{
    editTyreSet(false);
}

void TfrmVeicoliCliente::btnModificaStockClick()
{
    editTyreSet(true);
}

void TfrmVeicoliCliente::btnStampaMontateClick()
{
    printSetLabels(false);
}

void TfrmVeicoliCliente::btnStampaStockClick()
{
    printSetLabels(true);
}

void TfrmVeicoliCliente::btnStampaCertificatoClick()
{
    const QString plate = m_currentPlate;
    if (plate.isEmpty())
        return;
    const auto answer = rovenzia::Dialogs::question(u"Stampare il certificato di presa in carico gomme?"_s,
                                                    u"Stampa certificato"_s, QMessageBox::Information, this);
    if (answer != QMessageBox::Yes)
        return;
    const QString path = PrintCertificate(m_context.database(), plate);
    openCertificate(path, this);
}

void TfrmVeicoliCliente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (teTarga->isEnabled())
        teTarga->setFocus();
}

bool TfrmVeicoliCliente::canClose()
{
    if (!dtVeicoli->isEditing())
        return true;
    const auto answer = rovenzia::Dialogs::questionYesNoCancel(kPendingChanges, u"Rovenzia"_s, QMessageBox::Warning,
                                                               this);
    if (answer == QMessageBox::Yes)
        return rovenzia::RovenziaApplication::guarded([this] { return saveVehicle(); });
    if (answer == QMessageBox::No) {
        dtVeicoli->cancel();
        return true;
    }
    return false;
}

void TfrmVeicoliCliente::reject()
{
    // "Chiudi", Esc and the close box all come here.
    bool close = false;
    rovenzia::RovenziaApplication::guarded([&] {
        close = canClose();
        return true;
    });
    if (close)
        QDialog::reject();
}
