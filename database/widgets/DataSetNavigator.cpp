/*
 * Builds a row of tool buttons, one per Button value, that drive a single dataset. Each click runs
 * the matching dataset action, then updateButtons() re-evaluates which actions apply.
 * updateButtons() also runs on the dataset's open, close, state, current-row and row-count
 * signals, so the buttons track changes made elsewhere too. The dataset is held in a QPointer:
 * once it is destroyed, every button is disabled and clicks do nothing.
 */
#include "database/widgets/DataSetNavigator.h"

#include "database/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace db {

DataSetNavigator::DataSetNavigator(DataSet *dataSet, QWidget *parent)
    : QWidget(parent)
    , m_dataSet(dataSet)
{
    // One face per button, listed in the order of the Button enum: faces[i] is paired with
    // static_cast<Button>(i), so reordering one without the other mislabels the buttons.
    struct Face
    {
        const char *name;
        rovenzia::Icon icon;
        QString hint;
    };
    using rovenzia::Icon;
    const Face faces[ButtonCount] = {
        {"nbFirst", Icon::First, u"Primo record"_s},    {"nbPrior", Icon::Prior, u"Record precedente"_s},
        {"nbNext", Icon::Next, u"Record successivo"_s}, {"nbLast", Icon::Last, u"Ultimo record"_s},
        {"nbInsert", Icon::Insert, u"Inserisci"_s},     {"nbDelete", Icon::Delete, u"Elimina"_s},
        {"nbEdit", Icon::Edit, u"Modifica"_s},          {"nbPost", Icon::Post, u"Registra"_s},
        {"nbCancel", Icon::Cancel, u"Annulla"_s},       {"nbRefresh", Icon::Refresh, u"Rileggi dati dal DB"_s},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(faces[i].name));
        b->setIcon(rovenzia::icon(faces[i].icon));
        b->setToolTip(faces[i].hint);
        layout->addWidget(b);
        m_buttons[i] = b;
        const auto which = static_cast<Button>(i);
        // The action runs inside runGuarded, so an exception thrown by the dataset is handled
        // there rather than escaping the click slot.
        connect(b, &QToolButton::clicked, this, [this, which] { rovenzia::runGuarded([&] { run(which); }); });
    }
    layout->addStretch();

    // Any change of open or editing state, current row, or number of rows can change which actions
    // apply.
    for (auto signal : {&DataSet::opened, &DataSet::closed, &DataSet::stateChanged})
        connect(dataSet, signal, this, &DataSetNavigator::updateButtons);
    connect(dataSet, &DataSet::currentRowChanged, this, &DataSetNavigator::updateButtons);
    connect(dataSet, &DataSet::rowsAppended, this, &DataSetNavigator::updateButtons);
    connect(dataSet, &DataSet::rowRemoved, this, &DataSetNavigator::updateButtons);
    connect(dataSet, &DataSet::rowInserted, this, &DataSetNavigator::updateButtons);
    // Sets the starting state before any dataset signal arrives.
    updateButtons();
}

void DataSetNavigator::run(Button which)
{
    DataSet *ds = m_dataSet;
    // The dataset is already gone, so there is nothing to act on.
    if (!ds)
        return;
    switch (which) {
    case First:
        ds->first();
        break;
    case Prior:
        ds->prior();
        break;
    case Next:
        ds->next();
        break;
    case Last:
        ds->last();
        break;
    case Insert:
        ds->append(); // the grids edit a new record on their last row
        break;
    case Delete:
        // The record is deleted only when the user answers Yes.
        if (rovenzia::Dialogs::question(u"Delete record?"_s, rovenzia::Dialogs::defaultCaption(), QMessageBox::Question,
                                        this)
            == QMessageBox::Yes)
            ds->deleteRecord();
        break;
    case Edit:
        ds->edit();
        break;
    case Post:
        ds->post();
        break;
    case Cancel:
        ds->cancel();
        break;
    case Refresh:
        RefreshDataSet(*ds);
        break;
    case ButtonCount:
        break;
    }
    // Runs after every action, including one that emits no signal.
    updateButtons();
}

void DataSetNavigator::updateButtons()
{
    const DataSet *ds = m_dataSet;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    // The value is -1 when the dataset is closed, so hasRow is false.
    const int row = active ? ds->recNo() : -1;
    const bool hasRow = row >= 0;
    // For example, with 5 rows fetched and the cursor on row 4, Next and Last stay enabled only
    // while more rows remain to fetch. On row 0, First and Prior are disabled.
    const bool more = active && (row + 1 < ds->recordCount() || !ds->allFetched());
    const bool writable = active && !ds->isReadOnly();
    m_buttons[First]->setEnabled(active && row > 0);
    m_buttons[Prior]->setEnabled(active && row > 0);
    m_buttons[Next]->setEnabled(more);
    m_buttons[Last]->setEnabled(more);
    m_buttons[Insert]->setEnabled(writable);
    m_buttons[Delete]->setEnabled(writable && hasRow);
    // Edit is disabled while a record is already being edited; only Post and Cancel are enabled
    // then.
    m_buttons[Edit]->setEnabled(writable && hasRow && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(active);
}

} // namespace db

#include "moc_DataSetNavigator.cpp"
