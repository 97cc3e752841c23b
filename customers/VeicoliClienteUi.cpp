/*
 * Builds the customer-vehicles window: the constructor creates the datasets first, because the
 * grid and the field binders take their pointers, then the left half (vehicle edits, size lookups,
 * the vehicle buttons and a grid of the customer's vehicles) and two tyre-set panels stacked on
 * the right. Each panel comes from the same builder chain, where the flag stock picks the title,
 * the object-name suffix, the two location edits and the certificate button. Every shown field is
 * tied to a dataset column through a FieldBinder parented to the window, so the binders live as
 * long as the window does.
 */
#include "customers/VeicoliClienteUi.h"

#include "core/AppContext.h"
#include "customers/CustomerQuery.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldBinder.h"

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
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A car seen from above, front at the top.
QPixmap carPicture(const QSize &size)
{
    // Every shape is placed as a fraction of the requested size, so the picture scales; the
    // transparent fill lets the group box background show around the car.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The body takes the middle 56% of the width and 92% of the height: at 70×110 it spans x 15.4
    // to 54.6 and y 4.4 to 105.6.
    const QRectF body(size.width() * 0.22, size.height() * 0.04, size.width() * 0.56, size.height() * 0.92);
    p.setBrush(QColor(0xD8, 0xDE, 0xE6));
    p.setPen(QPen(QColor(0x50, 0x5A, 0x66), 2));
    // Corner radius is 35% of the body width, about 13.7 px at a 70 px wide picture, which rounds
    // the bonnet and boot.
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
    // Wheel size: at 70×110, tw = 7 and th = 19.8.
    const qreal tw = size.width() * 0.1, th = size.height() * 0.18;
    // Two wheel rows, at 12% and 68% of the body height: the front and the rear axle.
    for (qreal y : {body.top() + body.height() * 0.12, body.top() + body.height() * 0.68}) {
        // The left wheel starts 0.7·tw left of the body, so 70% of it sticks out; the right wheel
        // starts 0.3·tw inside the right edge, so the same 70% sticks out on that side.
        p.drawRoundedRect(QRectF(body.left() - tw * 0.7, y, tw, th), 3, 3);
        p.drawRoundedRect(QRectF(body.right() - tw * 0.3, y, tw, th), 3, 3);
    }
    return pixmap;
}

// Shown-only edit: read-only, and ClickFocus keeps it out of the Tab order while still letting the
// user click in and select its text.
QLineEdit *readOnlyEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QPushButton *vehicleButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off the button never becomes the dialog's default, so Enter in an edit does
    // not press it.
    b->setAutoDefault(false);
    return b;
}

// The object-name suffix that tells the two panels' components apart: "teTipo" with stock true
// becomes "teTipoStock".
QString suffixOf(bool stock)
{
    return stock ? u"Stock"_s : u"Montate"_s;
}

} // namespace

// The order is fixed: the datasets must exist before buildVehicleHalf and buildSetPanel, whose
// grid and binders take their pointers.
TfrmVeicoliCliente::Ui::Ui(TfrmVeicoliCliente *window, rovenzia::AppContext &context)
    : m_window(window)
{
    createDataSets(context.database());
    QWidget *left = buildVehicleHalf(context);
    buildSetPanel(mounted, false);
    buildSetPanel(stock, true);
    auto *right = new QVBoxLayout;
    right->addWidget(mounted.box);
    right->addWidget(stock.box);

    // Both halves get stretch 1, so they share the window width equally.
    auto *main = new QHBoxLayout(window);
    main->addWidget(left, 1);
    main->addLayout(right, 1);
    window->resize(1040, 720);
    // The window cannot be resized: its fixed size is the layout's size hint, grown to at least
    // 1040×720 when the hint is smaller.
    window->setFixedSize(window->sizeHint().expandedTo(QSize(1040, 720)));
}

TfrmVeicoliCliente::Ui::~Ui() = default;

