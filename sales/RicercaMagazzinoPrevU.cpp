/*
 * Article chooser for quotes: a read-only dataset from sales::articleListSql feeds a filterable
 * grid of thirteen columns and two buttons. Choosing, by button or double click, copies the
 * current row's ID_MAGAZZINO into IdMagazzinoScelto and accepts; every rejection resets it to 0,
 * so 0 means no choice. The opening width comes from openingWidth and the screen's available
 * width.
 */
#include "sales/RicercaMagazzinoPrevU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"
#include "sales/SalesQuery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

struct TfrmRicMagazzinoPrev::Ui
{
    db::DataSet *tbMagazzinoPrev = nullptr;
    db::DataSetGrid *gridMagazzino = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btnChiudi = nullptr;

    Ui(QDialog *window, rovenzia::AppContext &context);
    void buildGrid(QDialog *window);
};

TfrmRicMagazzinoPrev::Ui::Ui(QDialog *window, rovenzia::AppContext &context)
{
    // Built before buildGrid, which hands this dataset to the grid's constructor.
    tbMagazzinoPrev = db::readOnlyDataSet(context.database(), window, u"tbMagazzinoPrev"_s, sales::articleListSql());

    buildGrid(window);

    btSeleziona = new QPushButton(u"Seleziona articolo"_s, window);
    btSeleziona->setObjectName(u"btSeleziona"_s);
    btnChiudi = new QPushButton(u"Chiudi"_s, window);
    btnChiudi->setObjectName(u"btnChiudi"_s);
    // Auto-default off: Enter in the grid or a filter presses no button.
    for (QPushButton *b : {btSeleziona, btnChiudi})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSeleziona);
    buttons->addWidget(btnChiudi);
    auto *main = new QVBoxLayout(window);
    main->addWidget(gridMagazzino, 1);
    main->addLayout(buttons);
}

void TfrmRicMagazzinoPrev::Ui::buildGrid(QDialog *window)
{
    gridMagazzino = new db::DataSetGrid(tbMagazzinoPrev, window);
    gridMagazzino->setObjectName(u"gridMagazzino"_s);
    gridMagazzino->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = gridMagazzino->dataModel();
    // Twelve field/title pairs; the price column added below makes thirteen.
    const std::pair<const char16_t *, const char16_t *> columns[] =
        {{u"COD_ARTICOLO", u"Codice"},  {u"DESCRIZIONE", u"Descrizione"}, {u"COD_MARCA", u"Marca"},
         {u"COD_LARGHEZZA", u"Largh."}, {u"COD_ALTEZZA", u"Sp."},         {u"COD_RAGGIO", u"R"},
         {u"COD_TIPO_GOMME", u"Tipo"},  {u"COD_CATEGORIA", u"Cat."},      {u"RINFORZATO", u"Rinf."},
         {u"FLG_COMPLETE", u"Kit"},     {u"UBICAZIONE", u"Ubicazione"},   {u"GIACENZA", u"Giacenza"}};
    for (const auto &[field, title] : columns)
        model->addColumn(QString::fromUtf16(field), QString::fromUtf16(title));
    // addColumn returns the stored column, so its alignment can be set afterwards; only the price
    // is right-aligned.
    db::DataSetModel::Column &price = model->addColumn(u"PREZZO_LISTINO"_s, u"Prezzo list."_s);
    price.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Thirteen widths in column order, the last (85) for the price.
    gridMagazzino->setColumnWidths({120, 260, 80, 55, 45, 40, 45, 50, 40, 35, 100, 65, 85});
    // Index 1 is Descrizione.
    gridMagazzino->setSpareWidthColumn(1);
}

TfrmRicMagazzinoPrev::TfrmRicMagazzinoPrev(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmRicMagazzinoPrev"_s);
    setWindowTitle(u"Rovenzia - Ricerca articoli magazzino per preventivi"_s);
    ui = std::make_unique<Ui>(this, m_context);
    // A 1920-pixel-wide screen gives 1400; a 1280 one gives 1280.
    resize(openingWidth(screen()->availableGeometry().width()), 560);
    rovenzia::centreOnScreen(this);

    connectGuarded(ui->btSeleziona, this, &TfrmRicMagazzinoPrev::SelezionaArticolo);
    connect(ui->gridMagazzino, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { SelezionaArticolo(); }); });
    connectGuarded(ui->btnChiudi, this, &TfrmRicMagazzinoPrev::btnChiudiClick);

    FormCreate();
}

TfrmRicMagazzinoPrev::~TfrmRicMagazzinoPrev() = default;

void TfrmRicMagazzinoPrev::FormCreate()
{
    // Reset before the dataset opens, so an early close returns 0.
    IdMagazzinoScelto = 0;
    ui->tbMagazzinoPrev->open();
}

void TfrmRicMagazzinoPrev::SelezionaArticolo()
{
    // No open dataset or no current row: nothing is chosen and the window stays open.
    if (!ui->tbMagazzinoPrev->isActive() || ui->tbMagazzinoPrev->recNo() < 0)
        return;
    const int id = ui->tbMagazzinoPrev->fieldByName(u"ID_MAGAZZINO"_s).asInteger();
    // A key of 0 is refused, since 0 already means "no choice" to the caller.
    if (id == 0)
        return;
    IdMagazzinoScelto = id;
    // accept() ends exec with Accepted; the caller then reads IdMagazzinoScelto.
    accept();
}

void TfrmRicMagazzinoPrev::btnChiudiClick()
{
    reject();
}

void TfrmRicMagazzinoPrev::reject()
{
    // Every rejection path (Chiudi, Escape, close box) resets the key here.
    IdMagazzinoScelto = 0;
    QDialog::reject();
}

#include "moc_RicercaMagazzinoPrevU.cpp"
