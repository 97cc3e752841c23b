#include "customers/CambioGommeU.h"

#include "core/AppContext.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"
#include "customers/TyrePictures.h"
#include "customers/TyreSetQueries.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/StoredProc.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FieldBinder.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"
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
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using rovenzia::Dialogs;
using rovenzia::runGuarded;

namespace {

const QString kWinterType = u"INV"_s;
const QString kSummerType = u"EST"_s;

// The other season's type: winter follows anything but winter.
QString otherSeasonType(const QString &tyreType)
{
    return tyreType == kWinterType ? kSummerType : kWinterType;
}

// The day of a movement: the moment the procedure stored it is of no use to
// the workshop, and every other date on screen shows the day alone.
QString dateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return QString();
    return locale_it::formatDate(dt.date());
}

QLineEdit *readOnlyBox(QWidget *parent, const QString &name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLineEdit *depthBox(QWidget *parent, const QString &name)
{
    QLineEdit *e = readOnlyBox(parent, name, 56);
    QFont f = e->font();
    f.setPointSize(15);
    f.setBold(true);
    e->setFont(f);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QLabel *noteMarker(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(u"*"_s, parent);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(14);
    l->setFont(f);
    // Shown and hidden with the note: it keeps its place so the wheels stay put.
    QSizePolicy policy = l->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    l->setSizePolicy(policy);
    l->setVisible(false);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QString &hint = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

const char16_t *const kNoteFields[4] = {u"NOTE_SX_ANT", u"NOTE_DX_ANT", u"NOTE_SX_POST", u"NOTE_DX_POST"};
const char16_t *const kDepthFields[4] = {u"BATTI_SX_ANT", u"BATTI_DX_ANT", u"BATTI_SX_POST", u"BATTI_DX_POST"};

} // namespace

TfrmCambioGomme::TfrmCambioGomme(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmCambioGomme"_s);
    setWindowTitle(u"Rovenzia - Cambio gomme"_s);

    db::Database &database = m_context.database();
    auto dataset = [this, &database](const QString &name, const QString &sql) {
        auto *ds = new db::DataSet(database, this);
        ds->setObjectName(name);
        ds->setSql(sql);
        return ds;
    };
    qryVeicoli = dataset(u"qryVeicoli"_s, u"select V.TARGA, C.RAGIONE_SOCIALE\n"
                                          "  from VEICOLI V\n"
                                          " inner join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s);
    qryVeicoliCliente = dataset(u"qryVeicoliCliente"_s,
                                u"select CODICE_CLIENTE, TARGA, MARCA, MODELLO, COD_TIPO_GOMME\n"
                                "  from VEICOLI \n"
                                " where CODICE_CLIENTE = :codCliente"_s);
    dtDatiCliente = dataset(u"dtDatiCliente"_s, u"select * from CLIENTI where CODICE_CLIENTE = :codCliente"_s);
    dtGommeMontate = dataset(u"dtGommeMontate"_s, u"select * from GOMME where TARGA = :targa and FLG_MONTATE = 'S'"_s);
    dtGommeStock = dataset(u"dtGommeStock"_s, u"select * from GOMME where TARGA = :targa and FLG_STOCK = 'S'"_s);
    // A posted note writes only its own column: a change-over or disposal done
    // meanwhile elsewhere keeps its flags.
    dtGommeMontate->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    dtGommeStock->setUpdateTable(u"GOMME"_s, {u"ID_TRENO_GOMMA"_s});
    for (db::DataSet *ds : {qryVeicoli, qryVeicoliCliente, dtDatiCliente, dtGommeStock})
        ds->setReadOnly(true);
    qryGommeCompatibili = dataset(
        u"qryGommeCompatibili"_s,
        u"select ID_TRENO_GOMMA, COD_TIPO_GOMME, COD_MARCA, \n"
        "          COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_CATEGORIA, \n"
        "          UBICAZIONE, UBICAZIONE_2, DATA_USATO, \n"
        "          case when DATA_USATO is null then 'N' else 'U' end as NUOVO_USATO\n"
        "  from GOMME\n"
        " where COALESCE(TARGA, '') = ''\n"
        "   and FLG_STOCK = 'S'\n"
        "   and DATA_SMALTIMENTO is null\n"
        "   and (\n"
        "        ( COD_TIPO_GOMME = :codTipo and COD_LARGHEZZA = :codLarghezza and COD_ALTEZZA = :codAltezza and COD_RAGGIO = :codRaggio)\n"
        "        or\n"
        "        ( COD_TIPO_GOMME = :codTipo2 and  COD_LARGHEZZA = :codLarghezza2 and COD_ALTEZZA = :codAltezza2 and COD_RAGGIO = :codRaggio2)\n"
        "   )\n"
        " order by COD_TIPO_GOMME"_s);
    qryGommeCompatibili->setReadOnly(true);
    qryCalc = dataset(u"qryCalc"_s, QString());
    qryCalc->setReadOnly(true);
    spCambiaGomme = new db::StoredProc(database, u"CAMBIA_GOMME"_s);
    spAssociaGomme = new db::StoredProc(database, u"ASSOCIA_GOMME_DA_STOCK"_s);
    connect(qryGommeCompatibili, &db::DataSet::currentRowChanged, this, &TfrmCambioGomme::updateAttachEnabled);
    spSpostaUsato = new db::StoredProc(database, u"SPOSTA_GOMME_IN_USATO"_s);
    spSmaltisciGomme = new db::StoredProc(database, u"SMALTISCI_GOMME"_s);

    buildUi();
    FormCreate();
}

TfrmCambioGomme::~TfrmCambioGomme()
{
    // The datasets go while the controls they refresh still exist.
    delete m_mountedBinder;
    delete m_stockBinder;
    delete m_customerBinder;
    for (db::DataSet *ds :
         {dtGommeMontate, dtGommeStock, dtDatiCliente, qryVeicoliCliente, qryGommeCompatibili, qryVeicoli, qryCalc})
        delete ds;
    delete spCambiaGomme;
    delete spAssociaGomme;
    delete spSpostaUsato;
    delete spSmaltisciGomme;
}

void TfrmCambioGomme::buildUi()
{
    // ---- DATI VEICOLO: plate and mounted set
    auto *gbVeicolo = new QGroupBox(u" DATI VEICOLO "_s, this);
    gbVeicolo->setObjectName(u"gbVeicolo"_s);
    cbTarga = new QComboBox(gbVeicolo);
    cbTarga->setObjectName(u"cbTarga"_s);
    cbTarga->setEditable(true);
    cbTarga->setInsertPolicy(QComboBox::NoInsert);
    cbTarga->setCompleter(nullptr); // completion is ours: first plate that begins with the text
    cbTarga->setMinimumWidth(140);
    m_plates = new QStandardItemModel(0, 2, this);
    m_plates->setHorizontalHeaderLabels({u"Targa"_s, u"Cliente"_s});
    cbTarga->setModel(m_plates);
    auto *plateList = new QTableView(cbTarga);
    plateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    plateList->verticalHeader()->hide();
    plateList->horizontalHeader()->setStretchLastSection(true);
    plateList->setMinimumSize(310, 300);
    cbTarga->setView(plateList);
    plateList->setColumnWidth(0, 80);
    plateList->setColumnWidth(1, 200);
    cbTarga->setModelColumn(0);
    btnRefresh = button(gbVeicolo, u"btnRefresh"_s, QString(), u"refresh"_s);
    btnRefresh->setIcon(rovenzia::icon(rovenzia::Icon::Refresh));
    btnRefresh->setFixedWidth(32);

    edTipoMontate = readOnlyBox(gbVeicolo, u"edTipoMontate"_s, 70);
    edMarcaMontate = readOnlyBox(gbVeicolo, u"edMarcaMontate"_s, 150);
    edLarghezzaMontate = readOnlyBox(gbVeicolo, u"edLarghezzaMontate"_s, 50);
    edAltezzaMontate = readOnlyBox(gbVeicolo, u"edAltezzaMontate"_s, 50);
    edRaggioMontate = readOnlyBox(gbVeicolo, u"edRaggioMontate"_s, 50);
    edCategoriaMontate = readOnlyBox(gbVeicolo, u"edCategoriaMontate"_s, 150);
    edDataMontMontate = readOnlyBox(gbVeicolo, u"edDataMontMontate"_s, 150);
    edDataSmontMontate = readOnlyBox(gbVeicolo, u"edDataSmontMontate"_s, 150);
    battAntSXMontate = depthBox(gbVeicolo, u"battAntSXMontate"_s);
    battAntDXMontate = depthBox(gbVeicolo, u"battAntDXMontate"_s);
    battPostSXMontate = depthBox(gbVeicolo, u"battPostSXMontate"_s);
    battPostDXMontate = depthBox(gbVeicolo, u"battPostDXMontate"_s);
    btnNoteAntSX = button(gbVeicolo, u"btnNoteAntSX"_s, u"Note"_s, u"Note gomma ant. sx."_s);
    btnNoteAntDX = button(gbVeicolo, u"btnNoteAntDX"_s, u"Note"_s, u"Note gomma ant. dx."_s);
    btnNotePostSX = button(gbVeicolo, u"btnNotePostSX"_s, u"Note"_s, u"Note gomma post. sx."_s);
    btnNotePostDX = button(gbVeicolo, u"btnNotePostDX"_s, u"Note"_s, u"Note gomma post. dx."_s);
    // Narrow, yet the caption whole: the style's smallest push button would
    // push the wheels apart.
    for (QPushButton *b : {btnNoteAntSX, btnNoteAntDX, btnNotePostSX, btnNotePostDX})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 28);
    lblNoteAntSX = noteMarker(gbVeicolo, u"lblNoteAntSX"_s);
    lblNoteAntDX = noteMarker(gbVeicolo, u"lblNoteAntDX"_s);
    lblNotePostSX = noteMarker(gbVeicolo, u"lblNotePostSX"_s);
    lblNotePostDX = noteMarker(gbVeicolo, u"lblNotePostDX"_s);
    btnInsertMontate = button(gbVeicolo, u"btnInsertMontate"_s, u"Nuovo"_s, u"Inserisci nuovo treno"_s);
    btnModificaMontate = button(gbVeicolo, u"btnModificaMontate"_s, u"Modifica"_s, u"Modifica treno"_s);
    btnStampaMontate = button(gbVeicolo, u"btnStampaMontate"_s, u"Etichette"_s, u"Stampa etichette treno"_s);

    auto sizeRow = [](QLineEdit *w, QLineEdit *a, QLineEdit *r, QWidget *parent) {
        auto *row = new QHBoxLayout;
        row->addWidget(w);
        row->addWidget(new QLabel(u"/"_s, parent));
        row->addWidget(a);
        row->addWidget(new QLabel(u"R"_s, parent));
        row->addWidget(r);
        row->addStretch();
        return row;
    };
    auto datesRow = [](QLineEdit *a, QLineEdit *b) {
        auto *row = new QVBoxLayout;
        row->setSpacing(2);
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    // Four wheels around a car seen from above.
    auto wheels = [](QWidget *parent, QLineEdit *const depths[4], QLabel *const markers[4],
                     QPushButton *const notes[4]) {
        auto *grid = new QGridLayout;
        auto bold = [parent](const QString &t) {
            auto *l = new QLabel(t, parent);
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
            l->setAlignment(Qt::AlignCenter);
            return l;
        };
        auto *car = new QLabel(parent);
        car->setPixmap(tyre_pictures::carTop(QSize(56, 110)));
        car->setAlignment(Qt::AlignCenter);
        grid->addWidget(bold(u"ANT."_s), 0, 1);
        for (int i = 0; i < 4; ++i) {
            // The depth with its marker; the note button, when there is one, above it.
            auto *cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto *row = new QHBoxLayout;
            const bool left = i % 2 == 0;
            if (left) {
                row->addWidget(markers[i]);
                row->addWidget(depths[i]);
            } else {
                row->addWidget(depths[i]);
                row->addWidget(markers[i]);
            }
            if (notes)
                cell->addWidget(notes[i], 0, left ? Qt::AlignRight : Qt::AlignLeft);
            cell->addLayout(row);
            grid->addLayout(cell, i < 2 ? 1 : 3, left ? 0 : 2);
        }
        grid->addWidget(car, 1, 1, 3, 1);
        grid->addWidget(bold(u"SX"_s), 2, 0);
        grid->addWidget(bold(u"DX"_s), 2, 2);
        grid->addWidget(bold(u"POST."_s), 4, 1);
        return grid;
    };

    QLineEdit *const mountedDepths[4] = {battAntSXMontate, battAntDXMontate, battPostSXMontate, battPostDXMontate};
    QLabel *const mountedMarkers[4] = {lblNoteAntSX, lblNoteAntDX, lblNotePostSX, lblNotePostDX};
    QPushButton *const mountedNotes[4] = {btnNoteAntSX, btnNoteAntDX, btnNotePostSX, btnNotePostDX};
    {
        auto *form = new QGridLayout;
        int row = 0;
        form->addWidget(new QLabel(u"Targa:"_s, gbVeicolo), row, 0);
        auto *plateRow = new QHBoxLayout;
        plateRow->addWidget(cbTarga);
        plateRow->addWidget(btnRefresh);
        plateRow->addStretch();
        form->addLayout(plateRow, row++, 1);
        form->addWidget(new QLabel(u"Gomme montate:"_s, gbVeicolo), row, 0);
        form->addWidget(edTipoMontate, row++, 1, Qt::AlignLeft);
        form->addWidget(new QLabel(u"Marca"_s, gbVeicolo), row, 0);
        form->addWidget(edMarcaMontate, row++, 1);
        form->addWidget(new QLabel(u"Misura"_s, gbVeicolo), row, 0);
        form->addLayout(sizeRow(edLarghezzaMontate, edAltezzaMontate, edRaggioMontate, gbVeicolo), row++, 1);
        form->addWidget(new QLabel(u"Categoria"_s, gbVeicolo), row, 0);
        form->addWidget(edCategoriaMontate, row++, 1);
        form->addWidget(new QLabel(u"Data mont./smont."_s, gbVeicolo), row, 0);
        form->addLayout(datesRow(edDataMontMontate, edDataSmontMontate), row++, 1);
        form->setRowStretch(row, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnInsertMontate);
        buttons->addWidget(btnModificaMontate);
        buttons->addWidget(btnStampaMontate);
        buttons->addStretch();
        auto *left = new QVBoxLayout;
        left->addLayout(form);
        left->addLayout(buttons);
        auto *layout = new QHBoxLayout(gbVeicolo);
        layout->addLayout(left);
        layout->addLayout(wheels(gbVeicolo, mountedDepths, mountedMarkers, mountedNotes));
    }

    // ---- DATI CLIENTE
    auto *gbCliente = new QGroupBox(u"DATI CLIENTE"_s, this);
    gbCliente->setObjectName(u"gbCliente"_s);
    edRagioneSociale = readOnlyBox(gbCliente, u"edRagioneSociale"_s);
    edIndirizzo = readOnlyBox(gbCliente, u"edIndirizzo"_s);
    edCap = readOnlyBox(gbCliente, u"edCap"_s, 52);
    edLocalita = readOnlyBox(gbCliente, u"edLocalita"_s);
    edProvincia = readOnlyBox(gbCliente, u"edProvincia"_s, 34);
    edTelefono = readOnlyBox(gbCliente, u"edTelefono"_s);
    edCellulare = readOnlyBox(gbCliente, u"edCellulare"_s);
    edEmail = readOnlyBox(gbCliente, u"edEmail"_s);
    {
        auto *form = new QGridLayout(gbCliente);
        int row = 0;
        form->addWidget(new QLabel(u"Rag. sociale:"_s, gbCliente), row, 0);
        form->addWidget(edRagioneSociale, row++, 1);
        form->addWidget(new QLabel(u"Indirizzo:"_s, gbCliente), row, 0);
        form->addWidget(edIndirizzo, row++, 1);
        auto *town = new QHBoxLayout;
        town->addWidget(edCap);
        town->addWidget(edLocalita, 1);
        town->addWidget(edProvincia);
        form->addLayout(town, row++, 1);
        form->addWidget(new QLabel(u"Telefono:"_s, gbCliente), row, 0);
        form->addWidget(edTelefono, row++, 1);
        form->addWidget(new QLabel(u"Celluare:"_s, gbCliente), row, 0);
        form->addWidget(edCellulare, row++, 1);
        form->addWidget(new QLabel(u"Email:"_s, gbCliente), row, 0);
        form->addWidget(edEmail, row++, 1);
        form->setRowStretch(row, 1);
    }

    btnCambioGomme = button(this, u"btnCambioGomme"_s, u"MONTA GOMME"_s);
    {
        QFont f = btnCambioGomme->font();
        f.setBold(true);
        f.setPointSize(14);
        btnCambioGomme->setFont(f);
        btnCambioGomme->setMinimumHeight(48);
    }

    // ---- A STOCK
    auto *gbStock = new QGroupBox(u" A STOCK "_s, this);
    gbStock->setObjectName(u"gbStock"_s);
    edDataMontStock = readOnlyBox(gbStock, u"edDataMontStock"_s, 150);
    edDataSmontStock = readOnlyBox(gbStock, u"edDataSmontStock"_s, 150);
    edUbicazioneStock = readOnlyBox(gbStock, u"edUbicazioneStock"_s);
    edUbicazione2Stock = readOnlyBox(gbStock, u"edUbicazione2Stock"_s);
    edTipoStock = readOnlyBox(gbStock, u"edTipoStock"_s, 70);
    edMarcaStock = readOnlyBox(gbStock, u"edMarcaStock"_s, 150);
    edLarghezzaStock = readOnlyBox(gbStock, u"edLarghezzaStock"_s, 50);
    edAltezzaStock = readOnlyBox(gbStock, u"edAltezzaStock"_s, 50);
    edRaggioStock = readOnlyBox(gbStock, u"edRaggioStock"_s, 50);
    edCategoriaStock = readOnlyBox(gbStock, u"edCategoriaStock"_s, 150);
    battAntSXStock = depthBox(gbStock, u"battAntSXStock"_s);
    battAntDXStock = depthBox(gbStock, u"battAntDXStock"_s);
    battPostSXStock = depthBox(gbStock, u"battPostSXStock"_s);
    battPostDXStock = depthBox(gbStock, u"battPostDXStock"_s);
    lblNoteStockAntSX = noteMarker(gbStock, u"lblNoteStockAntSX"_s);
    lblNoteStockAntDX = noteMarker(gbStock, u"lblNoteStockAntDX"_s);
    lblNoteStockPostSX = noteMarker(gbStock, u"lblNoteStockPostSX"_s);
    lblNoteStockPostDX = noteMarker(gbStock, u"lblNoteStockPostDX"_s);
    btnInsertStock = button(gbStock, u"btnInsertStock"_s, u"Nuovo"_s, u"Inserisci nuovo treno"_s);
    btnModificaStock = button(gbStock, u"btnModificaStock"_s, u"Modifica"_s, u"Modifica treno"_s);
    btnStampaStock = button(gbStock, u"btnStampaStock"_s, u"Etichette"_s, u"Stampa etichette treno"_s);
    btnSpostaUsato = button(gbStock, u"btnSpostaUsato"_s, u"Sposta in USATO"_s);
    btnSmaltimento = button(gbStock, u"btnSmaltimento"_s, u"  SMALTIMENTO"_s);
    QLineEdit *const stockDepths[4] = {battAntSXStock, battAntDXStock, battPostSXStock, battPostDXStock};
    QLabel *const stockMarkers[4] = {lblNoteStockAntSX, lblNoteStockAntDX, lblNoteStockPostSX, lblNoteStockPostDX};
    {
        auto *form = new QGridLayout;
        int row = 0;
        form->addWidget(new QLabel(u"Data mont./smont."_s, gbStock), row, 0);
        form->addLayout(datesRow(edDataMontStock, edDataSmontStock), row++, 1);
        form->addWidget(new QLabel(u"Ubicazione"_s, gbStock), row, 0);
        auto *places = new QHBoxLayout;
        places->addWidget(edUbicazioneStock);
        places->addWidget(edUbicazione2Stock);
        form->addLayout(places, row++, 1);
        form->addWidget(new QLabel(u"Gomme a stock"_s, gbStock), row, 0);
        form->addWidget(edTipoStock, row++, 1, Qt::AlignLeft);
        form->addWidget(new QLabel(u"Marca"_s, gbStock), row, 0);
        form->addWidget(edMarcaStock, row++, 1);
        form->addWidget(new QLabel(u"Misura"_s, gbStock), row, 0);
        form->addLayout(sizeRow(edLarghezzaStock, edAltezzaStock, edRaggioStock, gbStock), row++, 1);
        form->addWidget(new QLabel(u"Categoria"_s, gbStock), row, 0);
        form->addWidget(edCategoriaStock, row++, 1);
        form->setRowStretch(row, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnInsertStock);
        buttons->addWidget(btnModificaStock);
        buttons->addWidget(btnStampaStock);
        buttons->addStretch();
        auto *buttons2 = new QHBoxLayout;
        buttons2->addWidget(btnSpostaUsato);
        buttons2->addWidget(btnSmaltimento);
        buttons2->addStretch();
        auto *left = new QVBoxLayout;
        left->addLayout(form);
        left->addLayout(buttons);
        left->addLayout(buttons2);
        auto *layout = new QHBoxLayout(gbStock);
        layout->addLayout(left);
        layout->addLayout(wheels(gbStock, stockDepths, stockMarkers, nullptr));
    }

    // ---- the customer's vehicles and the compatible free sets
    pcCambioGomme = new QTabWidget(this);
    pcCambioGomme->setObjectName(u"pcCambioGomme"_s);
    tsVeicoli = new QWidget(pcCambioGomme);
    tsVeicoli->setObjectName(u"tsVeicoli"_s);
    gridVeicoliCliente = new db::DataSetGrid(qryVeicoliCliente, tsVeicoli);
    gridVeicoliCliente->setObjectName(u"gridVeicoliCliente"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"TARGA"_s, u"Targa"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MARCA"_s, u"Marca"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"MODELLO"_s, u"Modello"_s);
    gridVeicoliCliente->dataModel()->addColumn(u"COD_TIPO_GOMME"_s, u"Gomme montate"_s);
    gridVeicoliCliente->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridVeicoliCliente->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridVeicoliCliente->setColumnWidths({80, 70, 80, 90});
    (new QVBoxLayout(tsVeicoli))->addWidget(gridVeicoliCliente);
    pcCambioGomme->addTab(tsVeicoli, u"VEICOLI CLIENTE"_s);

    tsGommeCompatibili = new QWidget(pcCambioGomme);
    tsGommeCompatibili->setObjectName(u"tsGommeCompatibili"_s);
    DBAdvGrid1 = new db::DataSetGrid(qryGommeCompatibili, tsGommeCompatibili);
    DBAdvGrid1->setObjectName(u"DBAdvGrid1"_s);
    DBAdvGrid1->dataModel()->addColumn(u"COD_MARCA"_s, u"Marca"_s);
    DBAdvGrid1->dataModel()->addColumn(u"COD_TIPO_GOMME"_s, u"Tipo"_s);
    DBAdvGrid1->dataModel()->addColumn(u"UBICAZIONE_2"_s, u"Ub. 2"_s);
    DBAdvGrid1->dataModel()->addColumn(u"NUOVO_USATO"_s, u"Nuovo / Usato"_s);
    DBAdvGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid1->setColumnWidths({80, 60, 80, 100});
    btnAssociaGomme = button(tsGommeCompatibili, u"btnAssociaGomme"_s, u"ASSOCIA"_s);
    {
        auto *layout = new QVBoxLayout(tsGommeCompatibili);
        layout->addWidget(DBAdvGrid1);
        layout->addWidget(btnAssociaGomme);
    }
    pcCambioGomme->addTab(tsGommeCompatibili, u"GOMME A STOCK COMPATIBILI"_s);

    auto *right = new QVBoxLayout;
    right->addWidget(gbCliente);
    right->addWidget(btnCambioGomme);
    right->addWidget(pcCambioGomme, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(gbVeicolo);
    left->addWidget(gbStock);
    // The two set panels share one width, the narrowest that shows them
    // whole; the customer side takes the rest, its tabs all in view.
    for (QGroupBox *g : {gbVeicolo, gbStock}) {
        auto *rows = g->layout();
        rows->setContentsMargins(8, 4, 8, 6);
        rows->setSpacing(4);
        for (QLayout *inner : g->findChildren<QLayout *>())
            inner->setSpacing(3);
    }
    const int panels = std::max(gbVeicolo->minimumSizeHint().width(), gbStock->minimumSizeHint().width());
    gbVeicolo->setFixedWidth(panels);
    gbStock->setFixedWidth(panels);
    pcCambioGomme->tabBar()->setExpanding(false);
    pcCambioGomme->setMinimumWidth(pcCambioGomme->tabBar()->sizeHint().width() + 8);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    setFixedSize(964, 568);

    // ---- bindings
    m_mountedBinder = new db::FieldBinder(dtGommeMontate, this);
    m_mountedBinder->bind(edTipoMontate, u"COD_TIPO_GOMME"_s);
    m_mountedBinder->bind(edMarcaMontate, u"COD_MARCA"_s);
    m_mountedBinder->bind(edLarghezzaMontate, u"COD_LARGHEZZA"_s);
    m_mountedBinder->bind(edAltezzaMontate, u"COD_ALTEZZA"_s);
    m_mountedBinder->bind(edRaggioMontate, u"COD_RAGGIO"_s);
    m_mountedBinder->bind(edCategoriaMontate, u"COD_CATEGORIA"_s);
    m_stockBinder = new db::FieldBinder(dtGommeStock, this);
    m_stockBinder->bind(edUbicazioneStock, u"UBICAZIONE"_s);
    m_stockBinder->bind(edUbicazione2Stock, u"UBICAZIONE_2"_s);
    m_stockBinder->bind(edTipoStock, u"COD_TIPO_GOMME"_s);
    m_stockBinder->bind(edMarcaStock, u"COD_MARCA"_s);
    m_stockBinder->bind(edLarghezzaStock, u"COD_LARGHEZZA"_s);
    m_stockBinder->bind(edAltezzaStock, u"COD_ALTEZZA"_s);
    m_stockBinder->bind(edRaggioStock, u"COD_RAGGIO"_s);
    m_stockBinder->bind(edCategoriaStock, u"COD_CATEGORIA"_s);
    for (int i = 0; i < 4; ++i) {
        m_mountedBinder->bind(mountedDepths[i], QString::fromUtf16(kDepthFields[i]));
        m_stockBinder->bind(stockDepths[i], QString::fromUtf16(kDepthFields[i]));
    }
    m_customerBinder = new db::FieldBinder(dtDatiCliente, this);
    m_customerBinder->bind(edRagioneSociale, u"RAGIONE_SOCIALE"_s);
    m_customerBinder->bind(edIndirizzo, u"INDIRIZZO"_s);
    m_customerBinder->bind(edCap, u"CAP"_s);
    m_customerBinder->bind(edLocalita, u"LOCALITA"_s);
    m_customerBinder->bind(edProvincia, u"PROVINCIA"_s);
    m_customerBinder->bind(edTelefono, u"TELEFONO"_s);
    m_customerBinder->bind(edCellulare, u"CELLULARE"_s);
    m_customerBinder->bind(edEmail, u"EMAIL"_s);

    // ---- handlers
    auto on = [this](QPushButton *b, void (TfrmCambioGomme::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    on(btnRefresh, &TfrmCambioGomme::btnRefreshClick);
    on(btnCambioGomme, &TfrmCambioGomme::btnCambioGommeClick);
    on(btnInsertMontate, &TfrmCambioGomme::btnInsertMontateClick);
    on(btnInsertStock, &TfrmCambioGomme::btnInsertStockClick);
    on(btnModificaMontate, &TfrmCambioGomme::btnModificaMontateClick);
    on(btnModificaStock, &TfrmCambioGomme::btnModificaStockClick);
    on(btnStampaMontate, &TfrmCambioGomme::btnStampaMontateClick);
    on(btnStampaStock, &TfrmCambioGomme::btnStampaStockClick);
    on(btnSpostaUsato, &TfrmCambioGomme::btnSpostaUsatoClick);
    on(btnSmaltimento, &TfrmCambioGomme::btnSmaltimentoClick);
    on(btnAssociaGomme, &TfrmCambioGomme::btnAssociaGommeClick);
    for (int i = 0; i < 4; ++i) {
        const QString field = QString::fromUtf16(kNoteFields[i]);
        connect(mountedNotes[i], &QPushButton::clicked, this,
                [this, field] { runGuarded([&] { openNoteEditor(field); }); });
    }
    for (db::DataSetGrid *grid : {gridVeicoliCliente, DBAdvGrid1})
        connect(grid, &db::DataSetGrid::recordActivated, this,
                [this] { runGuarded([this] { gridVeicoliClienteDblClick(); }); });
    connect(cbTarga->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { runGuarded([&] { plateTyped(text); }); });
    connect(cbTarga, &QComboBox::activated, this, [this](int) { runGuarded([this] { cbTargaChange(); }); });
}

void TfrmCambioGomme::FormCreate()
{
    m_plate.clear();
    m_customerCode.clear();
    pcCambioGomme->setCurrentWidget(tsVeicoli);
    qryVeicoli->open();
    fillPlates();
    PulisciDati();
    // Until a plate is loaded only these work.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(false);
    for (QPushButton *b :
         {btnRefresh, btnNoteAntSX, btnNoteAntDX, btnNotePostSX, btnNotePostDX, btnSpostaUsato, btnSmaltimento})
        b->setEnabled(true);
}

// ---- the plate box ---------------------------------------------------------------------

void TfrmCambioGomme::fillPlates()
{
    qryVeicoli->fetchAll();
    const QSignalBlocker block(cbTarga);
    m_plates->removeRows(0, m_plates->rowCount());
    for (int r = 0; r < qryVeicoli->recordCount(); ++r)
        m_plates->appendRow({new QStandardItem(qryVeicoli->valueAt(r, u"TARGA"_s).toString()),
                             new QStandardItem(qryVeicoli->valueAt(r, u"RAGIONE_SOCIALE"_s).toString())});
    cbTarga->setCurrentIndex(-1);
    cbTarga->setEditText(QString());
}

QString TfrmCambioGomme::completePlate(const QString &text) const
{
    // A listed plate equal to the text, else the first that begins with it
    // (case aside); otherwise the text as it is.
    if (text.isEmpty())
        return text;
    for (int r = 0; r < m_plates->rowCount(); ++r)
        if (m_plates->item(r, 0)->text().compare(text, Qt::CaseInsensitive) == 0)
            return m_plates->item(r, 0)->text();
    for (int r = 0; r < m_plates->rowCount(); ++r)
        if (m_plates->item(r, 0)->text().startsWith(text, Qt::CaseInsensitive))
            return m_plates->item(r, 0)->text();
    return text;
}

void TfrmCambioGomme::plateTyped(const QString &text)
{
    // Complete while the text grows; deleting leaves what the user left.
    const bool growing = text.size() > m_lastTyped.size();
    m_lastTyped = text;
    if (growing) {
        const QString full = completePlate(text);
        if (full != text) {
            QLineEdit *edit = cbTarga->lineEdit();
            const QSignalBlocker block(cbTarga);
            edit->setText(full);
            edit->setSelection(static_cast<int>(text.size()), static_cast<int>(full.size() - text.size()));
        }
    }
    cbTargaChange();
}

void TfrmCambioGomme::setPlateText(const QString &text)
{
    const QString full = completePlate(text);
    {
        const QSignalBlocker block(cbTarga);
        const int row = cbTarga->findText(full, Qt::MatchExactly);
        cbTarga->setCurrentIndex(row);
        cbTarga->setEditText(full);
    }
    m_lastTyped = full;
    cbTargaChange();
}

void TfrmCambioGomme::ImpostaTarga(const QString &plate)
{
    m_plate = plate;
    setPlateText(plate);
}

void TfrmCambioGomme::cbTargaChange()
{
    CaricaVeicolo(cbTarga->currentText());
}

void TfrmCambioGomme::btnRefreshClick()
{
    CaricaVeicolo(cbTarga->currentText());
}

void TfrmCambioGomme::gridVeicoliClienteDblClick()
{
    if (!qryVeicoliCliente->isActive() || qryVeicoliCliente->recNo() < 0)
        return;
    const QString plate = qryVeicoliCliente->fieldByName(u"TARGA"_s).asString();
    if (!plate.isEmpty())
        setPlateText(plate);
}

// ---- loading ------------------------------------------------------------------------------

void TfrmCambioGomme::CaricaVeicolo(const QString &plate)
{
    if (plate.isEmpty())
        return;
    // A confirmed note is saved before anything is reloaded; a refused save
    // stops here with the note and the plate as they were.
    postPendingEdits();
    m_plate = plate;
    PulisciDati();
    m_customerCode.clear();
    qryCalc->close();
    qryCalc->clearParams();
    qryCalc->setSql(u"select CODICE_CLIENTE from VEICOLI \n where TARGA = :targa"_s);
    qryCalc->setParam(u"targa"_s, plate);
    qryCalc->open();
    if (!qryCalc->isEmpty())
        m_customerCode = qryCalc->fieldByName(u"CODICE_CLIENTE"_s).asString();
    qryCalc->close();
    if (!m_customerCode.isEmpty()) {
        for (db::DataSet *ds : {qryVeicoliCliente, dtDatiCliente}) {
            ds->close();
            ds->setParam(u"codCliente"_s, m_customerCode);
            ds->open();
        }
    }
    CaricaGomme(plate);
}

void TfrmCambioGomme::PulisciDati()
{
    postPendingEdits();
    m_mountedSetId = -1;
    m_storedSetId = -1;
    for (QLineEdit *e : {edDataMontMontate, edDataSmontMontate, edDataMontStock, edDataSmontStock})
        e->clear();
    for (QLabel *l : {lblNoteAntSX, lblNoteAntDX, lblNotePostSX, lblNotePostDX, lblNoteStockAntSX, lblNoteStockAntDX,
                      lblNoteStockPostSX, lblNoteStockPostDX})
        l->setVisible(false);
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock, dtDatiCliente, qryVeicoliCliente, qryGommeCompatibili})
        ds->close();
}

void TfrmCambioGomme::CaricaGomme(const QString &plate)
{
    postPendingEdits();
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock}) {
        ds->close();
        ds->setParam(u"targa"_s, plate);
        ds->open();
    }
    AggiornaNoteMontate();
    AggiornaNoteStock();

    const bool m = !dtGommeMontate->isEmpty();
    const bool s = !dtGommeStock->isEmpty();
    btnStampaStock->setEnabled(s);
    btnModificaStock->setEnabled(s);
    btnInsertStock->setEnabled(!s);
    for (QPushButton *b :
         {btnStampaMontate, btnModificaMontate, btnNoteAntSX, btnNoteAntDX, btnNotePostSX, btnNotePostDX})
        b->setEnabled(m);
    btnInsertMontate->setEnabled(!m);
    m_autoEditMounted = m;

    if (s)
        m_storedSetId = dtGommeStock->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    if (!m) {
        btnCambioGomme->setText(u"MONTA GOMME"_s);
        btnCambioGomme->setEnabled(false);
        qryGommeCompatibili->close();
    } else {
        m_mountedSetId = dtGommeMontate->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
        auto mounted = [this](const QString &f) { return dtGommeMontate->fieldByName(f).asString(); };
        const QString t = mounted(u"COD_TIPO_GOMME"_s);
        const QString w = mounted(u"COD_LARGHEZZA"_s), a = mounted(u"COD_ALTEZZA"_s), r = mounted(u"COD_RAGGIO"_s);
        QString w2 = w, a2 = a, r2 = r;
        if (s) {
            w2 = dtGommeStock->fieldByName(u"COD_LARGHEZZA"_s).asString();
            a2 = dtGommeStock->fieldByName(u"COD_ALTEZZA"_s).asString();
            r2 = dtGommeStock->fieldByName(u"COD_RAGGIO"_s).asString();
        }
        btnCambioGomme->setEnabled(true);
        btnCambioGomme->setText(t == kWinterType ? u"MONTA ESTIVE"_s : u"MONTA INVERNALI"_s);
        qryGommeCompatibili->close();
        const std::pair<QString, QString> params[] = {
            {u"codTipo"_s, t},
            {u"codLarghezza"_s, w},
            {u"codAltezza"_s, a},
            {u"codRaggio"_s, r},
            {u"codTipo2"_s, otherSeasonType(t)},
            {u"codLarghezza2"_s, w2},
            {u"codAltezza2"_s, a2},
            {u"codRaggio2"_s, r2},
        };
        for (const auto &[name, value] : params)
            qryGommeCompatibili->setParam(name, value);
        qryGommeCompatibili->open();
    }
    updateAttachEnabled();

    qryCalc->close();
    qryCalc->clearParams();
    qryCalc->setSql(tyresets::movementDatesSql());
    showMovementDates(m_mountedSetId, edDataMontMontate, edDataSmontMontate);
    showMovementDates(m_storedSetId, edDataMontStock, edDataSmontStock);
}

void TfrmCambioGomme::showMovementDates(int tyreSetId, QLineEdit *mountedOn, QLineEdit *removedOn)
{
    qryCalc->close();
    qryCalc->setParam(u"Targa"_s, m_plate);
    qryCalc->setParam(u"Id_Treno_Gomma"_s, tyreSetId);
    qryCalc->open();
    if (!qryCalc->isEmpty()) {
        mountedOn->setText(dateText(qryCalc->fieldByName(u"DATA_MONT"_s).value()));
        removedOn->setText(dateText(qryCalc->fieldByName(u"DATA_SMONT"_s).value()));
        mountedOn->setCursorPosition(0);
        removedOn->setCursorPosition(0);
    }
    qryCalc->close();
}

void TfrmCambioGomme::updateNoteMarkers(db::DataSet *set, QLabel *const markers[4], QLineEdit *const depths[4])
{
    const bool hasRow = set->isActive() && (set->isEditing() || set->recNo() >= 0);
    for (int i = 0; i < 4; ++i) {
        const QString note = hasRow ? set->fieldByName(QString::fromUtf16(kNoteFields[i])).asString() : QString();
        markers[i]->setVisible(!note.isEmpty());
        depths[i]->setToolTip(note);
    }
}

void TfrmCambioGomme::AggiornaNoteMontate()
{
    QLabel *const markers[4] = {lblNoteAntSX, lblNoteAntDX, lblNotePostSX, lblNotePostDX};
    QLineEdit *const depths[4] = {battAntSXMontate, battAntDXMontate, battPostSXMontate, battPostDXMontate};
    updateNoteMarkers(dtGommeMontate, markers, depths);
}

void TfrmCambioGomme::AggiornaNoteStock()
{
    QLabel *const markers[4] = {lblNoteStockAntSX, lblNoteStockAntDX, lblNoteStockPostSX, lblNoteStockPostDX};
    QLineEdit *const depths[4] = {battAntSXStock, battAntDXStock, battPostSXStock, battPostDXStock};
    updateNoteMarkers(dtGommeStock, markers, depths);
}

// ---- the change-over --------------------------------------------------------------------

void TfrmCambioGomme::postPendingEdits()
{
    for (db::DataSet *ds : {dtGommeMontate, dtGommeStock})
        if (ds->isEditing())
            ds->post(); // commits at once
}

void TfrmCambioGomme::reject()
{
    // The close box and Esc save a confirmed note first; a refused save has
    // shown its message, and the window stays open with the note.
    if (rovenzia::RovenziaApplication::guarded([this] {
            postPendingEdits();
            return true;
        }))
        QDialog::reject();
}

void TfrmCambioGomme::btnCambioGommeClick()
{
    if (Dialogs::question(u"Confemare il cambio gomme?"_s, u"Cambio gomme"_s, QMessageBox::Warning, this)
        != QMessageBox::Yes)
        return;
    const QString certificatePlate = m_plate;

    if (m_storedSetId == -1) {
        if (Dialogs::question(
                u"Non esistono a stock gomme per il veicolo selezionato. Caricare un nuovo treno gomme?"_s,
                u"Gomme non presenti a stock"_s, QMessageBox::Warning, this)
            == QMessageBox::Yes) {
            TfrmDettaglioTrenoGomme editor(m_context, this);
            editor.ImpostaTarga(m_plate);
            editor.ImpostaLarghezza(edLarghezzaMontate->text());
            editor.ImpostaAltezza(edAltezzaMontate->text());
            editor.ImpostaRaggio(edRaggioMontate->text());
            editor.ImpostaCategoria(edCategoriaMontate->text());
            editor.ImpostaModoStock(true);
            editor.ImpostaTipoGomme(otherSeasonType(dtGommeMontate->fieldByName(u"COD_TIPO_GOMME"_s).asString()));
            editor.CaricaTreno(-1);
            editor.exec();
            // The key the database gave the new set; nothing when it was not saved.
            if (editor.IdTreno() > 0)
                m_storedSetId = editor.IdTreno();
        }
    }
    if (m_storedSetId == -1)
        return;

    postPendingEdits();
    spCambiaGomme->setParam(u"TARGA"_s, m_plate);
    spCambiaGomme->setParam(u"IDTRENOMONTATE"_s, m_mountedSetId);
    spCambiaGomme->setParam(u"IDTRENOSTOCK"_s, m_storedSetId);
    spCambiaGomme->execProc(); // committed at once by the dataset layer
    CaricaVeicolo(m_plate);

    if (Dialogs::question(u"Cambio eseguito! Stampare le etichette delle gomme smontate?"_s,
                          u"Cambio eseguito - Stampa etichette"_s, QMessageBox::Information, this)
        == QMessageBox::Yes) {
        if (m_storedSetId == -1)
            Dialogs::plain(u"Errore: nessun treno stock selezionato!"_s, Dialogs::defaultCaption(), this);
        else
            printTyreSetLabels(m_storedSetId);
    }
    if (Dialogs::question(u"Stampare il certificato di presa in carico gomme?"_s,
                          u"Cambio eseguito - Stampa certificato"_s, QMessageBox::Information, this)
        == QMessageBox::Yes) {
        const QString path = PrintCertificate(m_context.database(), certificatePlate);
        openCertificate(path, this);
    }
    if (btnModificaStock->isEnabled())
        btnModificaStockClick();
}

// ---- the other buttons --------------------------------------------------------------

void TfrmCambioGomme::newTyreSet(bool stock)
{
    // The new set takes the other set's size and the other season's type.
    db::DataSet *other = stock ? dtGommeMontate : dtGommeStock;
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.ImpostaTarga(m_plate);
    editor.ImpostaModoStock(stock);
    if (other->isActive() && !other->isEmpty()) {
        editor.ImpostaLarghezza(other->fieldByName(u"COD_LARGHEZZA"_s).asString());
        editor.ImpostaAltezza(other->fieldByName(u"COD_ALTEZZA"_s).asString());
        editor.ImpostaRaggio(other->fieldByName(u"COD_RAGGIO"_s).asString());
        editor.ImpostaTipoGomme(otherSeasonType(other->fieldByName(u"COD_TIPO_GOMME"_s).asString()));
    }
    editor.CaricaTreno(-1);
    editor.exec();
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnInsertMontateClick()
{
    newTyreSet(false);
}
void TfrmCambioGomme::btnInsertStockClick()
{
    newTyreSet(true);
}

void TfrmCambioGomme::editTyreSet(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    db::DataSet *set = stock ? dtGommeStock : dtGommeMontate;
    if (set->isEditing())
        set->post();
    TfrmDettaglioTrenoGomme editor(m_context, this);
    editor.CaricaTreno(key);
    editor.exec();
    if (editor.IdTreno() != -1)
        CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnModificaMontateClick()
{
    editTyreSet(false);
}
void TfrmCambioGomme::btnModificaStockClick()
{
    editTyreSet(true);
}

void TfrmCambioGomme::printTyreSetLabels(int tyreSetId)
{
    if (!printLabelsOnSheetIfChosen(m_context, tyreSetId, this))
        PrintStockLabels(m_context, tyreSetId);
}

void TfrmCambioGomme::printSetLabels(bool stock)
{
    const int key = stock ? m_storedSetId : m_mountedSetId;
    if (key == -1)
        return;
    db::DataSet *set = stock ? dtGommeStock : dtGommeMontate;
    if (set->isEditing())
        set->post();
    const QString question = stock ? u"Stampare le etichette delle 4 gomme a stock?"_s
                                   : u"Stampare le etichette delle 4 gomme del veicolo?"_s;
    if (Dialogs::question(question, u"Stampa etichette"_s, QMessageBox::Question, this) == QMessageBox::Yes)
        printTyreSetLabels(key);
}

void TfrmCambioGomme::btnStampaMontateClick()
{
    printSetLabels(false);
}
void TfrmCambioGomme::btnStampaStockClick()
{
    printSetLabels(true);
}

void TfrmCambioGomme::runProcedure(db::StoredProc *proc, const QString &question, const QString &caption)
{
    if (m_storedSetId == -1)
        return;
    if (Dialogs::question(question, caption, QMessageBox::Warning, this) != QMessageBox::Yes)
        return;
    proc->setParam(u"IDTRENO"_s, m_storedSetId);
    proc->execProc();
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::btnSpostaUsatoClick()
{
    runProcedure(spSpostaUsato, u"Confemare il passaggio delle gomme in USATO?"_s,
                 u"Rovenzia - Sposta gomme in USATO"_s);
}

void TfrmCambioGomme::btnSmaltimentoClick()
{
    runProcedure(spSmaltisciGomme, u"Confemare lo smaltimento delle gomme?"_s, u"Rovenzia - Smaltimento gomme"_s);
}

void TfrmCambioGomme::updateAttachEnabled()
{
    // Only a set the procedure accepts: the vehicle has no stored set yet,
    // and the chosen set is not of the mounted set's type.
    bool acceptable = false;
    if (!dtGommeMontate->isEmpty() && dtGommeStock->isEmpty() && qryGommeCompatibili->isActive()
        && qryGommeCompatibili->recNo() >= 0)
        acceptable = qryGommeCompatibili->fieldByName(u"COD_TIPO_GOMME"_s).asString()
                     != dtGommeMontate->fieldByName(u"COD_TIPO_GOMME"_s).asString();
    btnAssociaGomme->setEnabled(acceptable);
}

void TfrmCambioGomme::btnAssociaGommeClick()
{
    if (!qryGommeCompatibili->isActive() || qryGommeCompatibili->recNo() < 0)
        return;
    const int key = qryGommeCompatibili->fieldByName(u"ID_TRENO_GOMMA"_s).asInteger();
    if (key == 0)
        return;
    spAssociaGomme->setParam(u"TARGA"_s, m_plate);
    spAssociaGomme->setParam(u"IDTRENO"_s, key);
    spAssociaGomme->execProc();
    CaricaVeicolo(m_plate);
}

void TfrmCambioGomme::openNoteEditor(const QString &field)
{
    TfrmNotePneumatico note(this);
    note.ApriNota(dtGommeMontate, field, m_autoEditMounted);
    note.exec();
    AggiornaNoteMontate();
}
