/*
 * Builds every widget of the change-over dialog in a fixed order: the vehicle panel with the plate
 * box and the mounted set, the customer panel, the large change button, the stock panel and the
 * two list tabs. The outer arrangement comes last because it measures the finished panels.
 * File-local helpers make the repeated pieces: read-only boxes, depth boxes, buttons, four-wheel
 * arrays, list grids and small layout rows. The wheel arrays share one index order with the
 * dialog's dataset field arrays, and each control's objectName follows a fixed pattern.
 */
#include "customers/CambioGommeUi.h"

#include "customers/TyrePictures.h"
#include "customers/WheelMarks.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Icons.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A width of 0 leaves the width to the layout.
QLineEdit *readOnlyField(QWidget *parent, const QString &name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLineEdit *depthField(QWidget *parent, const QString &name)
{
    // Fixed at 56 wide, with 15-point bold centred text.
    QLineEdit *e = readOnlyField(parent, name, 56);
    QFont f = e->font();
    f.setPointSize(15);
    f.setBold(true);
    e->setFont(f);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QPushButton *plainButton(QWidget *parent, const QString &name, const QString &text, const QString &hint = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without autoDefault, Enter in the dialog does not press a button just because it has focus.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// One control per wheel, front left to rear right, made by `make` and named
// "<prefix><AntSX|AntDX|PostSX|PostDX><suffix>".
template <class Control>
std::array<Control *, 4> fourWheels(Control *(*make)(QWidget *, const QString &), QWidget *parent,
                                    const QString &prefix, const QString &suffix)
{
    // Example: prefix "batt" and suffix "Montate" give battAntSXMontate, battAntDXMontate,
    // battPostSXMontate and battPostDXMontate.
    std::array<Control *, 4> controls{};
    // Indexes 0 and 2 are left wheels, and wheelsAroundCar relies on that.
    const char16_t *const wheels[4] = {u"AntSX", u"AntDX", u"PostSX", u"PostDX"};
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i] = make(parent, prefix + QString::fromUtf16(wheels[i]) + suffix);
    return controls;
}

// A read-only list of `data` on a tab page: whole rows, the given columns
// (field, title) and widths.
db::DataSetGrid *listGrid(db::DataSet *data, QWidget *page, const QString &name,
                          std::initializer_list<std::pair<QString, QString>> columns, const QList<int> &widths)
{
    auto *grid = new db::DataSetGrid(data, page);
    grid->setObjectName(name);
    for (const auto &[field, title] : columns)
        grid->dataModel()->addColumn(field, title);
    // Rows are selected whole and cells cannot be edited.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidths(widths);
    return grid;
}

QHBoxLayout *tyreSizeRow(QLineEdit *w, QLineEdit *a, QLineEdit *r, QWidget *parent)
{
    // Lays out the size as width "/" height "R" rim.
    auto *row = new QHBoxLayout;
    row->addWidget(w);
    row->addWidget(new QLabel(u"/"_s, parent));
    row->addWidget(a);
    row->addWidget(new QLabel(u"R"_s, parent));
    row->addWidget(r);
    // The stretch keeps the three fixed-width boxes together on the left.
    row->addStretch();
    return row;
}

QVBoxLayout *movementDatesRow(QLineEdit *a, QLineEdit *b)
{
    auto *row = new QVBoxLayout;
    // Tight spacing keeps the mounting and removal dates visually paired.
    row->setSpacing(2);
    row->addWidget(a);
    row->addWidget(b);
    return row;
}

// Four wheels around a car seen from above.
QGridLayout *wheelsAroundCar(QWidget *parent, const std::array<QLineEdit *, 4> &depths,
                             const std::array<QLabel *, 4> &markers, const std::array<QPushButton *, 4> *notes)
{
    // The grid has five rows and three columns. ANT. sits on top, the front wheels in row 1, the
    // side captions in row 2, the rear wheels in row 3 and POST. at the bottom; the car picture
    // fills column 1 over rows 1 to 3.
    auto *grid = new QGridLayout;
    auto *car = new QLabel(parent);
    car->setPixmap(tyre_pictures::carTop(QSize(56, 110)));
    car->setAlignment(Qt::AlignCenter);
    grid->addWidget(customers::wheelCaption(parent, u"ANT."_s), 0, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        // The depth with its marker; the note button, when there is one, above it.
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto *row = new QHBoxLayout;
        // Even indexes are left wheels. Each marker sits on the outer side, away from the car.
        const bool left = i % 2 == 0;
        if (left) {
            row->addWidget(markers[i]);
            row->addWidget(depths[i]);
        } else {
            row->addWidget(depths[i]);
            row->addWidget(markers[i]);
        }
        // Only the mounted panel passes note buttons, and each one is aligned toward the car.
        if (notes)
            cell->addWidget((*notes)[i], 0, left ? Qt::AlignRight : Qt::AlignLeft);
        cell->addLayout(row);
        // Example: index 3, the rear right wheel, goes to row 3, column 2.
        grid->addLayout(cell, i < 2 ? 1 : 3, left ? 0 : 2);
    }
    grid->addWidget(car, 1, 1, 3, 1);
    grid->addWidget(customers::wheelCaption(parent, u"SX"_s), 2, 0);
    grid->addWidget(customers::wheelCaption(parent, u"DX"_s), 2, 2);
    grid->addWidget(customers::wheelCaption(parent, u"POST."_s), 4, 1);
    return grid;
}

// A row of buttons pushed to the left.
QHBoxLayout *leftButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

} // namespace

void TfrmCambioGomme::Ui::build(QDialog *window, db::DataSet *vehicles, db::DataSet *compatibleSets)
{
    // The vehicle panel comes first because arrange, at the end, measures it against the stock
    // panel. The tabs take the two datasets their grids show.
    buildVehiclePanel(window);
    buildCustomerPanel(window);
    buildChangeButton(window);
    buildStockPanel(window);
    buildTabs(window, vehicles, compatibleSets);
    arrange(window);
}

TfrmCambioGomme::Ui::SetBoxes TfrmCambioGomme::Ui::setBoxes(QWidget *panel, const QString &suffix)
{
    // The depth boxes are not made here; each caller fills them with fourWheels afterwards.
    SetBoxes boxes;
    boxes.type = readOnlyField(panel, u"edTipo"_s + suffix, 70);
    boxes.brand = readOnlyField(panel, u"edMarca"_s + suffix, 150);
    boxes.width = readOnlyField(panel, u"edLarghezza"_s + suffix, 50);
    boxes.aspectRatio = readOnlyField(panel, u"edAltezza"_s + suffix, 50);
    boxes.rim = readOnlyField(panel, u"edRaggio"_s + suffix, 50);
    boxes.category = readOnlyField(panel, u"edCategoria"_s + suffix, 150);
    return boxes;
}

void TfrmCambioGomme::Ui::buildPlateBox(QWidget *window)
{
    // Parented to vehiclePanel, so buildVehiclePanel must create the panel before calling this.
    cbTarga = new QComboBox(vehiclePanel);
    cbTarga->setObjectName(u"cbTarga"_s);
    cbTarga->setEditable(true);
    // Enter does not add the typed text to the list, so the list holds only plates that fillPlates
    // loaded.
    cbTarga->setInsertPolicy(QComboBox::NoInsert);
    cbTarga->setCompleter(nullptr); // completion is ours: first plate that begins with the text
    cbTarga->setMinimumWidth(140);
    // Column 0 holds the plate and column 1 the customer. The popup table shows both, while the
    // box itself shows column 0.
    plates = new QStandardItemModel(0, 2, window);
    plates->setHorizontalHeaderLabels({u"Targa"_s, u"Cliente"_s});
    cbTarga->setModel(plates);
    auto *plateList = new QTableView(cbTarga);
    plateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    plateList->verticalHeader()->hide();
    plateList->horizontalHeader()->setStretchLastSection(true);
    plateList->setMinimumSize(310, 300);
    cbTarga->setView(plateList);
    plateList->setColumnWidth(0, 80);
    plateList->setColumnWidth(1, 200);
    // currentText and findText work on the plate column.
    cbTarga->setModelColumn(0);
    // The button shows only an icon; its text is empty and the tooltip names it.
    btnRefresh = plainButton(vehiclePanel, u"btnRefresh"_s, QString(), u"refresh"_s);
    btnRefresh->setIcon(rovenzia::icon(rovenzia::Icon::Refresh));
    btnRefresh->setFixedWidth(32);
}

void TfrmCambioGomme::Ui::buildVehiclePanel(QWidget *window)
{
    vehiclePanel = new QGroupBox(u" DATI VEICOLO "_s, window);
    vehiclePanel->setObjectName(u"gbVeicolo"_s);
    buildPlateBox(window);
    QWidget *panel = vehiclePanel;
    // The mounted boxes get the suffix "Montate", for example edMarcaMontate.
    mounted = setBoxes(panel, u"Montate"_s);
    mountedOn = readOnlyField(panel, u"edDataMontMontate"_s, 150);
    mountedRemovedOn = readOnlyField(panel, u"edDataSmontMontate"_s, 150);
    mounted.depths = fourWheels(depthField, panel, u"batt"_s, u"Montate"_s);
    // Names and tooltips are in wheel order, matching the note fields the dialog ties to each
    // button.
    const char16_t *const noteNames[4] = {u"btnNoteAntSX", u"btnNoteAntDX", u"btnNotePostSX", u"btnNotePostDX"};
    const char16_t *const noteHints[4] = {u"Note gomma ant. sx.", u"Note gomma ant. dx.", u"Note gomma post. sx.",
                                          u"Note gomma post. dx."};
    for (std::size_t i = 0; i < noteButtons.size(); ++i)
        noteButtons[i] = plainButton(panel, QString::fromUtf16(noteNames[i]), u"Note"_s,
                                     QString::fromUtf16(noteHints[i]));
    // Narrow, yet the caption whole: the style's smallest push button would
    // push the wheels apart.
    for (QPushButton *b : noteButtons)
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 28);
    // With an empty suffix the markers are lblNoteAntSX and so on. The stock markers use
    // lblNoteStock as their prefix instead.
    mountedNoteMarkers = fourWheels(customers::noteMarker, panel, u"lblNote"_s, QString());
    btnInsertMontate = plainButton(panel, u"btnInsertMontate"_s, u"Nuovo"_s, u"Inserisci nuovo treno"_s);
    btnModificaMontate = plainButton(panel, u"btnModificaMontate"_s, u"Modifica"_s, u"Modifica treno"_s);
    btnStampaMontate = plainButton(panel, u"btnStampaMontate"_s, u"Etichette"_s, u"Stampa etichette treno"_s);
    layOutVehiclePanel();
}

