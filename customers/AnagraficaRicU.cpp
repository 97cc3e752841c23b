#include "customers/AnagraficaRicU.h"

#include "core/AppContext.h"
#include "core/Pictures.h"
#include "core/cvUtils.h"
#include "customers/AnagraficaDettU.h"
#include "customers/VeicoliClienteU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/SearchKeys.h"
#include "platform/widgets/TabOrder.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

namespace {

const QString kOrderByCode = u"ORDER BY CODICE_CLIENTE"_s;

// A pattern condition: both sides in capitals through the database, so
// accented letters match too; the pattern is a parameter with the % added.
QString likeCondition(const QString &column, const QString &param)
{
    return u" and UPPER(%1) like UPPER(CAST(:%2 AS VARCHAR(512)))"_s.arg(column, param);
}

// The "Veicoli" cells: a grey frame three pixels wide around "...".
class VehiclesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        QPen pen(QColor(0xC0, 0xC0, 0xC0));
        pen.setWidth(3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

TfrmAnagraficaRic::TfrmAnagraficaRic(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    rovenzia::resetOnEscape(this, [this] { btnReset->click(); });
    setObjectName(u"frmAnagraficaRic"_s);
    setWindowTitle(u"Rovenzia - Ricerca anagrafica"_s);
    setMinimumSize(880, 600);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(windowState() | Qt::WindowMaximized);

    db::Database &database = m_context.database();
    qryClienti = new db::DataSet(database, this);
    qryClienti->setObjectName(u"qryClienti"_s);
    qryClienti->setReadOnly(true);
    qryClienti->addCalculatedField(u"VEICOLI"_s, db::FieldType::String,
                                   [](const db::DataSet &, int) { return QVariant(u"..."_s); });
    tbTipiGomme = new db::DataSet(database, this);
    tbTipiGomme->setObjectName(u"tbTipiGomme"_s);
    tbTipiGomme->setTableName(u"TIPI_GOMME"_s);
    tbTipiGomme->setReadOnly(true);

    // ---- filters
    gbParametri = new QGroupBox(u"Parametri di ricerca"_s, this);
    gbParametri->setObjectName(u"gbParametri"_s);
    auto makeEdit = [this](const QString &name, int maxLength) {
        auto *e = new QLineEdit(gbParametri);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        return e;
    };
    teCodiceCliente = makeEdit(u"teCodiceCliente"_s, 20);
    teCodiceCliente->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), teCodiceCliente));
    teCodiceCliente->setContextMenuPolicy(Qt::NoContextMenu);
    teCodiceCliente->installEventFilter(this);
    teRagioneSociale = makeEdit(u"teRagioneSociale"_s, 128);
    teIndirizzo = makeEdit(u"teIndirizzo"_s, 128);
    teLocalita = makeEdit(u"teLocalita"_s, 60);
    teTarga = makeEdit(u"teTarga"_s, 20);
    cbTipoGomme = new QComboBox(gbParametri);
    cbTipoGomme->setObjectName(u"cbTipoGomme"_s);
    cbTipoGomme->setEditable(false);
    cbTipoGomme->setMinimumContentsLength(12);

    btnCerca = new QPushButton(u"Ricerca"_s, gbParametri);
    btnCerca->setObjectName(u"btnCerca"_s);
    btnCerca->setDefault(true);
    btnCerca->setAutoDefault(true);
    btnReset = new QPushButton(u"Reset"_s, gbParametri);
    btnReset->setObjectName(u"btnReset"_s);
    btnReset->setAutoDefault(false);

    auto *filters = new QGridLayout(gbParametri);
    filters->addWidget(label(u"Codice cliente:"_s, gbParametri), 0, 0);
    filters->addWidget(teCodiceCliente, 0, 1);
    filters->addWidget(label(u"Rag. sociale:"_s, gbParametri), 0, 2);
    filters->addWidget(teRagioneSociale, 0, 3);
    filters->addWidget(label(u"Indirizzo:"_s, gbParametri), 0, 4);
    filters->addWidget(teIndirizzo, 0, 5);
    filters->addWidget(btnCerca, 0, 6);
    filters->addWidget(label(u"Comune:"_s, gbParametri), 1, 0);
    filters->addWidget(teLocalita, 1, 1);
    filters->addWidget(label(u"Targa:"_s, gbParametri), 1, 2);
    filters->addWidget(teTarga, 1, 3);
    filters->addWidget(label(u"Tipo gomme montate:"_s, gbParametri), 1, 4);
    filters->addWidget(cbTipoGomme, 1, 5);
    filters->addWidget(btnReset, 1, 6);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 2);
    filters->setColumnStretch(5, 2);

    auto *picture = new QLabel(this);
    picture->setObjectName(u"imgLogo"_s);
    picture->setPixmap(menuIcon(MenuPicture::Customers, 64).pixmap(64, 64));
    picture->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // ---- buttons under the filters
    auto makeButton = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnNuovoCli = makeButton(u"btnNuovoCli"_s, u"Nuovo cliente"_s);
    btnModifica = makeButton(u"btnModifica"_s, u"Modifica"_s);
    btnElimina = makeButton(u"btnElimina"_s, u"Elimina"_s);
    cxButton1 = makeButton(u"cxButton1"_s, u"Chiudi"_s);
    bbSeleziona = makeButton(u"bbSeleziona"_s, u"Seleziona cliente"_s);
    bbSeleziona->setVisible(false);

    // ---- the grid
    gridClienti = new db::DataSetGrid(qryClienti, this);
    gridClienti->setObjectName(u"gridClienti"_s);
    db::DataSetModel *model = gridClienti->dataModel();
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
    gridClienti->setColumnWidths({60, 200, 134, 191, 50, 139, 40, 95, 95, 56});
    gridClienti->setItemDelegateForColumn(ColVehicles, new VehiclesDelegate(gridClienti));
    QHeaderView *header = gridClienti->horizontalHeader();
    gridClienti->setSpareWidthColumn(ColCompanyName);
    // The list is ordered by the database, not by the grid.
    gridClienti->setHeaderClickHandler(
        [this](int section) { rovenzia::runGuarded([&] { gridClientiCanSort(section); }); });
    header->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
    gridClienti->setMouseTracking(true);
    gridClienti->viewport()->installEventFilter(this);
    connect(gridClienti, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        rovenzia::RovenziaApplication::guarded([&] {
            gridClientiClickCell(index);
            return true;
        });
    });
    connect(gridClienti, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        rovenzia::RovenziaApplication::guarded([&] {
            if (m_selectionMode)
                gridClientiSearchDblClick(index);
            else
                gridClientiDblClick(index);
            return true;
        });
    });

    // ---- layout
    auto *top = new QHBoxLayout;
    top->addWidget(gbParametri, 1);
    top->addWidget(picture, 0, Qt::AlignTop | Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNuovoCli);
    buttons->addWidget(btnModifica);
    buttons->addWidget(btnElimina);
    buttons->addStretch(1);
    buttons->addWidget(bbSeleziona);
    buttons->addWidget(cxButton1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    main->addWidget(gridClienti, 1);

    connectGuarded(btnCerca, this, &TfrmAnagraficaRic::btnCercaClick);
    connectGuarded(btnReset, this, &TfrmAnagraficaRic::btnResetClick);
    connectGuarded(btnNuovoCli, this, &TfrmAnagraficaRic::btnNuovoCliClick);
    connectGuarded(btnModifica, this, &TfrmAnagraficaRic::btnModificaClick);
    connectGuarded(btnElimina, this, &TfrmAnagraficaRic::btnEliminaClick);
    connectGuarded(cxButton1, this, &TfrmAnagraficaRic::cxButton1Click);
    connectGuarded(bbSeleziona, this, &TfrmAnagraficaRic::bbSelezionaClick);

    FormCreate();
}

