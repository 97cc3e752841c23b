#include "messaging/RichiamiU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldFormats.h"
#include "messaging/InvioEmailU.h"
#include "messaging/InvioSmsU.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/Shell.h"
#include "platform/spreadsheet/Workbook.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Named.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::named;

namespace {

// The tread depths as the list shows them: two decimals.
QString depthText(const QVariant &value)
{
    return value.isNull() ? QString() : locale_it::fixed(value.toDouble(), 2);
}

QGroupBox *radioGroup(QWidget *parent, const QString &name, const QStringList &texts, QButtonGroup *&buttons)
{
    auto *box = named(new QGroupBox(parent), name);
    buttons = new QButtonGroup(box);
    auto *row = new QHBoxLayout(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *radio = new QRadioButton(texts[i], box);
        radio->setObjectName(name + QString::number(i));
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
    label->setText(u"<a href=\"#\" style=\"color:#0000ff; font-weight:bold; text-decoration:underline\">%1</a>"_s.arg(
        text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

const QString IdField = u"ID_TRENO_GOMMA"_s;

} // namespace

TfrmRichiami::TfrmRichiami(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmRichiami"_s);
    setWindowTitle(u"Rovenzia - Richiami"_s);
    setMinimumSize(1000, 600);

    qryStock = new db::DataSet(m_context.database(), this);
    qryStock->setObjectName(u"qryStock"_s);
    qryStock->setReadOnly(true);
    // The tick of a row lives only in memory, by the set's key, so sorting
    // the list keeps it and reloading clears it.
    qryStock->addCalculatedField(u"SELEZIONE"_s, db::FieldType::Integer, [this](const db::DataSet &ds, int row) {
        return QVariant(m_ticked.contains(ds.valueAt(row, IdField).toInt()) ? 1 : 0);
    });

    buildWindow();
    FormCreate();

    rovenzia::centreOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmRichiami::~TfrmRichiami()
{
    // The list closes as the window's children go: the window must not follow it then.
    disconnect(qryStock, nullptr, this, nullptr);
}

void TfrmRichiami::buildWindow()
{
    gbParametri = named(new QGroupBox(u"Parametri di ricerca su gomme a montate/a stock"_s, this), u"gbParametri"_s);
    auto label = [this](const QString &text) { return new QLabel(text, gbParametri); };
    auto *filters = new QGridLayout;
    buildFilterBoxes(m_context, gbParametri, filters);
    teUsuraDa = named(new QLineEdit(gbParametri), u"teUsuraDa"_s);
    teUsuraA = named(new QLineEdit(gbParametri), u"teUsuraA"_s);
    // A depth such as "10,5" and no more: the row shares its room with the size boxes.
    for (QLineEdit *edit : {teUsuraDa, teUsuraA})
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"10,5"_s) + 16);
    cbSoloCellEmail = radioGroup(gbParametri, u"cbSoloCellEmail"_s, {u"Tutti"_s, u"Solo Email"_s, u"Solo cellulare"_s},
                                 cbSoloCellEmailButtons);

    auto *wear = new QHBoxLayout;
    wear->addWidget(label(u"Livello usura da:"_s));
    wear->addWidget(teUsuraDa);
    wear->addWidget(label(u"a:"_s));
    wear->addWidget(teUsuraA);
    wear->addWidget(label(u"mm"_s));
    wear->addStretch();
    filters->addLayout(wear, 2, 4, 1, 2);
    auto *choices = new QHBoxLayout;
    choices->addWidget(cbStockMontate);
    choices->addWidget(cbSoloCellEmail);
    choices->addStretch();
    filters->addLayout(choices, 3, 0, 1, 6);

    btnCerca = named(new QPushButton(u"Ricerca"_s, gbParametri), u"btnCerca"_s);
    btnReset = named(new QPushButton(u"Reset"_s, gbParametri), u"btnReset"_s);
    btnInviaSMS = named(new QPushButton(u"Invia SMS"_s, gbParametri), u"btnInviaSMS"_s);
    btnInvioEmail = named(new QPushButton(u"Invia Email"_s, gbParametri), u"btnInvioEmail"_s);
    btExportExcel = named(new QPushButton(u"Esporta in Excel"_s, gbParametri), u"btExportExcel"_s);
    btnClose = named(new QPushButton(u"Chiudi"_s, gbParametri), u"btnClose"_s);
    for (QPushButton *b : {btnReset, btnInviaSMS, btnInvioEmail, btExportExcel, btnClose})
        b->setAutoDefault(false);
    btnCerca->setDefault(true); // Enter searches
    // Searching beside the filters, what to do with the list in a row under
    // them, as in the customer search.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCerca);
    buttons->addWidget(btnReset);
    buttons->addStretch();

    auto *top = new QHBoxLayout(gbParametri);
    top->addLayout(filters, 1);
    top->addSpacing(24);
    top->addLayout(buttons);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnInviaSMS);
    listButtons->addWidget(btnInvioEmail);
    listButtons->addWidget(btExportExcel);
    listButtons->addStretch();
    listButtons->addWidget(btnClose);

    AdvgridStock = named(new db::DataSetGrid(qryStock, this), u"AdvgridStock"_s);
    AdvgridStock->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = AdvgridStock->dataModel();
    // "Sel." is the one column the user changes.
    model->addCheckColumn(u"SELEZIONE"_s, u"Sel."_s, u"1"_s).toggle = [this](int row, bool checked) {
        const int id = qryStock->valueAt(row, IdField).toInt();
        if (checked)
            m_ticked.insert(id);
        else
            m_ticked.remove(id);
    };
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
    for (const auto &[field, title] : {std::pair{u"BATTI_SX_ANT"_s, u"Sx Ant"_s},
                                       {u"BATTI_DX_ANT"_s, u"Dx Ant"_s},
                                       {u"BATTI_SX_POST"_s, u"Sx Post"_s},
                                       {u"BATTI_DX_POST"_s, u"Dx Post"_s}}) {
        db::DataSetModel::Column &c = model->addColumn(field, title);
        c.format = depthText;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    AdvgridStock->setColumnWidths(
        {36, 90, 220, 100, 180, 100, 50, 50, 40, 100, 45, 45, 55, 80, 80, 80, 55, 55, 55, 55});
    AdvgridStock->setSpareWidthColumn(2);
    installSearchKeys(this, btnCerca, AdvgridStock, [this] { btnResetClick(); });
    AdvgridStock->viewport()->installEventFilter(this);
    AdvgridStock->viewport()->setMouseTracking(true);

    lblSelTutti = link(this, u"lblSelTutti"_s, u"Seleziona tutti"_s);
    lblSelNessuno = link(this, u"lblSelNessuno"_s, u"Cancella selezione"_s);
    auto *links = new QHBoxLayout;
    links->addWidget(lblSelTutti);
    links->addSpacing(16);
    links->addWidget(lblSelNessuno);
    links->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbParametri);
    layout->addLayout(listButtons);
    layout->addWidget(AdvgridStock, 1);
    layout->addLayout(links);
    layout->addWidget(buildDetailPanel());

    rovenzia::connectGuarded(btnCerca, this, &TfrmRichiami::btnCercaClick);
    rovenzia::connectGuarded(btnReset, this, &TfrmRichiami::btnResetClick);
    rovenzia::connectGuarded(btnInviaSMS, this, &TfrmRichiami::btnInviaSMSClick);
    rovenzia::connectGuarded(btnInvioEmail, this, &TfrmRichiami::btnInvioEmailClick);
    rovenzia::connectGuarded(btExportExcel, this, &TfrmRichiami::btExportExcelClick);
    rovenzia::connectGuarded(btnClose, this, &TfrmRichiami::btnCloseClick);
    connect(lblSelTutti, &QLabel::linkActivated, this,
            [this] { rovenzia::runGuarded([this] { lblSelTuttiClick(); }); });
    connect(lblSelNessuno, &QLabel::linkActivated, this,
            [this] { rovenzia::runGuarded([this] { lblSelNessunoClick(); }); });
    connect(AdvgridStock, &db::DataSetGrid::recordActivated, this,
            [this] { rovenzia::runGuarded([this] { AdvgridStockDblClick(); }); });
    for (auto signal : {&db::DataSet::opened, &db::DataSet::closed})
        connect(qryStock, signal, this, rovenzia::guardedSlot(this, &TfrmRichiami::showDetail));
    connect(qryStock, &db::DataSet::currentRowChanged, this, rovenzia::guardedSlot(this, &TfrmRichiami::showDetail));
}

QGroupBox *TfrmRichiami::buildDetailPanel()
{
    gbDettagli = named(new QGroupBox(u"Dettagli gomme"_s, this), u"gbDettagli"_s);
    auto *grid = new QGridLayout(gbDettagli);
    auto field = [this, grid](const QString &caption, const QString &fieldName, int row, int column, int span = 1) {
        auto *edit = named(new QLineEdit(gbDettagli), u"detail"_s + fieldName);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        grid->addWidget(new QLabel(caption, gbDettagli), row, column);
        grid->addWidget(edit, row, column + 1, 1, span);
        m_detailEdits.insert(fieldName, edit);
        return edit;
    };
    field(u"Targa:"_s, u"TARGA"_s, 0, 0);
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

    // Read-only state boxes: they follow the row and take no clicks.
    auto *kit = named(new QGroupBox(gbDettagli), u"detailFLG_COMPLETE"_s);
    auto *kitRow = new QHBoxLayout(kit);
    m_detailKit = new QRadioButton(u"Kit"_s, kit);
    m_detailTyresOnly = new QRadioButton(u"Solo gomme"_s, kit);
    kitRow->addWidget(m_detailKit);
    kitRow->addWidget(m_detailTyresOnly);
    m_detailStock = named(new QCheckBox(u" A Stock"_s, gbDettagli), u"detailFLG_STOCK"_s);
    m_detailMounted = named(new QCheckBox(u" Montate"_s, gbDettagli), u"detailFLG_MONTATE"_s);
    for (QWidget *w : {static_cast<QWidget *>(kit), static_cast<QWidget *>(m_detailStock),
                       static_cast<QWidget *>(m_detailMounted)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    grid->addWidget(kit, 3, 4, 1, 3);
    grid->addWidget(m_detailStock, 3, 8);
    grid->addWidget(m_detailMounted, 3, 9);
    // The boxes share the width evenly and end on one right edge.
    for (int column : {1, 3, 5, 7, 9})
        grid->setColumnStretch(column, 1);
    return gbDettagli;
}

void TfrmRichiami::showDetail()
{
    const bool onRow = qryStock->isActive() && qryStock->recNo() >= 0;
    for (auto it = m_detailEdits.cbegin(); it != m_detailEdits.cend(); ++it) {
        const QVariant value = onRow ? qryStock->fieldByName(it.key()).value() : QVariant();
        it.value()->setText(db::boxText(it.key(), value));
        it.value()->setCursorPosition(0);
    }
    const auto flag = [&](const QString &fieldName) {
        return onRow ? qryStock->fieldByName(fieldName).asString() : QString();
    };
    // Neither radio button for a value that is neither flag.
    const QString complete = flag(u"FLG_COMPLETE"_s);
    for (QRadioButton *b : {m_detailKit, m_detailTyresOnly})
        b->setAutoExclusive(false);
    m_detailKit->setChecked(complete == u"S"_s);
    m_detailTyresOnly->setChecked(complete == u"N"_s);
    for (QRadioButton *b : {m_detailKit, m_detailTyresOnly})
        b->setAutoExclusive(true);
    m_detailStock->setChecked(flag(u"FLG_STOCK"_s) == u"S"_s);
    m_detailMounted->setChecked(flag(u"FLG_MONTATE"_s) == u"S"_s);
}

void TfrmRichiami::FormCreate()
{
    // The window opens listing every tyre set.
    openList({stock::stockBaseSql(), {}});
}

void TfrmRichiami::openList(const stock::StockSql &query)
{
    m_query = query;
    qryStock->close();
    m_ticked.clear();
    qryStock->setSql(query.sql);
    // A header drop-down reads its column without the joins it does not need.
    qryStock->setLeanSql([sql = query.sql](const QStringList &fields) { return stock::stockLeanSql(sql, fields); });
    qryStock->clearParams();
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        qryStock->setParam(it.key(), it.value());
    qryStock->open();
}

bool TfrmRichiami::currentFilter(messaging::RecallFilter &filter)
{
    // The depth bounds are numbers, never SQL text: anything else stops the search.
    const messaging::WearBound from = messaging::parseWearBound(teUsuraDa->text());
    if (!from.valid) {
        rovenzia::Dialogs::plain(u"< Livello usura da > : Valore non ammesso!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return false;
    }
    const messaging::WearBound to = messaging::parseWearBound(teUsuraA->text());
    if (!to.valid) {
        rovenzia::Dialogs::plain(u"< Livello usura a > : Valore non ammesso!"_s, rovenzia::Dialogs::defaultCaption(),
                                 this);
        return false;
    }
    filter.wearFrom = from.value;
    filter.wearTo = to.value;

    filter.stock = filterFromBoxes();
    static const messaging::RecallFilter::Contact contacts[] = {messaging::RecallFilter::Contact::All,
                                                                messaging::RecallFilter::Contact::EmailOnly,
                                                                messaging::RecallFilter::Contact::MobileOnly};
    filter.contact = contacts[std::max(0, cbSoloCellEmailButtons->checkedId())];
    return true;
}

void TfrmRichiami::btnCercaClick()
{
    messaging::RecallFilter filter;
    if (!currentFilter(filter))
        return; // the list stays as it was
    AdvgridStock->clearHeaderFilters();
    openList(messaging::recallSearchSql(filter));
}

void TfrmRichiami::btnResetClick()
{
    resetFilterBoxes();
    teUsuraDa->clear();
    teUsuraA->clear();
    cbSoloCellEmailButtons->button(0)->setChecked(true);
    AdvgridStock->clearHeaderFilters();
}

void TfrmRichiami::ImpostaSelezione(int value)
{
    // Every row of the list, also those not fetched yet, but only those a
    // header filter shows; the current row stays.
    if (!qryStock->isActive())
        return;
    if (value == 0 && !qryStock->isFiltered()) {
        m_ticked.clear();
    } else {
        qryStock->fetchAll();
        const int idIndex = qryStock->fieldIndex(IdField);
        m_ticked.reserve(qryStock->recordCount());
        for (int row = 0; row < qryStock->recordCount(); ++row) {
            const int id = qryStock->valueAt(row, idIndex).toInt();
            if (value == 1)
                m_ticked.insert(id);
            else
                m_ticked.remove(id);
        }
    }
    AdvgridStock->dataModel()->cellsChanged();
}

void TfrmRichiami::lblSelTuttiClick()
{
    ImpostaSelezione(1);
}

void TfrmRichiami::lblSelNessunoClick()
{
    ImpostaSelezione(0);
}

void TfrmRichiami::handOff(SendDialog &dialog, const QString &contactField, const QString &noneText,
                           const QString &someMissingText)
{
    int lines = 0;
    int missing = 0;
    if (qryStock->isActive()) {
        // Only fetched rows can have been ticked.
        const int idIndex = qryStock->fieldIndex(IdField);
        const int contactIndex = qryStock->fieldIndex(contactField);
        const int customerIndex = qryStock->fieldIndex(u"CLIENTE"_s);
        for (int row = 0; row < qryStock->recordCount() && !m_ticked.isEmpty(); ++row) {
            if (!m_ticked.contains(qryStock->valueAt(row, idIndex).toInt()))
                continue;
            const QString contact = qryStock->valueAt(row, contactIndex).toString().trimmed();
            if (contact.isEmpty())
                ++missing;
            else if (dialog.addRecipient(qryStock->valueAt(row, customerIndex).toString(), contact))
                ++lines; // a customer with several ticked sets gets one message
        }
    }
    if (lines == 0) {
        rovenzia::Dialogs::plain(noneText, rovenzia::Dialogs::defaultCaption(), this);
        return;
    }
    if (missing > 0)
        rovenzia::Dialogs::plain(someMissingText, rovenzia::Dialogs::defaultCaption(), this);
    dialog.exec();
}

void TfrmRichiami::btnInviaSMSClick()
{
    TfrmInvioSMS dialog(m_context, nullptr);
    handOff(dialog, u"CELLULARE"_s, u"Nessun numero di cellulare presente."_s,
            u"Attenzione: alcuni contatti selezionati non hanno numero di cellulare."_s);
}

void TfrmRichiami::btnInvioEmailClick()
{
    TfrmInvioEmail dialog(m_context, nullptr);
    handOff(dialog, u"EMAIL"_s, u"Nessun indirizzo email presente."_s,
            u"Attenzione: alcuni contatti selezionati non hanno indirizzo email."_s);
}

void TfrmRichiami::AdvgridStockDblClick()
{
    if (!qryStock->isActive() || qryStock->recNo() < 0)
        return;
    const int tyreSetId = qryStock->fieldByName(IdField).asInteger();
    if (tyreSetId <= 0 || !m_context.openers().tyreSetEditor)
        return;
    const int row = qryStock->recNo();
    if (!m_context.openers().tyreSetEditor(this, tyreSetId))
        return; // the list and its ticks stay
    // The same text and values again: the same filter, every tick cleared.
    openList(m_query);
    if (row > 0)
        qryStock->setRecNo(row); // stays where the reopening left it when the row is gone
}

void TfrmRichiami::btExportExcelClick()
{
    // "Richiami 05_03_2025.xls": today as day/month/year, "/" made "_".
    const QString proposed = u"Richiami "_s + locale_it::formatDate(m_context.today()).replace(u'/', u'_') + u".xls"_s;
    QString fileName = rovenzia::Dialogs::saveFileName(this, u"Esporta in Excel"_s, proposed, u"Excel file (*.xls)"_s);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u".xls"_s;
    {
        const rovenzia::WaitCursor wait;
        exportList(fileName);
    }
    if (!rovenzia::openDocument(fileName))
        rovenzia::Dialogs::information(u"Nessun programma ha aperto il file. Il file è stato salvato in:\n%1"_s.arg(
                                           QDir::toNativeSeparators(fileName)),
                                       rovenzia::Dialogs::defaultCaption(), this);
}

void TfrmRichiami::exportList(const QString &fileName)
{
    // Every row of the list, each grid column but "Sel." from column A on:
    // numbers as numbers, dates as dates, the rest as text.
    if (!qryStock->isActive())
        return;
    qryStock->fetchAll();
    const int rows = qryStock->recordCount();
    if (rows + 1 > rovenzia::Worksheet::MaxRows)
        throw rovenzia::Error(u"L'elenco contiene %1 treni gomme: un file Excel (.xls) ne può contenere al massimo %2. "
                              "Restringere la ricerca."_s.arg(rows)
                                  .arg(rovenzia::Worksheet::MaxRows - 1));
    const std::vector<db::DataSetModel::Column> &columns = AdvgridStock->dataModel()->columns();
    rovenzia::Workbook book;
    rovenzia::Worksheet &sheet = book.addSheet(u"Richiami"_s);
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const int column = static_cast<int>(c) - 1;
        sheet.setText(0, column, columns[c].title);
        const int field = qryStock->fieldIndex(columns[c].field);
        for (int row = 0; row < rows; ++row) {
            const QVariant value = qryStock->valueAt(row, field);
            if (value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
                sheet.setNumber(row + 1, column, value.toDouble());
                break;
            case QMetaType::QDate:
                sheet.setDate(row + 1, column, value.toDate());
                break;
            case QMetaType::QDateTime:
                sheet.setDateTime(row + 1, column, value.toDateTime());
                break;
            default:
                sheet.setText(row + 1, column, value.toString());
                break;
            }
        }
    }
    book.save(fileName); // a new file, an existing one replaced whole
}

void TfrmRichiami::btnCloseClick()
{
    accept();
}

bool TfrmRichiami::eventFilter(QObject *watched, QEvent *event)
{
    // AdvgridStockMouseMove: the hand over a tick cell.
    if (watched == AdvgridStock->viewport() && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QModelIndex cell = AdvgridStock->indexAt(move->position().toPoint());
        AdvgridStock->viewport()->setCursor(cell.isValid() && cell.column() == 0 ? Qt::PointingHandCursor
                                                                                 : Qt::ArrowCursor);
    }
    return QDialog::eventFilter(watched, event);
}