void TfrmCambioGomme::Ui::layOutVehiclePanel()
{
    QWidget *panel = vehiclePanel;
    auto *form = new QGridLayout;
    // row++ moves to the next grid row after each label and value pair, and the final stretch row
    // keeps the fields at the top.
    int row = 0;
    form->addWidget(new QLabel(u"Targa:"_s, panel), row, 0);
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(cbTarga);
    plateRow->addWidget(btnRefresh);
    plateRow->addStretch();
    form->addLayout(plateRow, row++, 1);
    form->addWidget(new QLabel(u"Gomme montate:"_s, panel), row, 0);
    form->addWidget(mounted.type, row++, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(u"Marca"_s, panel), row, 0);
    form->addWidget(mounted.brand, row++, 1);
    form->addWidget(new QLabel(u"Misura"_s, panel), row, 0);
    form->addLayout(tyreSizeRow(mounted.width, mounted.aspectRatio, mounted.rim, panel), row++, 1);
    form->addWidget(new QLabel(u"Categoria"_s, panel), row, 0);
    form->addWidget(mounted.category, row++, 1);
    form->addWidget(new QLabel(u"Data mont./smont."_s, panel), row, 0);
    form->addLayout(movementDatesRow(mountedOn, mountedRemovedOn), row++, 1);
    form->setRowStretch(row, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(leftButtonRow({btnInsertMontate, btnModificaMontate, btnStampaMontate}));
    auto *layout = new QHBoxLayout(panel);
    layout->addLayout(left);
    layout->addLayout(wheelsAroundCar(panel, mounted.depths, mountedNoteMarkers, &noteButtons));
}

void TfrmCambioGomme::Ui::buildCustomerPanel(QWidget *window)
{
    customerPanel = new QGroupBox(u"DATI CLIENTE"_s, window);
    customerPanel->setObjectName(u"gbCliente"_s);
    QWidget *panel = customerPanel;
    companyName = readOnlyField(panel, u"edRagioneSociale"_s);
    address = readOnlyField(panel, u"edIndirizzo"_s);
    postCode = readOnlyField(panel, u"edCap"_s, 52);
    town = readOnlyField(panel, u"edLocalita"_s);
    province = readOnlyField(panel, u"edProvincia"_s, 34);
    phone = readOnlyField(panel, u"edTelefono"_s);
    mobile = readOnlyField(panel, u"edCellulare"_s);
    email = readOnlyField(panel, u"edEmail"_s);
    auto *form = new QGridLayout(panel);
    int row = 0;
    form->addWidget(new QLabel(u"Rag. sociale:"_s, panel), row, 0);
    form->addWidget(companyName, row++, 1);
    form->addWidget(new QLabel(u"Indirizzo:"_s, panel), row, 0);
    form->addWidget(address, row++, 1);
    // Postcode, town and province share one unlabelled row, and only the town stretches.
    auto *townRow = new QHBoxLayout;
    townRow->addWidget(postCode);
    townRow->addWidget(town, 1);
    townRow->addWidget(province);
    form->addLayout(townRow, row++, 1);
    form->addWidget(new QLabel(u"Telefono:"_s, panel), row, 0);
    form->addWidget(phone, row++, 1);
    form->addWidget(new QLabel(u"Celluare:"_s, panel), row, 0);
    form->addWidget(mobile, row++, 1);
    form->addWidget(new QLabel(u"Email:"_s, panel), row, 0);
    form->addWidget(email, row++, 1);
    form->setRowStretch(row, 1);
}

void TfrmCambioGomme::Ui::buildChangeButton(QWidget *window)
{
    // Starts as MONTA GOMME, the same caption CaricaGomme sets when no set is mounted.
    btnCambioGomme = plainButton(window, u"btnCambioGomme"_s, u"MONTA GOMME"_s);
    QFont f = btnCambioGomme->font();
    f.setBold(true);
    f.setPointSize(14);
    btnCambioGomme->setFont(f);
    btnCambioGomme->setMinimumHeight(48);
}

void TfrmCambioGomme::Ui::buildStockPanel(QWidget *window)
{
    stockPanel = new QGroupBox(u" A STOCK "_s, window);
    stockPanel->setObjectName(u"gbStock"_s);
    QWidget *panel = stockPanel;
    storedMountedOn = readOnlyField(panel, u"edDataMontStock"_s, 150);
    storedRemovedOn = readOnlyField(panel, u"edDataSmontStock"_s, 150);
    storedLocation = readOnlyField(panel, u"edUbicazioneStock"_s);
    storedLocation2 = readOnlyField(panel, u"edUbicazione2Stock"_s);
    // The stock boxes get the suffix "Stock", so their names never clash with the mounted ones.
    stored = setBoxes(panel, u"Stock"_s);
    stored.depths = fourWheels(depthField, panel, u"batt"_s, u"Stock"_s);
    storedNoteMarkers = fourWheels(customers::noteMarker, panel, u"lblNoteStock"_s, QString());
    btnInsertStock = plainButton(panel, u"btnInsertStock"_s, u"Nuovo"_s, u"Inserisci nuovo treno"_s);
    btnModificaStock = plainButton(panel, u"btnModificaStock"_s, u"Modifica"_s, u"Modifica treno"_s);
    btnStampaStock = plainButton(panel, u"btnStampaStock"_s, u"Etichette"_s, u"Stampa etichette treno"_s);
    btnSpostaUsato = plainButton(panel, u"btnSpostaUsato"_s, u"Sposta in USATO"_s);
    btnSmaltimento = plainButton(panel, u"btnSmaltimento"_s, u"  SMALTIMENTO"_s);
    layOutStockPanel();
}

void TfrmCambioGomme::Ui::layOutStockPanel()
{
    QWidget *panel = stockPanel;
    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(u"Data mont./smont."_s, panel), row, 0);
    form->addLayout(movementDatesRow(storedMountedOn, storedRemovedOn), row++, 1);
    form->addWidget(new QLabel(u"Ubicazione"_s, panel), row, 0);
    auto *places = new QHBoxLayout;
    places->addWidget(storedLocation);
    places->addWidget(storedLocation2);
    form->addLayout(places, row++, 1);
    form->addWidget(new QLabel(u"Gomme a stock"_s, panel), row, 0);
    form->addWidget(stored.type, row++, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(u"Marca"_s, panel), row, 0);
    form->addWidget(stored.brand, row++, 1);
    form->addWidget(new QLabel(u"Misura"_s, panel), row, 0);
    form->addLayout(tyreSizeRow(stored.width, stored.aspectRatio, stored.rim, panel), row++, 1);
    form->addWidget(new QLabel(u"Categoria"_s, panel), row, 0);
    form->addWidget(stored.category, row++, 1);
    form->setRowStretch(row, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(leftButtonRow({btnInsertStock, btnModificaStock, btnStampaStock}));
    left->addLayout(leftButtonRow({btnSpostaUsato, btnSmaltimento}));
    auto *layout = new QHBoxLayout(panel);
    layout->addLayout(left);
    // The stored set has no note buttons, but its markers still show notes.
    layout->addLayout(wheelsAroundCar(panel, stored.depths, storedNoteMarkers, nullptr));
}

void TfrmCambioGomme::Ui::buildTabs(QWidget *window, db::DataSet *vehicles, db::DataSet *compatibleSets)
{
    pcCambioGomme = new QTabWidget(window);
    pcCambioGomme->setObjectName(u"pcCambioGomme"_s);
    tsVeicoli = new QWidget(pcCambioGomme);
    tsVeicoli->setObjectName(u"tsVeicoli"_s);
    // The vehicles tab lists the customer's vehicles; activating a row loads its plate in the
    // dialog.
    gridVeicoliCliente = listGrid(vehicles, tsVeicoli, u"gridVeicoliCliente"_s,
                                  {{u"TARGA"_s, u"Targa"_s},
                                   {u"MARCA"_s, u"Marca"_s},
                                   {u"MODELLO"_s, u"Modello"_s},
                                   {u"COD_TIPO_GOMME"_s, u"Gomme montate"_s}},
                                  {80, 70, 80, 90});
    (new QVBoxLayout(tsVeicoli))->addWidget(gridVeicoliCliente);
    pcCambioGomme->addTab(tsVeicoli, u"VEICOLI CLIENTE"_s);

    tsGommeCompatibili = new QWidget(pcCambioGomme);
    tsGommeCompatibili->setObjectName(u"tsGommeCompatibili"_s);
    DBAdvGrid1 = listGrid(compatibleSets, tsGommeCompatibili, u"DBAdvGrid1"_s,
                          {{u"COD_MARCA"_s, u"Marca"_s},
                           {u"COD_TIPO_GOMME"_s, u"Tipo"_s},
                           {u"UBICAZIONE_2"_s, u"Ub. 2"_s},
                           {u"NUOVO_USATO"_s, u"Nuovo / Usato"_s}},
                          {80, 60, 80, 100});
    // ASSOCIA sits below the compatible-set grid and acts on that grid's current row.
    btnAssociaGomme = plainButton(tsGommeCompatibili, u"btnAssociaGomme"_s, u"ASSOCIA"_s);
    auto *layout = new QVBoxLayout(tsGommeCompatibili);
    layout->addWidget(DBAdvGrid1);
    layout->addWidget(btnAssociaGomme);
    pcCambioGomme->addTab(tsGommeCompatibili, u"GOMME A STOCK COMPATIBILI"_s);
}

void TfrmCambioGomme::Ui::arrange(QDialog *window)
{
    auto *right = new QVBoxLayout;
    right->addWidget(customerPanel);
    right->addWidget(btnCambioGomme);
    // The tab widget takes the spare height of the right column.
    right->addWidget(pcCambioGomme, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(vehiclePanel);
    left->addWidget(stockPanel);
    // The two set panels share one width, the narrowest that shows them
    // whole; the customer side takes the rest, its tabs all in view.
    for (QGroupBox *g : {vehiclePanel, stockPanel}) {
        auto *rows = g->layout();
        rows->setContentsMargins(8, 4, 8, 6);
        rows->setSpacing(4);
        // Inner layouts get tighter spacing before the width is measured below, so the measured
        // minimum already counts the smaller gaps.
        for (QLayout *inner : g->findChildren<QLayout *>())
            inner->setSpacing(3);
    }
    const int panels = std::max(vehiclePanel->minimumSizeHint().width(), stockPanel->minimumSizeHint().width());
    vehiclePanel->setFixedWidth(panels);
    stockPanel->setFixedWidth(panels);
    pcCambioGomme->tabBar()->setExpanding(false);
    // The tab bar does not expand, and its size hint plus 8 sets the tab widget's minimum width.
    pcCambioGomme->setMinimumWidth(pcCambioGomme->tabBar()->sizeHint().width() + 8);
    auto *layout = new QHBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(left);
    // The right column takes the spare width, because the left one is fixed by the panel widths.
    layout->addLayout(right, 1);
    // The window has a fixed size and cannot be resized, in line with the fixed-size dialog hint
    // set in the dialog's constructor.
    window->setFixedSize(964, 568);
}