TfrmAnagraficaRic::~TfrmAnagraficaRic() = default;

void TfrmAnagraficaRic::FormCreate()
{
    tbTipiGomme->open();
    fillTyreTypes();
    m_orderBy = kOrderByCode;
    EseguiRicerca();
}

void TfrmAnagraficaRic::fillTyreTypes()
{
    // The drop-down lists code and description; the box shows and keeps the code.
    auto *model = new QStandardItemModel(0, 2, cbTipoGomme);
    model->setHorizontalHeaderLabels({u"Codice"_s, u"Descrizione"_s});
    model->appendRow({new QStandardItem(), new QStandardItem()});
    tbTipiGomme->fetchAll();
    for (int r = 0; r < tbTipiGomme->recordCount(); ++r) {
        const QString code = tbTipiGomme->valueAt(r, u"COD_TIPO_GOMME"_s).toString();
        auto *codeItem = new QStandardItem(code);
        codeItem->setData(code, Qt::UserRole);
        model->appendRow({codeItem, new QStandardItem(tbTipiGomme->valueAt(r, u"DESCRIZIONE"_s).toString())});
    }
    auto *view = new QTableView(cbTipoGomme);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(260);
    cbTipoGomme->setModel(model);
    cbTipoGomme->setView(view);
    cbTipoGomme->setModelColumn(0);
    cbTipoGomme->setCurrentIndex(0);
}

