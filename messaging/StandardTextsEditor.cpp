/*
 * A dialog base that shows one table's rows in an editable grid over a dataset, with a record
 * navigator and an Ok button. The constructor gives the dataset its select, insert, modify and
 * delete statements, builds the grid from the label column plus the column the Look names, lays
 * out the widgets and then opens the dataset. Ok posts a pending edit before accepting, and reject
 * cancels one before closing.
 */
#include "messaging/StandardTextsEditor.h"

#include "core/AppContext.h"
#include "core/ConfigGrid.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetNavigator.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StandardTextsEditor::StandardTextsEditor(rovenzia::AppContext &context, const messaging::StandardTextSql &sql,
                                         const Look &look, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(look.objectName);
    setWindowTitle(look.caption);
    // The dataset is parented to the dialog, so it lives as long as the window. The grid and the
    // navigator are both handed this pointer, which is why it is created first.
    tbMessaggi = new db::DataSet(context.database(), this);
    tbMessaggi->setObjectName(u"tbMessaggi"_s);
    tbMessaggi->setSql(sql.select);
    tbMessaggi->setInsertSql(sql.insert);
    tbMessaggi->setModifySql(sql.modify);
    tbMessaggi->setDeleteSql(sql.remove);
    tbMessaggi->setRequiredFields({u"DESCRIZIONE"_s});

    gridClienti = new ConfigGrid(tbMessaggi, this);
    gridClienti->setObjectName(u"gridClienti"_s);
    gridClienti->gridModel()->addColumn(u"DESCRIZIONE"_s, u"Etichetta"_s);
    gridClienti->gridModel()->addColumn(look.secondField, look.secondTitle);
    gridClienti->setColumnWidths({200, 400});
    DBNavigator1 = new db::DataSetNavigator(tbMessaggi, this);
    DBNavigator1->setObjectName(u"DBNavigator1"_s);
    btnOk = new QPushButton(u"Ok"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    // This keeps the button from becoming the dialog's default button, so pressing Enter is not
    // taken as a press of Ok.
    btnOk->setAutoDefault(false);
    rovenzia::connectGuarded(btnOk, this, &StandardTextsEditor::btnOkClick);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(gridClienti, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    m_layout->addLayout(bottom);

    // This runs last: the grid and the navigator are already attached, so they show the rows as
    // soon as the dataset opens.
    FormCreate();
}

void StandardTextsEditor::FormCreate()
{
    // A handful of rows: read whole, as the grid lists them.
    tbMessaggi->open();
    tbMessaggi->fetchAll();
}

void StandardTextsEditor::btnOkClick()
{
    // Posting commits it; a refused post keeps the window open in edit.
    if (tbMessaggi->isEditing())
        tbMessaggi->post();
    accept();
}

void StandardTextsEditor::reject()
{
    if (tbMessaggi->isEditing())
        tbMessaggi->cancel();
    QDialog::reject();
}

#include "moc_StandardTextsEditor.cpp"
