/*
 * Builds the widgets of the recall search window: a filter panel with tread-depth bounds and a
 * contact choice, the action buttons, the grid of tyre sets with a tick column, the select-all and
 * select-none links, and a read-only detail panel. The Ui constructor gets two callbacks from the
 * window. One says whether a set key is ticked and feeds the calculated SELEZIONE field; the other
 * goes to the grid's tick column so that a click reaches the window. The builders run in a fixed
 * order because later ones use widgets that earlier ones create.
 */
#include "messaging/RichiamiUi.h"

#include "core/AppContext.h"
#include "core/ListWindow.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Locale.h"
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

namespace {

// The tread depths as the list shows them: two decimals.
QString depthText(const QVariant &value)
{
    // A null depth shows as an empty cell rather than as zero; a stored 7.456 shows with two
    // decimals.
    return value.isNull() ? QString() : locale_it::fixed(value.toDouble(), 2);
}

// Lays out one radio button per text in a row, with button id equal to the text's index, so the
// choice is read as the group's checked id. The first button starts checked, so `texts` must not
// be empty. The QButtonGroup is returned through `buttons` and is a child of the box.
QGroupBox *radioGroup(QWidget *parent, const QString &name, const QStringList &texts, QButtonGroup *&buttons)
{
    auto *box = named(new QGroupBox(parent), name);
    buttons = named(new QButtonGroup(box), name + u"Buttons"_s);
    auto *row = new QHBoxLayout(box);
    for (int i = 0; i < texts.size(); ++i) {
        // Object names are the group name plus the index, e.g. "cbSoloCellEmail2" for the third
        // button.
        auto *radio = named(new QRadioButton(texts[i], box), name + QString::number(i));
        buttons->addButton(radio, i);
        row->addWidget(radio);
    }
    buttons->button(0)->setChecked(true);
    return box;
}

// A blue, bold, underlined link.
QLabel *link(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = named(new QLabel(parent), name);
    // The caption is escaped so that a < or & in it is shown as text, not read as markup; the href
    // only makes the label draw and react as a link.
    label->setText(u"<a href=\"#\" style=\"color:#0000ff; font-weight:bold; text-decoration:underline\">%1</a>"_s.arg(
        text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    // Without this flag the anchor is drawn but takes no clicks.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TfrmRichiami::Ui::Ui(TfrmRichiami *window, rovenzia::AppContext &context, std::function<bool(int setId)> ticked,
                     std::function<void(int row, bool checked)> tick)
{
    // The list's dataset is named "qryStock"; frame->list() returns it, and frame also supplies
    // the filter panel, grid and buttons used below.
    frame = new ListWindow(window, context.database(), u"frmRichiami"_s, u"Rovenzia - Richiami"_s, u"qryStock"_s);
    window->setMinimumSize(1000, 600);
    qryStock = frame->list();
    // The tick of a row lives only in memory, by the set's key, so sorting
    // the list keeps it and reloading clears it.
    qryStock->addCalculatedField(u"SELEZIONE"_s, db::FieldType::Integer,
                                 [ticked = std::move(ticked)](const db::DataSet &ds, int row) {
                                     // Computed on demand from the row's ID_TRENO_GOMMA through
                                     // the window's callback: 1 when that key is ticked, 0
                                     // otherwise, matching the "1" given to the Sel. column.
                                     return QVariant(ticked(ds.valueAt(row, u"ID_TRENO_GOMMA"_s).toInt()) ? 1 : 0);
                                 });

    // Must come first: it creates gbParametri, which listButtons uses as the parent of its
    // buttons.
    buildFilterPanel(context);
    QLayout *actions = listButtons();
    buildGrid(std::move(tick));
    QLayout *links = tickLinks(window);
    buildDetailPanel(window);

    // Top to bottom: filters, action row, grid (stretch 1, so it takes the spare height), tick
    // links, details.
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(gbParametri);
    layout->addLayout(actions);
    layout->addWidget(AdvgridStock, 1);
    layout->addLayout(links);
    layout->addWidget(gbDettagli);
}

void TfrmRichiami::Ui::buildFilterPanel(rovenzia::AppContext &context)
{
    gbParametri = frame->filterPanel(u"Parametri di ricerca su gomme a montate/a stock"_s);
    auto label = [this](const QString &text) { return new QLabel(text, gbParametri); };
    auto *grid = new QGridLayout;
    // The shared filter boxes fill the grid first; this panel then adds the wear bounds and the
    // contact choice in the places they leave free.
    filters.buildFilterBoxes(context, gbParametri, grid);
    teUsuraDa = named(new QLineEdit(gbParametri), u"teUsuraDa"_s);
    teUsuraA = named(new QLineEdit(gbParametri), u"teUsuraA"_s);
    // A depth such as "10,5" and no more: the row shares its room with the size boxes.
    for (QLineEdit *edit : {teUsuraDa, teUsuraA})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"10,5"_s) + 16);
    // Starts on "Tutti", since radioGroup checks id 0.
    cbSoloCellEmail = radioGroup(gbParametri, u"cbSoloCellEmail"_s, {u"Tutti"_s, u"Solo Email"_s, u"Solo cellulare"_s},
                                 cbSoloCellEmailButtons);

    auto *wear = new QHBoxLayout;
    wear->addWidget(label(u"Livello usura da:"_s));
    wear->addWidget(teUsuraDa);
    wear->addWidget(label(u"a:"_s));
    wear->addWidget(teUsuraA);
    wear->addWidget(label(u"mm"_s));
    wear->addStretch();
    // Row 2, columns 4 and 5, beside the size boxes the shared filters put on that row.
    grid->addLayout(wear, 2, 4, 1, 2);
    auto *choices = new QHBoxLayout;
    // The shared stock/mounted choice is moved here, into row 3, next to the contact choice.
    choices->addWidget(filters.cbStockMontate);
    choices->addWidget(cbSoloCellEmail);
    choices->addStretch();
    grid->addLayout(choices, 3, 0, 1, 6);

    btnCerca = ListWindow::searchButton(gbParametri);
    btnReset = ListWindow::resetButton(gbParametri);
    // Searching beside the filters, what to do with the list in a row under
    // them, as in the customer search.
    auto *buttons = new QVBoxLayout;
    ListWindow::addAll(buttons, {btnCerca, btnReset});
    buttons->addStretch();
    ListWindow::placeBesideFilters(gbParametri, grid, buttons);
}

QLayout *TfrmRichiami::Ui::listButtons()
{
    // Parented to the filter panel but placed in the row returned here, which the constructor puts
    // between the panel and the grid.
    btnInviaSMS = ListWindow::button(gbParametri, u"btnInviaSMS"_s, u"Invia SMS"_s);
    btnInvioEmail = ListWindow::button(gbParametri, u"btnInvioEmail"_s, u"Invia Email"_s);
    btExportExcel = ListWindow::button(gbParametri, u"btExportExcel"_s, u"Esporta in Excel"_s);
    btnClose = ListWindow::button(gbParametri, u"btnClose"_s, u"Chiudi"_s);
    auto *row = new QHBoxLayout;
    ListWindow::addAll(row, {btnInviaSMS, btnInvioEmail, btExportExcel});
    row->addStretch();
    // After the stretch, so Close sits at the far right, apart from the list actions.
    row->addWidget(btnClose);
    return row;
}

void TfrmRichiami::Ui::buildGrid(std::function<void(int row, bool checked)> tick)
{
    AdvgridStock = frame->grid(u"AdvgridStock"_s, true);
    db::DataSetModel *model = AdvgridStock->dataModel();
    // "Sel." is the one column the user changes.
    model->addCheckColumn(u"SELEZIONE"_s, u"Sel."_s, u"1"_s).toggle = std::move(tick);
    model->addColumn(u"TARGA"_s, u"Targa"_s);
    model->addColumn(u"CLIENTE"_s, u"Cliente"_s);
    model->addColumn(u"CELLULARE"_s, u"Cellulare"_s);
    model->addColumn(u"EMAIL"_s, u"Email"_s);
    model->addColumn(u"MARCA"_s, u"Marca"_s);
    model->addColumn(u"COD_LARGHEZZA"_s, u"Largh."_s);
    model->addColumn(u"COD_ALTEZZA"_s, u"Spalla"_s);
    model->addColumn(u"COD_RAGGIO"_s, u"R"_s);
    model->addColumn(u"CATEGORIA"_s, u"Categoria"_s);
    model->addColumn(u"COD_TIPO_GOMME"_s, u"Tipo"_s);
    model->addCheckColumn(u"FLG_STOCK"_s, u"Stock"_s);
    model->addCheckColumn(u"FLG_MONTATE"_s, u"Montate"_s);
    model->addColumn(u"NUOVO_USATO"_s, u"Nuove/Usate"_s).alignment = Qt::AlignCenter;
    model->addColumn(u"UBICAZIONE"_s, u"Ubicazione"_s);
    model->addColumn(u"UBICAZIONE_2"_s, u"Altra Ubic."_s);
    // The four tread depths use depthText and are right-aligned like numbers.
    for (const auto &[field, title] : {std::pair{u"BATTI_SX_ANT"_s, u"Sx Ant"_s},
                                       {u"BATTI_DX_ANT"_s, u"Dx Ant"_s},
                                       {u"BATTI_SX_POST"_s, u"Sx Post"_s},
                                       {u"BATTI_DX_POST"_s, u"Dx Post"_s}}) {
        db::DataSetModel::Column &c = model->addColumn(field, title);
        c.format = depthText;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // Twenty widths, one per column above in the same order (Sel., fifteen fields, four depths),
    // so adding a column means adding its width in the same place.
    AdvgridStock->setColumnWidths(
        {36, 90, 220, 100, 180, 100, 50, 50, 40, 100, 45, 45, 55, 80, 80, 80, 55, 55, 55, 55});
    // Column 2 is "Cliente", which takes any width left over.
    AdvgridStock->setSpareWidthColumn(2);
    // The viewport now gets mouse-move events even when no button is held.
    AdvgridStock->viewport()->setMouseTracking(true);
}

QLayout *TfrmRichiami::Ui::tickLinks(QWidget *window)
{
    lblSelTutti = link(window, u"lblSelTutti"_s, u"Seleziona tutti"_s);
    lblSelNessuno = link(window, u"lblSelNessuno"_s, u"Cancella selezione"_s);
    auto *links = new QHBoxLayout;
    links->addWidget(lblSelTutti);
    links->addSpacing(16);
    links->addWidget(lblSelNessuno);
    links->addStretch();
    return links;
}

void TfrmRichiami::Ui::buildDetailPanel(QWidget *window)
{
    gbDettagli = named(new QGroupBox(u"Dettagli gomme"_s, window), u"gbDettagli"_s);
    auto *grid = new QGridLayout(gbDettagli);
    // Puts a caption at (row, column) and a read-only box in the next column spanning `span`, and
    // registers the box by field name in detailEdits. ClickFocus lets the user click in to select
    // and copy, while Tab skips it.
    auto field = [this, grid](const QString &caption, const QString &fieldName, int row, int column, int span = 1) {
        auto *edit = named(new QLineEdit(gbDettagli), u"detail"_s + fieldName);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        grid->addWidget(new QLabel(caption, gbDettagli), row, column);
        grid->addWidget(edit, row, column + 1, 1, span);
        detailEdits.insert(fieldName, edit);
    };
    field(u"Targa:"_s, u"TARGA"_s, 0, 0);
    // The customer box spans columns 3 to 5, so the next pair on row 0 starts at column 6.
    field(u"Cliente:"_s, u"CLIENTE"_s, 0, 2, 3);
    field(u"Cellulare:"_s, u"CELLULARE"_s, 0, 6);
    field(u"Email:"_s, u"EMAIL"_s, 0, 8);
    field(u"Sx Ant."_s, u"BATTI_SX_ANT"_s, 1, 0);
    field(u"Dx Ant."_s, u"BATTI_DX_ANT"_s, 1, 2);
    field(u"Sx Post."_s, u"BATTI_SX_POST"_s, 1, 4);
    field(u"Dx Post."_s, u"BATTI_DX_POST"_s, 1, 6);
    field(u"Largezza:"_s, u"COD_LARGHEZZA"_s, 2, 0);
    field(u"Spalla:"_s, u"COD_ALTEZZA"_s, 2, 2);
    field(u"Raggio:"_s, u"COD_RAGGIO"_s, 2, 4);
    field(u"Marca:"_s, u"MARCA"_s, 2, 6);
    field(u"Categoria:"_s, u"CATEGORIA"_s, 2, 8);
    field(u"Ubicazione:"_s, u"UBICAZIONE"_s, 3, 0);
    field(u"Ubic. 2:"_s, u"UBICAZIONE_2"_s, 3, 2);
    // The state boxes take row 3 from column 4 on, after the two location pairs in columns 0 to 3.
    buildDetailStates();
    // The boxes share the width evenly and end on one right edge.
    for (int column : {1, 3, 5, 7, 9})
        grid->setColumnStretch(column, 1);
}

void TfrmRichiami::Ui::buildDetailStates()
{
    // Read-only state boxes: they follow the row and take no clicks.
    auto *grid = static_cast<QGridLayout *>(gbDettagli->layout());
    auto *kit = named(new QGroupBox(gbDettagli), u"detailFLG_COMPLETE"_s);
    auto *kitRow = new QHBoxLayout(kit);
    // Both radios share the kit box, so checking one unchecks the other.
    detailKit = new QRadioButton(u"Kit"_s, kit);
    detailTyresOnly = new QRadioButton(u"Solo gomme"_s, kit);
    kitRow->addWidget(detailKit);
    kitRow->addWidget(detailTyresOnly);
    detailStock = named(new QCheckBox(u" A Stock"_s, gbDettagli), u"detailFLG_STOCK"_s);
    detailMounted = named(new QCheckBox(u" Montate"_s, gbDettagli), u"detailFLG_MONTATE"_s);
    for (QWidget *w :
         {static_cast<QWidget *>(kit), static_cast<QWidget *>(detailStock), static_cast<QWidget *>(detailMounted)}) {
        // The boxes stay enabled, so they are not greyed out, yet the user cannot change or focus
        // them.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    // Kit spans columns 4 to 6; column 7 is left empty before the two check boxes.
    grid->addWidget(kit, 3, 4, 1, 3);
    grid->addWidget(detailStock, 3, 8);
    grid->addWidget(detailMounted, 3, 9);
}