void TfrmAnagraficaRic::EseguiRicerca()
{
    // A filter counts when its text is not empty; nothing is trimmed.
    QString conditions;
    QVariantMap params;
    if (!teCodiceCliente->text().isEmpty()) {
        conditions += u" and CODICE_CLIENTE = :CODICE_CLIENTE"_s;
        params.insert(u"CODICE_CLIENTE"_s, PadLeft(teCodiceCliente->text(), u'0', 5));
    }
    auto addLike = [&](QLineEdit *edit, const QString &column) {
        if (edit->text().isEmpty())
            return;
        conditions += likeCondition(column, column);
        params.insert(column, u'%' + edit->text() + u'%');
    };
    addLike(teRagioneSociale, u"RAGIONE_SOCIALE"_s);
    addLike(teIndirizzo, u"INDIRIZZO"_s);
    addLike(teLocalita, u"LOCALITA"_s);
    if (!teTarga->text().isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct CODICE_CLIENTE from VEICOLI where UPPER(TARGA) like "
                      u"UPPER(CAST(:TARGA AS VARCHAR(512))))"_s;
        params.insert(u"TARGA"_s, u'%' + teTarga->text() + u'%');
    }
    const QString tyreType = cbTipoGomme->currentData().toString();
    if (!tyreType.isEmpty()) {
        conditions += u" and CODICE_CLIENTE in(select distinct(codice_cliente) from veicoli inner join gomme on "
                      u"veicoli.TARGA = gomme.TARGA where gomme.COD_TIPO_GOMME = :COD_TIPO_GOMME)"_s;
        params.insert(u"COD_TIPO_GOMME"_s, tyreType);
    }

    qryClienti->close();
    qryClienti->setSql(u"select * from CLIENTI where (1=1) \n"_s + conditions + u'\n' + m_orderBy);
    qryClienti->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryClienti->setParam(it.key(), it.value());
    qryClienti->open();
}

void TfrmAnagraficaRic::btnCercaClick()
{
    EseguiRicerca();
}

void TfrmAnagraficaRic::btnResetClick()
{
    for (QLineEdit *e : {teCodiceCliente, teRagioneSociale, teIndirizzo, teLocalita, teTarga})
        e->clear();
    cbTipoGomme->setCurrentIndex(0);
}

void TfrmAnagraficaRic::btnNuovoCliClick()
{
    TfrmAnagraficaDett detail(m_context, this);
    detail.ApriCliente(QString());
    if (detail.exec() != QDialog::Accepted)
        return;
    EseguiRicerca();
    // The code the customer was posted with; a customer outside the current
    // filters leaves the list on its first row.
    qryClienti->locate(u"CODICE_CLIENTE"_s, detail.savedCode(), Qt::CaseInsensitive);
}

void TfrmAnagraficaRic::ModificaCliente()
{
    if (!qryClienti->isActive() || qryClienti->recNo() < 0)
        return;
    const QString code = qryClienti->fieldByName(u"CODICE_CLIENTE"_s).asString();
    if (code.isEmpty())
        return;
    TfrmAnagraficaDett detail(m_context, this);
    detail.ApriCliente(code);
    if (detail.exec() == QDialog::Accepted)
        EseguiRicerca();
}

void TfrmAnagraficaRic::btnModificaClick()
{
    ModificaCliente();
}