void TfrmVeicoliCliente::Ui::createDataSets(db::Database &database)
{
    // The only writable dataset here: posts go to table VEICOLI with TARGA as the key, so the key
    // is not read from the database's indexes.
    dtVeicoli = new db::DataSet(database, m_window);
    dtVeicoli->setObjectName(u"dtVeicoli"_s);
    dtVeicoli->setSql(customers::vehiclesSql());
    dtVeicoli->setUpdateTable(u"VEICOLI"_s, {u"TARGA"_s});
    // The two panels' datasets and qryCalc are built read-only, so any insert, edit or delete on
    // them throws rather than writing.
    mounted.data = db::readOnlyDataSet(database, m_window, u"dtGommeMontate"_s, customers::mountedSetSql());
    stock.data = db::readOnlyDataSet(database, m_window, u"dtGommeStock"_s, customers::storedSetSql());
    qryCalc = db::readOnlyDataSet(database, m_window, u"qryCalc"_s, tyresets::movementDatesSql());
    // The procedure is owned by Ui through unique_ptr, not by the Qt parent chain, and goes when
    // Ui does.
    spEliminaVeicolo = std::make_unique<db::StoredProc>(database, u"ELIMINA_VEICOLO"_s);
}

QWidget *TfrmVeicoliCliente::Ui::buildVehicleHalf(rovenzia::AppContext &context)
{
    auto *left = new QWidget(m_window);
    createVehicleControls(left);
    bindVehicle(context);
    // The vehicle buttons stand in one column to the right of the form, in this order from the
    // top, with the stretch pushing them up.
    auto *vehicleButtons = new QVBoxLayout;
    for (QPushButton *b : {btnReset, btnNuovo, btnSalva, btnElimina, btnChiudi})
        vehicleButtons->addWidget(b);
    vehicleButtons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(vehicleForm(left), 1);
    top->addLayout(vehicleButtons);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(top);
    // The grid takes all the height left under the form (stretch 1).
    leftLayout->addWidget(gridVeicoliCliente, 1);
    return left;
}

void TfrmVeicoliCliente::Ui::createVehicleControls(QWidget *left)
{
    auto edit = [left](const QString &name) {
        auto *e = new QLineEdit(left);
        e->setObjectName(name);
        return e;
    };
    teCodiceCliente = edit(u"teCodiceCliente"_s);
    // The customer code is shown and bound but cannot be typed in.
    teCodiceCliente->setEnabled(false);
    teTarga = edit(u"teTarga"_s);
    teMarca = edit(u"teMarca"_s);
    teModello = edit(u"teModello"_s);
    auto combo = [left](const QString &name, const QString &title) {
        auto *c = new QComboBox(left);
        c->setObjectName(name);
        c->setEditable(false);
        // Room for at least four characters however short the current entry is.
        c->setMinimumContentsLength(4);
        c->setToolTip(title);
        return c;
    };
    cbLarghezza = combo(u"cbLarghezza"_s, u"Larghezza"_s);
    cbAltezza = combo(u"cbAltezza"_s, u"Spalla"_s);
    cbRaggio = combo(u"cbRaggio"_s, u"Raggio"_s);
    cbCategoria = combo(u"cbCategoria"_s, u"Categoria"_s);
    // The category combo grows to its widest entry instead of keeping the four-character minimum
    // of the other combos.
    cbCategoria->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    btnReset = vehicleButton(left, u"btnReset"_s, u"Reset"_s);
    btnReset->setToolTip(u"Pulisci campi"_s);
    btnNuovo = vehicleButton(left, u"btnNuovo"_s, u"Nuovo veicolo"_s);
    btnSalva = vehicleButton(left, u"btnSalva"_s, u"Salva veicolo"_s);
    btnElimina = vehicleButton(left, u"btnElimina"_s, u"Elimina veicolo"_s);
    btnChiudi = vehicleButton(left, u"btnChiudi"_s, u"Chiudi"_s);

    // The grid shows only plate, make and model of dtVeicoli; the last column takes any extra
    // width.
    gridVeicoliCliente = new db::DataSetGrid(dtVeicoli, left);
    gridVeicoliCliente->setObjectName(u"gridVeicoliCliente"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"TARGA"_s, u"Targa"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MARCA"_s, u"Marca"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MODELLO"_s, u"Modello"_s);
    gridVeicoliCliente->setColumnWidths({100, 140, 140});
    gridVeicoliCliente->horizontalHeader()->setStretchLastSection(true);
}

