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

TfrmRicClientiPrev::TfrmRicClientiPrev(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmRicClientiPrev"_s);
    setWindowTitle(u"Rovenzia - Ricerca clienti per preventivi"_s);

    tbClientiPrev = new db::DataSet(m_context.database(), this);
    tbClientiPrev->setObjectName(u"tbClientiPrev"_s);
    tbClientiPrev->setSql(sales::customerListSql());
    tbClientiPrev->setReadOnly(true);

    DBAdvGrid1 = new db::DataSetGrid(tbClientiPrev, this);
    DBAdvGrid1->setObjectName(u"DBAdvGrid1"_s);
    DBAdvGrid1->setHeaderFiltersEnabled(true);
    db::DataSetModel *model = DBAdvGrid1->dataModel();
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
    DBAdvGrid1->setColumnWidths({70, 200, 120, 200, 50, 140, 40, 130, 100, 90, 90, 160});

    btnNuovoCli = new QPushButton(u"Nuovo cliente"_s, this);
    btnNuovoCli->setObjectName(u"btnNuovoCli"_s);
    btSeleziona = new QPushButton(u"Seleziona cliente"_s, this);
    btSeleziona->setObjectName(u"btSeleziona"_s);
    btnChiudi = new QPushButton(u"Chiudi"_s, this);
    btnChiudi->setObjectName(u"btnChiudi"_s);
    for (QPushButton *b : {btnNuovoCli, btSeleziona, btnChiudi})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNuovoCli);
    buttons->addStretch(1);
    buttons->addWidget(btSeleziona);
    buttons->addWidget(btnChiudi);
    auto *main = new QVBoxLayout(this);
    main->addWidget(DBAdvGrid1, 1);
    main->addLayout(buttons);
    resize(1000, 560);
    rovenzia::centreOnScreen(this);

    connectGuarded(btSeleziona, this, &TfrmRicClientiPrev::SelezionaCliente);
    connect(DBAdvGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { rovenzia::runGuarded([this] { SelezionaCliente(); }); });
    connectGuarded(btnNuovoCli, this, &TfrmRicClientiPrev::btnNuovoCliClick);
    connectGuarded(btnChiudi, this, &TfrmRicClientiPrev::btnChiudiClick);

    FormCreate();
}

TfrmRicClientiPrev::~TfrmRicClientiPrev() = default;

void TfrmRicClientiPrev::FormCreate()
{
    CodiceClienteScelto.clear();
    tbClientiPrev->open();
}

void TfrmRicClientiPrev::SelezionaCliente()
{
    if (!tbClientiPrev->isActive() || tbClientiPrev->recNo() < 0)
        return;
    const QString code = tbClientiPrev->fieldByName(u"CODICE_CLIENTE"_s).asString();
    if (code.isEmpty())
        return;
    CodiceClienteScelto = code;
    accept();
}

void TfrmRicClientiPrev::btnNuovoCliClick()
{
    TfrmAnagraficaDettPrev customer(m_context, this);
    customer.ApriCliente(QString());
    if (customer.exec() != QDialog::Accepted)
        return;
    // The new customer becomes the current row; the user still chooses it.
    tbClientiPrev->close();
    tbClientiPrev->open();
    const QString code = customer.savedCode();
    if (!tbClientiPrev->locate(u"CODICE_CLIENTE"_s, code, Qt::CaseInsensitive) && tbClientiPrev->isFiltered()) {
        // A header filter hides the new customer: the list shows everyone again.
        DBAdvGrid1->clearHeaderFilters();
        tbClientiPrev->locate(u"CODICE_CLIENTE"_s, code, Qt::CaseInsensitive);
    }
}

void TfrmRicClientiPrev::btnChiudiClick()
{
    reject();
}

void TfrmRicClientiPrev::reject()
{
    CodiceClienteScelto.clear();
    QDialog::reject();
}
