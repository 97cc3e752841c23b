/*
 * Builds the warehouse search window's widgets. The Ui constructor first makes a ListWindow frame
 * that holds the qryMagazzino dataset and the delete procedure, then fills the frame's filter
 * panel in a fixed order: filter boxes, kit choice, their grid layout, the buttons beside them,
 * and last the result grid. Each build step parents its widgets to gbParametri or to a box inside
 * it, so they must run after gbParametri is taken from the frame. The Ui struct keeps plain
 * pointers to the widgets so the dialog's handlers can read the filters and drive the buttons and
 * grid.
 */
#include "sales/RicercaMagazzinoUi.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "core/TyreSizeRow.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::ListWindow;
using rovenzia::named;

// The order of the steps matters: every later step uses gbParametri or frame, and filterLayout and
// placeBesideFilters only place widgets the earlier steps created.
TfrmRicercaMagazzino::Ui::Ui(TfrmRicercaMagazzino *window, rovenzia::AppContext &context)
{
    frame = new ListWindow(window, context.database(), u"frmRicercaMagazzino"_s, u"Rovenzia - Gestione Magazzino"_s,
                           u"qryMagazzino"_s);
    window->setMinimumSize(1000, 600);
    qryMagazzino = frame->list();
    // Deleting a row goes through the ELIMINA_ARTICOLO_MAGAZZINO procedure, with IDMAGAZZINO
    // passed alongside ID_MAGAZZINO, the key column that warehouseBaseSql selects.
    frame->setDeleteProcedure(u"ELIMINA_ARTICOLO_MAGAZZINO"_s, u"IDMAGAZZINO"_s, u"ID_MAGAZZINO"_s);

    // Must be set before the build steps below, which parent their widgets to it.
    gbParametri = frame->filterPanel();
    buildFilterBoxes(context);
    buildKitChoice();
    QLayout *filters = filterLayout();
    // buttonLayout() is called here, inside the argument list, so the six buttons exist only from
    // this line on.
    ListWindow::placeBesideFilters(gbParametri, filters, buttonLayout());
    // The grid comes last because it is taken from the frame, not from the filter panel.
    buildGrid();

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(gbParametri);
    // Stretch factor 1 gives the grid all the spare height; the filter panel keeps its natural
    // height.
    layout->addWidget(DBAdvGrid1, 1);
}

void TfrmRicercaMagazzino::Ui::buildFilterBoxes(rovenzia::AppContext &context)
{
    // Filter texts fit their columns: a longer text could never match.
    teCodArticolo = named(new QLineEdit(gbParametri), u"teCodArticolo"_s);
    teCodArticolo->setMaxLength(32);
    teRicercaLibera = named(new QLineEdit(gbParametri), u"teRicercaLibera"_s);
    teRicercaLibera->setMaxLength(32);
    teUbiDa = named(new QLineEdit(gbParametri), u"teUbiDa"_s);
    teUbiA = named(new QLineEdit(gbParametri), u"teUbiA"_s);
    // The code and the two locations share one width, enough for a depot
    // place such as "SCAFFALE 20 B"; the free search takes the rest.
    const int field = teUbiDa->fontMetrics().horizontalAdvance(u"SCAFFALE 20 B"_s) + 16;
    // The two location boxes take at most 20 characters and stay exactly `field` wide, so the "da"
    // and "a" columns line up.
    for (QLineEdit *edit : {teUbiDa, teUbiA}) {
        edit->setMaxLength(20);
        edit->setFixedWidth(field);
    }
    // A minimum rather than a fixed width, so the code box can grow with the window.
    teCodArticolo->setMinimumWidth(field);
    teRicercaLibera->setMinimumWidth(150);

    // The type box is built by ListWindow from the context's data, as sizeBoxes below builds the
    // three size boxes.
    cbTipoGomme = ListWindow::tyreTypeBox(context, gbParametri);
    cbMarca = named(new LookupComboBox(gbParametri), u"cbMarca"_s);
    // The brand box stores COD_MARCA as its value and shows one DESCRIZIONE column titled "Marca",
    // 160 wide.
    cbMarca->setLookup(context.brands(), u"COD_MARCA"_s, {{u"DESCRIZIONE"_s, u"Marca"_s, 160}}, QSize(180, 300));
    const ListWindow::SizeBoxes size = ListWindow::sizeBoxes(context, gbParametri);
    cbLarghezza = size.width;
    cbAltezza = size.aspectRatio;
    cbRaggio = size.rim;
    // Brand gets the shared text width, type 100, and each of the three size boxes 64, since size
    // codes are short.
    for (LookupComboBox *box : {cbTipoGomme, cbMarca, cbLarghezza, cbAltezza, cbRaggio})
        box->setMinimumWidth(box == cbMarca ? field : box == cbTipoGomme ? 100 : 64);
}