void TfrmVeicoliCliente::Ui::bindVehicle(rovenzia::AppContext &context)
{
    // Parented to the window, so the binder lives as long as the dialog and needs no owner here.
    auto *binder = new db::FieldBinder(dtVeicoli, m_window);
    binder->bind(teCodiceCliente, u"CODICE_CLIENTE"_s);
    binder->bind(teTarga, u"TARGA"_s);
    binder->bind(teMarca, u"MARCA"_s);
    binder->bind(teModello, u"MODELLO"_s);
    // Each lookup pairs a vehicle column with a list from the application context, matched on the
    // same code column and shown by VALORE (DESCRIZIONE for the category).
    binder->bindLookup(cbLarghezza, u"COD_LARGHEZZA"_s, context.widths(), u"COD_LARGHEZZA"_s, u"VALORE"_s);
    binder->bindLookup(cbAltezza, u"COD_ALTEZZA"_s, context.aspectRatios(), u"COD_ALTEZZA"_s, u"VALORE"_s);
    binder->bindLookup(cbRaggio, u"COD_RAGGIO"_s, context.rims(), u"COD_RAGGIO"_s, u"VALORE"_s);
    binder->bindLookup(cbCategoria, u"COD_CATEGORIA"_s, context.categories(), u"COD_CATEGORIA"_s, u"DESCRIZIONE"_s);
    cbCategoria->setMinimumWidth(cbCategoria->sizeHint().width()); // filled now: every category shows whole
}

QLayout *TfrmVeicoliCliente::Ui::vehicleForm(QWidget *left)
{
    // Labels sit in column 0 and the edits in column 1, which takes all extra width.
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(u"Codice cliente:"_s, left), 0, 0);
    form->addWidget(teCodiceCliente, 0, 1);
    form->addWidget(new QLabel(u"Targa:"_s, left), 1, 0);
    form->addWidget(teTarga, 1, 1);
    form->addWidget(new QLabel(u"Marca"_s, left), 2, 0);
    form->addWidget(teMarca, 2, 1);
    form->addWidget(new QLabel(u"Modello"_s, left), 3, 0);
    form->addWidget(teModello, 3, 1);
    // Row 4 is a caption over both columns; row 5 holds the size as width / aspect ratio R rim,
    // then the category, which gets the spare width.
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
    return form;
}

void TfrmVeicoliCliente::Ui::buildSetPanel(SetPanel &panel, bool stock)
{
    // The flag stock picks the panel: "GOMME A STOCK" named gbGommeStock, or "GOMME MONTATE" named
    // gbGommeMontate.
    panel.box = new QGroupBox(stock ? u"GOMME A STOCK"_s : u"GOMME MONTATE"_s, m_window);
    panel.box->setObjectName(stock ? u"gbGommeStock"_s : u"gbGommeMontate"_s);
    // The edits must exist before setFields, wheels and bindSet place and bind them; bindSet runs
    // last so every edit, including the stock-only ones, is already made.
    createSetEdits(panel, stock);
    QLayout *fields = setFields(panel, stock);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(wheels(panel));
    bottom->addStretch(1);
    bottom->addLayout(setButtons(panel, stock));
    auto *layout = new QVBoxLayout(panel.box);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    bindSet(panel);
}