void TfrmAnagraficaRic::btnEliminaClick()
{
    if (!qryClienti->isActive() || qryClienti->recNo() < 0)
        return;
    const auto answer = rovenzia::Dialogs::question(
        u"Si vuole eliminare il cliente selezionato, tutti i veicoli e \nle gomme a lui collegate (inclusi eventuali movimenti)?"_s,
        u"Rovenzia"_s, QMessageBox::Warning, this);
    if (answer != QMessageBox::Yes)
        return;
    deleteCustomer(qryClienti->fieldByName(u"CODICE_CLIENTE"_s).asString());
    RefreshDataSet(*qryClienti);
}

void TfrmAnagraficaRic::deleteCustomer(const QString &code)
{
    static const QStringList statements{
        u"delete from CAMBIO_GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from GOMME where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from VEICOLI where TARGA in(select TARGA from VEICOLI where CODICE_CLIENTE = :codCli)"_s,
        u"delete from CLIENTI where CODICE_CLIENTE = :codCli"_s,
    };
    db::Database &database = m_context.database();
    // All four or none: a failure part-way takes back the deletes already run.
    db::UnitOfWork unit(database);
    for (const QString &sql : statements)
        database.execute(sql, {{u"codCli"_s, code}});
    unit.commit();
}

void TfrmAnagraficaRic::cxButton1Click()
{
    m_chosen = false;
    reject();
}

void TfrmAnagraficaRic::setChoosingMode()
{
    m_selectionMode = true;
    bbSeleziona->setVisible(true);
}

void TfrmAnagraficaRic::bbSelezionaClick()
{
    m_chosen = true;
    accept();
}

void TfrmAnagraficaRic::gridClientiDblClick(const QModelIndex &index)
{
    if (index.isValid() && index.column() == ColVehicles)
        return; // the click has opened the vehicles
    ModificaCliente();
}

void TfrmAnagraficaRic::gridClientiSearchDblClick(const QModelIndex &index)
{
    if (index.isValid() && index.column() == ColVehicles)
        return;
    m_chosen = true;
    accept();
}

void TfrmAnagraficaRic::gridClientiCanSort(int column)
{
    const QString field = gridClienti->dataModel()->fieldAt(column);
    // "Veicoli" shows no database field: nothing to order by.
    if (field.isEmpty() || column == ColVehicles) {
        gridClienti->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                          m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortAscending = true;
    } else {
        m_sortAscending = !m_sortAscending;
    }
    m_orderBy = u"ORDER BY "_s + field + (m_sortAscending ? QString() : u" DESC"_s);
    gridClienti->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                      m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    EseguiRicerca();
}

void TfrmAnagraficaRic::gridClientiClickCell(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != ColVehicles)
        return;
    const QString code = qryClienti->valueAt(index.row(), u"CODICE_CLIENTE"_s).toString();
    if (!code.isEmpty())
        openVehicles(code);
}

void TfrmAnagraficaRic::openVehicles(const QString &code)
{
    TfrmVeicoliCliente vehicles(m_context, this);
    vehicles.CaricaVeicoli(code);
    vehicles.exec();
}

bool TfrmAnagraficaRic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == teCodiceCliente && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        const bool dialogKey = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab
                               || k == Qt::Key_Backtab || k == Qt::Key_Backspace;
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
        // Only digits; control characters (the clipboard shortcuts among them) are refused too.
        const bool controlChar = (key->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z;
        const bool refused = !dialogKey
                             && (controlChar || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)
                                 || (!text.isEmpty() && !digit));
        if (refused) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    if (watched == gridClienti->viewport() && event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = gridClienti->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == ColVehicles)
            gridClienti->viewport()->setCursor(Qt::PointingHandCursor);
        else
            gridClienti->viewport()->unsetCursor();
    }
    return QDialog::eventFilter(watched, event);
}

bool SelezionaCliente(rovenzia::AppContext &context, QString &code, QString &companyName)
{
    code.clear();
    companyName.clear();
    TfrmAnagraficaRic window(context, nullptr);
    window.setChoosingMode();
    window.exec();
    if (!window.customerChosen())
        return false;
    db::DataSet *ds = window.qryClienti;
    if (ds->isActive() && ds->recNo() >= 0) {
        code = ds->fieldByName(u"CODICE_CLIENTE"_s).asString();
        companyName = ds->fieldByName(u"RAGIONE_SOCIALE"_s).asString();
    }
    return true;
}
