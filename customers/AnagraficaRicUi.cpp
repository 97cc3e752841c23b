/*
 * Builds the widgets of the customer search window around a ListWindow frame, which supplies the
 * list data set, the filter panel and the grid. The constructor creates the frame first, because
 * buildDataSets, buildFilterPanel and buildGrid each take their part from it. It then lays out the
 * filter panel and logo on top, the button row below them, and the grid, which takes the remaining
 * height. The grid columns are added in the order that ColCompanyName and ColVehicles count on.
 */
#include "customers/AnagraficaRicUi.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "core/Pictures.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::ListWindow;
using rovenzia::named;

namespace {

// The "Veicoli" cells: a grey frame three pixels wide around "...".
class VehiclesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Saving and restoring the painter keeps the grey pen from spreading to the painting of
        // other cells.
        painter->save();
        QPen pen(QColor(0xC0, 0xC0, 0xC0));
        pen.setWidth(3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        // adjusted(1, 1, -2, -2) on a 56×20 cell at (0,0) gives a 53×17 rectangle starting at
        // (1,1).
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

} // namespace

TfrmAnagraficaRic::Ui::Ui(TfrmAnagraficaRic *window, rovenzia::AppContext &context)
{
    frame = new ListWindow(window, context.database(), u"frmAnagraficaRic"_s, u"Rovenzia - Ricerca anagrafica"_s,
                           u"qryClienti"_s);
    window->setMinimumSize(880, 600);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The window opens maximized; the minimum size limits it once it is restored.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // Adds the calculated VEICOLI field that the grid's last column shows.
    buildDataSets(context);
    buildFilterPanel(window);
    imgLogo = named(new QLabel(window), u"imgLogo"_s);
    imgLogo->setPixmap(menuIcon(MenuPicture::Customers, 64).pixmap(64, 64));
    imgLogo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLayout *buttons = listButtons(window);
    buildGrid();

    auto *top = new QHBoxLayout;
    top->addWidget(gbParametri, 1);
    top->addWidget(imgLogo, 0, Qt::AlignTop | Qt::AlignRight);
    auto *main = new QVBoxLayout(window);
    main->addLayout(top);
    main->addLayout(buttons);
    main->addWidget(gridClienti, 1);
}

void TfrmAnagraficaRic::Ui::buildDataSets(rovenzia::AppContext &context)
{
    qryClienti = frame->list();
    // Each row gets the same "..." in VEICOLI, whatever its data; the cell is only a target for
    // clicks.
    qryClienti->addCalculatedField(u"VEICOLI"_s, db::FieldType::String,
                                   [](const db::DataSet &, int) { return QVariant(u"..."_s); });
    // tbTipiGomme shares the Qt parent of qryClienti and is deleted with it.
    tbTipiGomme = named(new db::DataSet(context.database(), qryClienti->parent()), u"tbTipiGomme"_s);
    tbTipiGomme->setTableName(u"TIPI_GOMME"_s);
    // tbTipiGomme only fills the tyre-type box.
    tbTipiGomme->setReadOnly(true);
}

void TfrmAnagraficaRic::Ui::buildFilterPanel(QWidget *window)
{
    gbParametri = frame->filterPanel();
    const auto edit = [this](const QString &name, int maxLength) {
        auto *e = named(new QLineEdit(gbParametri), name);
        e->setMaxLength(maxLength);
        return e;
    };
    teCodiceCliente = edit(u"teCodiceCliente"_s, 20);
    // The validator keeps the code to digits. With no context menu there is no menu Paste, and the
    // window's event filter refuses typed non-digits and paste or cut shortcuts.
    teCodiceCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), teCodiceCliente));
    teCodiceCliente->setContextMenuPolicy(Qt::NoContextMenu);
    teCodiceCliente->installEventFilter(window);
    teRagioneSociale = edit(u"teRagioneSociale"_s, 128);
    teIndirizzo = edit(u"teIndirizzo"_s, 128);
    teLocalita = edit(u"teLocalita"_s, 60);
    teTarga = edit(u"teTarga"_s, 20);
    cbTipoGomme = named(new QComboBox(gbParametri), u"cbTipoGomme"_s);
    cbTipoGomme->setEditable(false);
    cbTipoGomme->setMinimumContentsLength(12);
    btnCerca = ListWindow::searchButton(gbParametri);
    btnReset = ListWindow::resetButton(gbParametri);

    auto *filters = new QGridLayout(gbParametri);
    // Each label goes in the given column and its field in the next one, so the fields sit in
    // columns 1, 3 and 5.
    const auto labelled = [this, filters](const QString &text, QWidget *box, int row, int column) {
        filters->addWidget(new QLabel(text, gbParametri), row, column);
        filters->addWidget(box, row, column + 1);
    };
    labelled(u"Codice cliente:"_s, teCodiceCliente, 0, 0);
    labelled(u"Rag. sociale:"_s, teRagioneSociale, 0, 2);
    labelled(u"Indirizzo:"_s, teIndirizzo, 0, 4);
    filters->addWidget(btnCerca, 0, 6);
    labelled(u"Comune:"_s, teLocalita, 1, 0);
    labelled(u"Targa:"_s, teTarga, 1, 2);
    labelled(u"Tipo gomme montate:"_s, cbTipoGomme, 1, 4);
    filters->addWidget(btnReset, 1, 6);
    // Spare width is split 1:2:2 among the field columns: 100 spare pixels give 20, 40 and 40.
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 2);
    filters->setColumnStretch(5, 2);
}