void TfrmVeicoliCliente::Ui::createSetEdits(SetPanel &panel, bool stock)
{
    QGroupBox *box = panel.box;
    const QString suffix = suffixOf(stock);
    // Every edit gets the panel's suffix, so both panels can use the same base names such as
    // teMarca without clashing.
    auto edit = [box, &suffix](const QString &base) { return readOnlyEdit(box, base + suffix); };
    panel.tyreType = edit(u"teTipo"_s);
    // The tyre type stands out in bold red text and is held to 80 px.
    QFont bold = panel.tyreType->font();
    bold.setBold(true);
    panel.tyreType->setFont(bold);
    QPalette red = panel.tyreType->palette();
    red.setColor(QPalette::Text, Qt::red);
    panel.tyreType->setPalette(red);
    panel.tyreType->setMaximumWidth(80);
    panel.brand = edit(u"teMarca"_s);
    panel.width = edit(u"teLarghezza"_s);
    panel.aspectRatio = edit(u"teAltezza"_s);
    panel.rim = edit(u"teRaggio"_s);
    panel.category = edit(u"teCategoria"_s);
    panel.teDataMontaggio = edit(u"teDataMontaggio"_s);
    panel.teDataSmontaggio = edit(u"teDataSmontaggio"_s);
    panel.battAntSX = edit(u"battAntSX"_s);
    panel.battAntDX = edit(u"battAntDX"_s);
    panel.battPostSX = edit(u"battPostSX"_s);
    panel.battPostDX = edit(u"battPostDX"_s);
    // Width, aspect ratio and rim are short codes, capped at 60 px.
    for (QLineEdit *e : {panel.width, panel.aspectRatio, panel.rim})
        e->setMaximumWidth(60);
    QFont depthFont = panel.battAntSX->font();
    depthFont.setBold(true);
    // The tread depths are bold and 1.3 times the edit's font size: 9 pt becomes 11.7 pt.
    depthFont.setPointSizeF(depthFont.pointSizeF() * 1.3);
    for (QLineEdit *e : {panel.battAntSX, panel.battAntDX, panel.battPostSX, panel.battPostDX}) {
        e->setAlignment(Qt::AlignCenter);
        e->setFont(depthFont);
        // A fixed 56 px width keeps the four depth boxes the same size around the car picture.
        e->setFixedWidth(56);
    }
    // Only the stored-set panel has location edits; on the mounted panel they stay null, which
    // setFields and bindSet both test.
    if (stock) {
        panel.location = edit(u"teUbicazione"_s);
        panel.location2 = edit(u"teUbicazione2"_s);
    }
}

QLayout *TfrmVeicoliCliente::Ui::setFields(SetPanel &panel, bool stock)
{
    QGroupBox *box = panel.box;
    auto *grid = new QGridLayout;
    // The row counter moves on after each filled row, so the stock panel's location row pushes the
    // dates down one row, from row 4 to row 5.
    int row = 0;
    grid->addWidget(new QLabel(stock ? u"Gomme a stock:"_s : u"Gomme montate:"_s, box), row, 0);
    // Spans columns 1 to 5; left alignment keeps the edit at its 80 px maximum instead of spread
    // over the span.
    grid->addWidget(panel.tyreType, row++, 1, 1, 5, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"Marca"_s, box), row, 0);
    grid->addWidget(panel.brand, row++, 1, 1, 5);
    grid->addWidget(new QLabel(u"Misura"_s, box), row, 0);
    grid->addWidget(panel.width, row, 1);
    grid->addWidget(new QLabel(u"/"_s, box), row, 2);
    grid->addWidget(panel.aspectRatio, row, 3);
    grid->addWidget(new QLabel(u"R"_s, box), row, 4);
    grid->addWidget(panel.rim, row++, 5, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"Categoria"_s, box), row, 0);
    grid->addWidget(panel.category, row++, 1, 1, 5);
    if (stock) {
        grid->addWidget(new QLabel(u"Ubicazione"_s, box), row, 0);
        auto *locations = new QHBoxLayout;
        locations->addWidget(panel.location);
        locations->addWidget(panel.location2);
        grid->addLayout(locations, row++, 1, 1, 5);
    }
    grid->addWidget(new QLabel(u"Data mont./smont."_s, box), row, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(panel.teDataMontaggio);
    dates->addWidget(panel.teDataSmontaggio);
    grid->addLayout(dates, row++, 1, 1, 5);
    // Column 5 takes the extra width, so the short size edits in columns 1 and 3 keep their width.
    grid->setColumnStretch(5, 1);
    return grid;
}

