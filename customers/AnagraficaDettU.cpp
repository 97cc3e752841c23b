/*
 * The detail window for one customer builds its fields through a CustomerForm bound to tbClienti,
 * a data set opened on the customer detail query, and hands code proposal, code-edit enabling,
 * town completion, saving and discarding to that form. ApriCliente has to run before exec. It
 * either inserts a blank row and proposes a code, or opens the row by code and puts it in edit, or
 * flags the code as not found. When the code is not found, exec returns Rejected without showing
 * the window. OK saves only when the required data are filled and the data set is active.
 */
#include "customers/AnagraficaDettU.h"

#include "core/AppContext.h"
#include "core/CustomerForm.h"
#include "core/CustomerRegistry.h"
#include "customers/CustomerQuery.h"
#include "database/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TabOrder.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;
using rovenzia::connectGuarded;

TfrmAnagraficaDett::TfrmAnagraficaDett(rovenzia::AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmAnagraficaDett"_s);
    setWindowTitle(u"Rovenzia - Dettaglio anagrafica cliente"_s);

    // The window's customer only: the row is found by its code, in any case.
    ui = std::make_unique<rovenzia::CustomerForm>(this, m_context.database(), customers::customerDetailSql(),
                                                  rovenzia::CustomerForm::Options{.capitals = true, .shortName = true});
    ui->btnRefresh->setCursor(Qt::PointingHandCursor);
    // CAP and province hold at most 5 and 2 characters.
    ui->teCap->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,5}"_s), ui->teCap));
    ui->teProvincia->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,2}"_s), ui->teProvincia));

    // Every row ends on the same right edge; the phone and short-name edits
    // align with the tax code.
    QGridLayout *grid = ui->layOut({ui->btnCancel, ui->btnOk});
    for (QLineEdit *e : {ui->teTelefono, ui->teNomeBreve})
        e->setMinimumWidth(ui->teCF->minimumWidth());
    // Spare width goes one share to column 1 and two shares to column 3: with 90 spare pixels, 30
    // go to column 1 and 60 to column 3.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    resize(640, 330);

    // Each state change of tbClienti (open, insert, edit, close) runs enableCodeEdit again, so the
    // code edit follows the data set's current state.
    connect(ui->tbClienti, &db::DataSet::stateChanged, this, &TfrmAnagraficaDett::dsClientiStateChange);
    connectGuarded(ui->btnOk, this, &TfrmAnagraficaDett::btnOkClick);
    connectGuarded(ui->btnCancel, this, &TfrmAnagraficaDett::btnCancelClick);
    connectGuarded(ui->btnRefresh, this, &TfrmAnagraficaDett::btnRefreshClick);
    // The form's town lookup goes through CompletaComuneDaCap, so the public method and the form's
    // own trigger share one path.
    ui->setTownLookup([this] { CompletaComuneDaCap(); });

    // The first call to enableCodeEdit, made before any stateChanged signal has been sent.
    FormCreate();
}

TfrmAnagraficaDett::~TfrmAnagraficaDett() = default;

void TfrmAnagraficaDett::FormCreate()
{
    dsClientiStateChange();
}

void TfrmAnagraficaDett::ApriCliente(const QString &code)
{
    db::DataSet *customer = ui->tbClienti;
    // Refresh starts disabled on both paths; a new customer still gets a proposed code, because
    // btnRefreshClick is called directly below.
    ui->btnRefresh->setEnabled(false);
    // Closing first lets the following open use the new CODICE parameter.
    customer->close();
    if (code.isEmpty()) {
        // With a null CODICE the query opens, then insert starts a blank row for the new customer.
        customer->setParam(u"CODICE"_s, QVariant());
        customer->open();
        customer->insert();
        btnRefreshClick();
        return;
    }
    customer->setParam(u"CODICE"_s, code);
    customer->open();
    // A negative recNo means the query holds no row: no customer has this code.
    if (customer->recNo() < 0) {
        rovenzia::Dialogs::plain(u"Codice cliente non trovato!"_s, rovenzia::Dialogs::defaultCaption(), this);
        customer->close();
        // exec reads this flag and ends the window without showing it.
        m_notFound = true;
        return;
    }
    // The existing row goes into edit, so save posts changes to it instead of inserting.
    customer->edit();
}

int TfrmAnagraficaDett::exec()
{
    // A customer that was not found ends the window unseen.
    if (m_notFound) {
        // Setting the result as well means callers that read result() after exec also see
        // Rejected.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TfrmAnagraficaDett::btnRefreshClick()
{
    ui->proposeCode();
}

void TfrmAnagraficaDett::dsClientiStateChange()
{
    ui->enableCodeEdit();
}

void TfrmAnagraficaDett::CompletaComuneDaCap()
{
    ui->completeTown();
}

void TfrmAnagraficaDett::btnOkClick()
{
    // The window stays open when required data are missing or the data set is closed, as happens
    // after a code that was not found.
    if (!ui->requiredDataFilled() || !ui->tbClienti->isActive())
        return;
    // The code is stored before accept, so savedCode() is ready as soon as exec returns Accepted.
    m_savedCode = ui->save();
    accept();
}

void TfrmAnagraficaDett::btnCancelClick()
{
    reject();
}

void TfrmAnagraficaDett::reject()
{
    // "Annulla", Esc and the close box all discard the pending edit.
    ui->discardEdit();
    QDialog::reject();
}

#include "moc_AnagraficaDettU.cpp"