QLayout *TfrmAnagraficaRic::Ui::listButtons(QWidget *window)
{
    btnNuovoCli = ListWindow::button(window, u"btnNuovoCli"_s, u"Nuovo cliente"_s);
    btnModifica = ListWindow::button(window, u"btnModifica"_s, u"Modifica"_s);
    btnElimina = ListWindow::button(window, u"btnElimina"_s, u"Elimina"_s);
    cxButton1 = ListWindow::button(window, u"cxButton1"_s, u"Chiudi"_s);
    bbSeleziona = ListWindow::button(window, u"bbSeleziona"_s, u"Seleziona cliente"_s);
    // Hidden until setChoosingMode shows it.
    bbSeleziona->setVisible(false);
    auto *buttons = new QHBoxLayout;
    // New, edit and delete sit on the left; the stretch pushes Seleziona and Chiudi to the right
    // edge.
    ListWindow::addAll(buttons, {btnNuovoCli, btnModifica, btnElimina});
    buttons->addStretch(1);
    ListWindow::addAll(buttons, {bbSeleziona, cxButton1});
    return buttons;
}

void TfrmAnagraficaRic::Ui::buildGrid()
{
    gridClienti = frame->grid(u"gridClienti"_s, false);
    db::DataSetModel *model = gridClienti->dataModel();
    // The column order fixes the indices used by the window: company name is column 1 and Veicoli
    // is column 9.
    model->addColumn(u"CODICE_CLIENTE"_s, u"Codice"_s);
    model->addColumn(u"RAGIONE_SOCIALE"_s, u"Rag. sociale/Cognome"_s);
    model->addColumn(u"NOME"_s, u"Nome"_s);
    model->addColumn(u"INDIRIZZO"_s, u"Indirizzo"_s);
    model->addColumn(u"CAP"_s, u"CAP"_s);
    model->addColumn(u"LOCALITA"_s, u"Comune"_s);
    model->addColumn(u"PROVINCIA"_s, u"Prov."_s);
    model->addColumn(u"TELEFONO"_s, u"Telefono"_s);
    model->addColumn(u"CELLULARE"_s, u"Cellulare"_s);
    model->addColumn(u"VEICOLI"_s, u"Veicoli"_s).alignment = Qt::AlignCenter;
    // Ten widths, one for each column in the order added.
    gridClienti->setColumnWidths({60, 200, 134, 191, 50, 139, 40, 95, 95, 56});
    gridClienti->setItemDelegateForColumn(ColVehicles, new VehiclesDelegate(gridClienti));
    // Width left over when the window grows goes to the company-name column.
    gridClienti->setSpareWidthColumn(ColCompanyName);
    // With mouse tracking on, moves without a pressed button are reported. The window's event
    // filter uses them to change the cursor over the Veicoli column.
    gridClienti->setMouseTracking(true);
}
