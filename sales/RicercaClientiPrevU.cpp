/*
 * Customer chooser for quotes: a read-only dataset from sales::customerListSql feeds a filterable
 * grid with three buttons, and the dataset is opened only after the signals are wired. Choosing,
 * by button or double click, copies the current row's CODICE_CLIENTE into CodiceClienteScelto and
 * accepts; every rejection empties it, so a caller reads the code only after an accepted exec.
 * "Nuovo cliente" runs the customer editor, reloads the list and puts the cursor on the saved
 * customer, clearing header filters when they hide it.
 */
#include "sales/RicercaClientiPrevU.h"

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"
#include "sales/AnagraficaDettPrevU.h"
#include "sales/SalesQuery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

struct TfrmRicClientiPrev::Ui
{
    db::DataSet *tbClientiPrev = nullptr;
    db::DataSetGrid *DBAdvGrid1 = nullptr;
    QPushButton *btnNuovoCli = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btnChiudi = nullptr;

    Ui(QDialog *window, rovenzia::AppContext &context);
    void buildGrid(QDialog *window);
};

TfrmRicClientiPrev::Ui::Ui(QDialog *window, rovenzia::AppContext &context)
{
    // Built before buildGrid, which hands this dataset to the grid's constructor; the two calls
    // cannot swap.
    tbClientiPrev = db::readOnlyDataSet(context.database(), window, u"tbClientiPrev"_s, sales::customerListSql());

    buildGrid(window);

    btnNuovoCli = new QPushButton(u"Nuovo cliente"_s, window);
    btnNuovoCli->setObjectName(u"btnNuovoCli"_s);
    btSeleziona = new QPushButton(u"Seleziona cliente"_s, window);
    btSeleziona->setObjectName(u"btSeleziona"_s);
    btnChiudi = new QPushButton(u"Chiudi"_s, window);
    btnChiudi->setObjectName(u"btnChiudi"_s);
    // With auto-default off no button becomes the dialog's default, so Enter typed in the grid or
    // a filter does not press one.
    for (QPushButton *b : {btnNuovoCli, btSeleziona, btnChiudi})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNuovoCli);
    buttons->addStretch(1);
    buttons->addWidget(btSeleziona);
    buttons->addWidget(btnChiudi);
    // Installs itself as the dialog's layout; stretch 1 gives the grid all the height the button
    // row does not need.
    auto *main = new QVBoxLayout(window);
    main->addWidget(DBAdvGrid1, 1);
    main->addLayout(buttons);
}

void TfrmRicClientiPrev::Ui::buildGrid(QDialog *window)
{
    DBAdvGrid1 = new db::DataSetGrid(tbClientiPrev, window);
    DBAdvGrid1->setObjectName(u"DBAdvGrid1"_s);
    DBAdvGrid1->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = DBAdvGrid1->dataModel();
    // Each pair is a dataset field and its header title; their order is the column order, and the
    // widths below follow it.
    const std::pair<const char16_t *, const char16_t *> columns[] = {{u"CODICE_CLIENTE", u"Codice"},
                                                                     {u"RAGIONE_SOCIALE", u"Rag. sociale/Cognome"},
                                                                     {u"NOME", u"Nome"},
                                                                     {u"INDIRIZZO", u"Indirizzo"},
                                                                     {u"CAP", u"CAP"},
                                                                     {u"LOCALITA", u"Comune"},
                                                                     {u"PROVINCIA", u"Prov."},
                                                                     {u"CF", u"CF"},
                                                                     {u"PIVA", u"PIVA"},
                                                                     {u"TELEFONO", u"Telefono"},
                                                                     {u"CELLULARE", u"Cellulare"},
                                                                     {u"EMAIL", u""}};
    for (const auto &[field, title] : columns)
        model->addColumn(QString::fromUtf16(field), QString::fromUtf16(title));
    // Twelve widths for the twelve columns above, in the same order: 70 for the code, 200 for the
    // name, and so on.
    DBAdvGrid1->setColumnWidths({70, 200, 120, 200, 50, 140, 40, 130, 100, 90, 90, 160});
}

TfrmRicClientiPrev::TfrmRicClientiPrev(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmRicClientiPrev"_s);
    setWindowTitle(u"Rovenzia - Ricerca clienti per preventivi"_s);
    // Built before the connections below, which need its widgets.
    ui = std::make_unique<Ui>(this, m_context);
    resize(1000, 560);
    rovenzia::centreOnScreen(this);

    connectGuarded(ui->btSeleziona, this, &TfrmRicClientiPrev::SelezionaCliente);
    // The clicked index is not passed on: SelezionaCliente works from the dataset's current row.
    connect(ui->DBAdvGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { SelezionaCliente(); }); });
    connectGuarded(ui->btnNuovoCli, this, &TfrmRicClientiPrev::btnNuovoCliClick);
    connectGuarded(ui->btnChiudi, this, &TfrmRicClientiPrev::btnChiudiClick);

    // Opens the dataset only once all signals are connected.
    FormCreate();
}

TfrmRicClientiPrev::~TfrmRicClientiPrev() = default;

void TfrmRicClientiPrev::FormCreate()
{
    CodiceClienteScelto.clear();
    ui->tbClientiPrev->open();
}

void TfrmRicClientiPrev::SelezionaCliente()
{
    // No open dataset or no current row, as in an empty list: nothing is chosen and the window
    // stays open.
    if (!ui->tbClientiPrev->isActive() || ui->tbClientiPrev->recNo() < 0)
        return;
    const QString code = ui->tbClientiPrev->fieldByName(u"CODICE_CLIENTE"_s).asString();
    // A row with an empty code is not a choice either.
    if (code.isEmpty())
        return;
    CodiceClienteScelto = code;
    accept();
}

void TfrmRicClientiPrev::btnNuovoCliClick()
{
    // The editor runs modally on the stack with an empty code; unless it ends Accepted the list is
    // left untouched.
    TfrmAnagraficaDettPrev customer(m_context, this);
    customer.ApriCliente(QString());
    if (customer.exec() != QDialog::Accepted)
        return;
    // The new customer becomes the current row; the user still chooses it.
    ui->tbClientiPrev->close();
    // Reopening runs the query again, so the list now holds the customer just saved.
    ui->tbClientiPrev->open();
    const QString code = customer.savedCode();
    if (!ui->tbClientiPrev->locate(u"CODICE_CLIENTE"_s, code, Qt::CaseInsensitive) && ui->tbClientiPrev->isFiltered()) {
        // A header filter hides the new customer: the list shows everyone again.
        ui->DBAdvGrid1->clearHeaderFilters();
        // The result of this second try is not checked.
        ui->tbClientiPrev->locate(u"CODICE_CLIENTE"_s, code, Qt::CaseInsensitive);
    }
}

void TfrmRicClientiPrev::btnChiudiClick()
{
    // Goes through the reject override, so the code is emptied as for Escape.
    reject();
}

void TfrmRicClientiPrev::reject()
{
    // Every rejection comes here (Chiudi, Escape, the close box), so none of them can leave a
    // stale code.
    CodiceClienteScelto.clear();
    QDialog::reject();
}

#include "moc_RicercaClientiPrevU.cpp"
