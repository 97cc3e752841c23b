/*
 * A dialog that registers a quote customer through a shared CustomerForm, which builds the widgets
 * and the bound customer dataset. ApriCliente reopens that dataset for one code. An empty code
 * opens it with a null parameter, inserts a new record and asks the form to propose a code. OK
 * saves only when the required data are filled and keeps the returned code for savedCode. Cancel
 * and Escape both go through reject, which discards the pending edit first.
 */
#include "sales/AnagraficaDettPrevU.h"

#include "core/AppContext.h"
#include "core/CustomerForm.h"
#include "database/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"
#include "sales/SalesQuery.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmAnagraficaDettPrev::TfrmAnagraficaDettPrev(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmAnagraficaDettPrev"_s);
    setWindowTitle(u"Rovenzia - Dettaglio anagrafica cliente per preventivi"_s);

    // Only the customer being registered, stored as typed: no upper case and
    // no short name.
    ui = std::make_unique<rovenzia::CustomerForm>(this, m_context.database(), sales::quickCustomerSql(),
                                                  rovenzia::CustomerForm::Options{});
    // The binder fits the edits to their columns; these two are shorter.
    ui->teCap->setMaxLength(5);
    ui->teProvincia->setMaxLength(2);

    ui->layOut({ui->btnOk, ui->btnCancel})->setColumnStretch(3, 1);
    resize(620, 300);
    rovenzia::centreOnScreen(this);

    connect(ui->tbClienti, &db::DataSet::stateChanged, this, &TfrmAnagraficaDettPrev::dsClientiStateChange);
    connectGuarded(ui->btnOk, this, &TfrmAnagraficaDettPrev::btnOkClick);
    connectGuarded(ui->btnCancel, this, &TfrmAnagraficaDettPrev::btnCancelClick);
    connectGuarded(ui->btnRefresh, this, &TfrmAnagraficaDettPrev::btnRefreshClick);
    ui->setTownLookup([this] { CercaComune(); });
    // Called once by hand so the code edit starts in the right enabled state before the dataset
    // first changes state.
    dsClientiStateChange();
}

TfrmAnagraficaDettPrev::~TfrmAnagraficaDettPrev() = default;

void TfrmAnagraficaDettPrev::ApriCliente(const QString &code)
{
    db::DataSet *customer = ui->tbClienti;
    customer->close();
    // An empty code is passed as a null parameter, not as an empty string.
    customer->setParam(u"CODICE"_s, code.isEmpty() ? QVariant() : QVariant(code));
    customer->open();
    if (!code.isEmpty())
        return;
    // This is reached only for a new customer. The record is inserted after the open, then the
    // form proposes a code into it.
    customer->insert();
    btnRefreshClick();
}

void TfrmAnagraficaDettPrev::btnRefreshClick()
{
    // As the customer window does: the code after the last one handed out.
    ui->proposeCode();
}

void TfrmAnagraficaDettPrev::dsClientiStateChange()
{
    ui->enableCodeEdit();
}

void TfrmAnagraficaDettPrev::CercaComune()
{
    ui->completeTown();
}

void TfrmAnagraficaDettPrev::btnOkClick()
{
    if (!ui->requiredDataFilled())
        return;
    // save gives back the code the record was stored with. It is kept before accept so that
    // savedCode can read it once exec returns.
    m_savedCode = ui->save();
    accept();
}

void TfrmAnagraficaDettPrev::btnCancelClick()
{
    reject();
}

void TfrmAnagraficaDettPrev::reject()
{
    // Discarding before QDialog::reject leaves no half-typed customer pending in the dataset.
    ui->discardEdit();
    QDialog::reject();
}

#include "moc_AnagraficaDettPrevU.cpp"