void TfrmRicercaMagazzino::Ui::buildKitChoice()
{
    // The group box only frames the three radio buttons; the QButtonGroup is what makes them
    // exclusive and gives each an id.
    cbKitSoloGomme = named(new QGroupBox(gbParametri), u"cbKitSoloGomme"_s);
    cbKitSoloGommeButtons = named(new QButtonGroup(cbKitSoloGomme), u"cbKitSoloGommeButtons"_s);
    auto *kitRow = new QHBoxLayout(cbKitSoloGomme);
    kitRow->setContentsMargins(6, 2, 6, 2);
    const QStringList kitTexts{u"Tutto"_s, u"Kit"_s, u"Solo gomme"_s};
    for (int i = 0; i < kitTexts.size(); ++i) {
        auto *radio = named(new QRadioButton(kitTexts[i], cbKitSoloGomme), u"cbKitSoloGomme%1"_s.arg(i));
        // Ids 0, 1 and 2 follow kitTexts, the same order as ArticleFilter::Kit's All, KitOnly and
        // TyresOnly.
        cbKitSoloGommeButtons->addButton(radio, i);
        kitRow->addWidget(radio);
    }
    // Starting on id 0 means one choice is always checked and a new search begins with every
    // article, kits and tyres alike.
    cbKitSoloGommeButtons->button(0)->setChecked(true);
    cbGiacenzaPos = named(new QCheckBox(u"Solo giacenza positiva"_s, gbParametri), u"cbGiacenzaPos"_s);
}

QLayout *TfrmRicercaMagazzino::Ui::filterLayout()
{
    // Six columns: labels in the even columns and boxes in the odd ones, with row 3 holding the
    // kit and stock choices.
    auto *filters = new QGridLayout;
    const auto label = [this](const QString &text) { return new QLabel(text, gbParametri); };
    filters->addWidget(label(u"Codice:"_s), 0, 0);
    filters->addWidget(teCodArticolo, 0, 1);
    filters->addWidget(label(u"Ricerca libera:"_s), 0, 2);
    filters->addWidget(teRicercaLibera, 0, 3);
    filters->addWidget(label(u"Tipo:"_s), 0, 4);
    filters->addWidget(cbTipoGomme, 0, 5);
    filters->addWidget(label(u"Marca:"_s), 1, 0);
    filters->addWidget(cbMarca, 1, 1);
    filters->addWidget(label(u"Misura"_s), 1, 2);
    // The width, aspect-ratio and rim boxes share one row that spans columns 3 to 5, under the
    // free search and the type.
    filters->addLayout(rovenzia::tyreSizeRow(gbParametri, cbLarghezza, cbAltezza, cbRaggio), 1, 3, 1, 3);
    filters->addWidget(label(u"Ubicazione da:"_s), 2, 0);
    filters->addWidget(teUbiDa, 2, 1);
    filters->addWidget(label(u"a:"_s), 2, 2);
    filters->addWidget(teUbiA, 2, 3);
    auto *choices = new QHBoxLayout;
    choices->addWidget(cbKitSoloGomme);
    choices->addSpacing(16);
    choices->addWidget(cbGiacenzaPos);
    choices->addStretch();
    filters->addLayout(choices, 3, 0, 1, 6);
    // Only column 3, the free search and the size row, takes spare width.
    filters->setColumnStretch(3, 1);
    return filters;
}

QLayout *TfrmRicercaMagazzino::Ui::buttonLayout()
{
    btnCerca = ListWindow::searchButton(gbParametri);
    btnReset = ListWindow::resetButton(gbParametri);
    btnNuovo = ListWindow::button(gbParametri, u"btnNuovo"_s, u"Nuovo articolo"_s);
    btnModifica = ListWindow::button(gbParametri, u"btnModifica"_s, u"Modifica"_s);
    btnElimina = ListWindow::button(gbParametri, u"btnElimina"_s, u"Elimina"_s);
    cxButton1 = ListWindow::button(gbParametri, u"cxButton1"_s, u"Chiudi"_s);
    // Two columns, row by row.
    auto *buttons = new QGridLayout;
    QPushButton *const order[] = {btnCerca, btnReset, btnNuovo, btnModifica, btnElimina, cxButton1};
    // 6 is the size of order[]; a new button must be added to both.
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    return buttons;
}

void TfrmRicercaMagazzino::Ui::buildGrid()
{
    DBAdvGrid1 = frame->grid(u"DBAdvGrid1"_s, true);
    db::DataSetModel *model = DBAdvGrid1->dataModel();
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Column order matters: setColumnWidths below takes one width per column in this same order.
    model->addColumn(u"COD_ARTICOLO"_s, u"Codice"_s);
    model->addColumn(u"COD_MARCA"_s, u"Marca"_s);
    model->addColumn(u"COD_LARGHEZZA"_s, u"Largh."_s);
    model->addColumn(u"COD_ALTEZZA"_s, u"Spalla"_s);
    model->addColumn(u"COD_RAGGIO"_s, u"R"_s);
    model->addColumn(u"COD_CATEGORIA"_s, u"Cat."_s);
    model->addColumn(u"COD_TIPO_GOMME"_s, u"Tipo"_s);
    // addColumn returns the column's settings, so the alignment can be set on the same line.
    model->addColumn(u"FLG_COMPLETE"_s, u"Kit"_s).alignment = Qt::AlignCenter;
    model->addColumn(u"DESCRIZIONE"_s, u"Descrizione"_s);
    model->addColumn(u"PREZZO_LISTINO"_s, u"Prezzo list."_s).alignment = right;
    model->addColumn(u"GIACENZA"_s, u"Giacenza"_s).alignment = right;
    model->addColumn(u"UBICAZIONE"_s, u"Ubicazione"_s);
    DBAdvGrid1->setColumnWidths({130, 90, 55, 55, 45, 60, 50, 40, 300, 90, 70, 120});
    // Index 8 counts from 0 and is DESCRIZIONE, the 300-wide column, which takes whatever width
    // the window has to spare.
    DBAdvGrid1->setSpareWidthColumn(8);
}
