/*
 * Builds the quote list's widgets around a ListWindow frame, which provides the list dataset, the
 * filter panel and the grid. The constructor creates the read-only users dataset and registers the
 * delete procedure. It then builds the filter boxes, lays them out, creates the buttons and places
 * search and reset beside the filters. Finally it stacks the filter panel, a row of list buttons
 * and the grid in the window. Every widget is created with the window or the filter panel as its
 * Qt parent.
 */
#include "sales/PreventiviUi.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "core/TyreSizeRow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/Named.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::ListWindow;
using rovenzia::named;

TfrmPreventivi::Ui::Ui(TfrmPreventivi *window, rovenzia::AppContext &context)
{
    frame = new ListWindow(window, context.database(), u"frmPreventivi"_s, u"Rovenzia - Gestione preventivi"_s,
                           u"qryPreventivi"_s);
    window->setMinimumSize(1000, 600);
    // The list dataset belongs to the frame: it is the one the searches fill and the deletes act
    // on.
    qryPreventivi = frame->list();
    tbUtenti = named(new db::DataSet(context.database(), window), u"tbUtenti"_s);
    // The users dataset is only read, to fill the user box; FormCreate sets its SQL and opens it.
    tbUtenti->setReadOnly(true);
    // Gives the procedure name, a parameter name and the list's key field ID_PREVENTIVO used for
    // deleting.
    frame->setDeleteProcedure(u"ELIMINA_PREVENTIVO"_s, u"IDPREVENTIVO"_s, u"ID_PREVENTIVO"_s);

    // This order is required: filterLayout places the boxes built here, and the placement below
    // needs both the layout and the buttons.
    buildFilterBoxes(context);
    QLayout *filters = filterLayout();
    buildButtons();
    // Searching beside the filters, the list's own buttons in a row under
    // them, as in the customer search.
    auto *buttons = new QVBoxLayout;
    ListWindow::addAll(buttons, {btnCerca, btnReset});
    buttons->addStretch();
    ListWindow::placeBesideFilters(gbParametri, filters, buttons);
    auto *listButtons = new QHBoxLayout;
    ListWindow::addAll(listButtons, {btnNuovo, btnApri, btnElimina});
    listButtons->addStretch();
    // Close sits alone at the right, after the stretch.
    listButtons->addWidget(btnChiudi);
    buildGrid();

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(gbParametri);
    layout->addLayout(listButtons);
    // Stretch factor 1 gives the grid all spare height.
    layout->addWidget(gridClienti, 1);
}

void TfrmPreventivi::Ui::buildFilterBoxes(rovenzia::AppContext &context)
{
    gbParametri = frame->filterPanel();
    // Each line edit is parented to the filter panel, given its object name and limited in length,
    // for example 11 characters for the quote number.
    const auto edit = [this](const QString &name, int maxLength) {
        auto *e = named(new QLineEdit(gbParametri), name);
        e->setMaxLength(maxLength);
        return e;
    };
    teNumPrev = edit(u"teNumPrev"_s, 11);
    teCodiceCliente = edit(u"teCodiceCliente"_s, 20);
    teRagioneSociale = edit(u"teRagioneSociale"_s, 128);
    teTarga = edit(u"teTarga"_s, 20);
    teCodArticolo = edit(u"teCodArticolo"_s, 32);
    teRagioneSociale->setMinimumWidth(220);
    lblUtente = new QLabel(u"Utente:"_s, gbParametri);
    cbUtente = named(new LookupComboBox(gbParametri), u"cbUtente"_s);
    teDataDa = named(new rovenzia::DatePicker(gbParametri), u"teDataDa"_s);
    teDataA = named(new rovenzia::DatePicker(gbParametri), u"teDataA"_s);
    // The checkbox decides whether a date bounds the search; currentFilter reads only checked
    // pickers.
    for (rovenzia::DatePicker *picker : {teDataDa, teDataA})
        picker->setShowCheckbox(true);

    // The width, aspect-ratio and rim boxes come ready-made from ListWindow, as does the tyre-type
    // box.
    const ListWindow::SizeBoxes size = ListWindow::sizeBoxes(context, gbParametri);
    cbLarghezza = size.width;
    cbAltezza = size.aspectRatio;
    cbRaggio = size.rim;
    cbTipoGomme = ListWindow::tyreTypeBox(context, gbParametri);
    // Minimum widths: 120 for the user box, 100 for the type box, 64 for each of the three size
    // boxes.
    for (LookupComboBox *box : {cbUtente, cbLarghezza, cbAltezza, cbRaggio, cbTipoGomme})
        box->setMinimumWidth(box == cbUtente ? 120 : box == cbTipoGomme ? 100 : 64);
}