QLayout *TfrmVeicoliCliente::Ui::wheels(SetPanel &panel)
{
    // The four depths around the car: front at the top, left side on the left.
    QGroupBox *box = panel.box;
    // The car picture at 70×110 sits in the middle column of a four-row grid.
    auto *car = new QLabel(box);
    car->setPixmap(carPicture(QSize(70, 110)));
    car->setAlignment(Qt::AlignCenter);
    // The car spans rows 1 and 2 of column 2; the front depths are top-aligned in row 1 and the
    // rear ones bottom-aligned in row 2, so each box sits beside the matching drawn wheel, with SX
    // on the left and DX on the right.
    auto *wheels = new QGridLayout;
    wheels->addWidget(new QLabel(u"ANT."_s, box), 0, 1, Qt::AlignCenter);
    wheels->addWidget(new QLabel(u"SX"_s, box), 1, 0, Qt::AlignCenter);
    wheels->addWidget(new QLabel(u"DX"_s, box), 1, 4, Qt::AlignCenter);
    wheels->addWidget(panel.battAntSX, 1, 1, Qt::AlignTop);
    wheels->addWidget(car, 1, 2, 2, 1);
    wheels->addWidget(panel.battAntDX, 1, 3, Qt::AlignTop);
    wheels->addWidget(panel.battPostSX, 2, 1, Qt::AlignBottom);
    wheels->addWidget(panel.battPostDX, 2, 3, Qt::AlignBottom);
    wheels->addWidget(new QLabel(u"POST."_s, box), 3, 2, Qt::AlignCenter);
    return wheels;
}

QLayout *TfrmVeicoliCliente::Ui::setButtons(SetPanel &panel, bool stock)
{
    const QString suffix = suffixOf(stock);
    // Every set button starts disabled.
    auto button = [&panel](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, panel.box);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        b->setEnabled(false);
        return b;
    };
    panel.btnInsert = button(u"btnInsert"_s + suffix, u"Nuovo"_s, u"Inserisci nuovo treno gomme"_s);
    panel.btnModifica = button(u"btnModifica"_s + suffix, u"Modifica"_s, u"Modifica treno gomme"_s);
    panel.btnStampa = button(u"btnStampa"_s + suffix, u"Etichette"_s, u"Stampa etichette"_s);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {panel.btnInsert, panel.btnModifica, panel.btnStampa})
        buttons->addWidget(b);
    // The certificate button exists only on the stored-set panel, and its name carries no suffix.
    if (stock) {
        panel.btnStampaCertificato = button(u"btnStampaCertificato"_s, u"Certificato"_s,
                                            u"Stampa certificato di presa in carico gomme"_s);
        buttons->addWidget(panel.btnStampaCertificato);
    }
    buttons->addStretch(1);
    return buttons;
}

void TfrmVeicoliCliente::Ui::bindSet(SetPanel &panel)
{
    // One binder per panel over its read-only dataset, parented to the window like the vehicle
    // binder.
    auto *binder = new db::FieldBinder(panel.data, m_window);
    binder->bind(panel.tyreType, u"COD_TIPO_GOMME"_s);
    binder->bind(panel.brand, u"COD_MARCA"_s);
    binder->bind(panel.width, u"COD_LARGHEZZA"_s);
    binder->bind(panel.aspectRatio, u"COD_ALTEZZA"_s);
    binder->bind(panel.rim, u"COD_RAGGIO"_s);
    binder->bind(panel.category, u"COD_CATEGORIA"_s);
    binder->bind(panel.battAntSX, u"BATTI_SX_ANT"_s);
    binder->bind(panel.battAntDX, u"BATTI_DX_ANT"_s);
    binder->bind(panel.battPostSX, u"BATTI_SX_POST"_s);
    binder->bind(panel.battPostDX, u"BATTI_DX_POST"_s);
    // location is non-null only on the stored-set panel, so only that panel binds UBICAZIONE and
    // UBICAZIONE_2.
    if (panel.location) {
        binder->bind(panel.location, u"UBICAZIONE"_s);
        binder->bind(panel.location2, u"UBICAZIONE_2"_s);
    }
}