QLayout *TfrmPreventivi::Ui::filterLayout()
{
    // Four rows of labelled boxes in three label/box column pairs; the
    // company name takes the spare width.
    teRagioneSociale->setMinimumWidth(150);
    auto *filters = new QGridLayout;
    const auto labelled = [this, filters](const QString &text, QWidget *box, int row, int column) {
        filters->addWidget(new QLabel(text, gbParametri), row, column);
        filters->addWidget(box, row, column + 1);
    };
    labelled(u"N. preventivo:"_s, teNumPrev, 0, 0);
    labelled(u"Codice cliente:"_s, teCodiceCliente, 0, 2);
    labelled(u"Rag. sociale:"_s, teRagioneSociale, 0, 4);
    // The user label is the member lblUtente rather than a new label, because FormCreate disables
    // it for users who are not administrators.
    filters->addWidget(lblUtente, 1, 0);
    filters->addWidget(cbUtente, 1, 1);
    labelled(u"Data da:"_s, teDataDa, 1, 2);
    // The "a:" label and the end date share row 1, in columns 4 and 5; the picker is left-aligned
    // so it does not stretch.
    filters->addWidget(new QLabel(u"a:"_s, gbParametri), 1, 4);
    filters->addWidget(teDataA, 1, 5, Qt::AlignLeft);
    labelled(u"Targa:"_s, teTarga, 2, 0);
    labelled(u"Tipo:"_s, cbTipoGomme, 2, 2);
    labelled(u"Codice articolo:"_s, teCodArticolo, 2, 4);
    filters->addWidget(new QLabel(u"Misura"_s, gbParametri), 3, 0);
    // The three size boxes form one row spanning columns 1 to 3.
    filters->addLayout(rovenzia::tyreSizeRow(gbParametri, cbLarghezza, cbAltezza, cbRaggio), 3, 1, 1, 3);
    // Column 5 takes the spare width of the grid layout.
    filters->setColumnStretch(5, 1);
    return filters;
}

void TfrmPreventivi::Ui::buildButtons()
{
    // All six buttons start with the filter panel as parent; those put in the window's layouts are
    // reparented by Qt when laid out.
    btnCerca = ListWindow::searchButton(gbParametri);
    btnReset = ListWindow::resetButton(gbParametri);
    btnApri = ListWindow::button(gbParametri, u"btnApri"_s, u"Modifica"_s);
    btnNuovo = ListWindow::button(gbParametri, u"btnNuovo"_s, u"Nuovo preventivo"_s);
    btnElimina = ListWindow::button(gbParametri, u"btnElimina"_s, u"Elimina"_s);
    btnChiudi = ListWindow::button(gbParametri, u"btnChiudi"_s, u"Chiudi"_s);
}

void TfrmPreventivi::Ui::buildGrid()
{
    gridClienti = frame->grid(u"gridClienti"_s, true);
    db::DataSetModel *model = gridClienti->dataModel();
    // Only the quote number is right-aligned; the other columns keep the model's default
    // alignment.
    model->addColumn(u"NUMERO"_s, u"Numero"_s).alignment = Qt::AlignRight | Qt::AlignVCenter;
    model->addColumn(u"DATA_PREV"_s, u"Data"_s);
    model->addColumn(u"TARGA"_s, u"Targa"_s);
    model->addColumn(u"RAGIONE_SOCIALE"_s, u"Rag. sociale"_s);
    model->addColumn(u"INDIRIZZO"_s, u"Indirizzo"_s);
    model->addColumn(u"CAP"_s, u"Cap"_s);
    model->addColumn(u"LOCALITA"_s, u"Località"_s);
    model->addColumn(u"PROVINCIA"_s, u"Prov."_s);
    model->addColumn(u"NOTE"_s, u"Note"_s);
    // Nine widths, in the order the columns were added.
    gridClienti->setColumnWidths({70, 120, 90, 260, 220, 55, 160, 45, 260});
    // Column 3, the company name, takes the width left over.
    gridClienti->setSpareWidthColumn(3);
}
