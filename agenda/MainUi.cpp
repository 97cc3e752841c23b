/*
 * Builds the appointment book's widgets for TfrmMainAgenda: the planner on its model, the month
 * calendar, the actions with the menu bar, toolbar and planner item menu that offer them, the grid
 * over the appointments dataset, and the buttons beside the calendar. The Ui constructor runs the
 * build steps in a fixed order, since the menus, toolbar and buttons take actions that must
 * already exist, and the grid needs the dataset it is handed. Only widgets and their wiring to
 * each other are made here; no agenda handler is connected and no data is read.
 */
#include "agenda/MainUi.h"

#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/Locale.h"
#include "platform/planner/Planner.h"

#include <QAction>
#include <QActionGroup>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Black or white, whichever reads on the colour.
QColor readableOn(const QColor &color)
{
    // qGray weighs red, green and blue as 11, 16 and 5 out of 32. Pure red gives 255*11/32 = 87,
    // under 110, so its text is white; yellow (255, 255, 0) gives 215, so its text is black.
    return qGray(color.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

TfrmMainAgenda::Ui::Ui(QDialog &window, db::DataSet *events)
{
    buildPlanner(window);
    buildActions(window);
    buildMenus(window);
    buildGrid(window, events);
    QHBoxLayout *middle = buildMiddle(window);

    // Top to bottom: the menu bar, the toolbar, the planner with the calendar column taking all
    // spare height (stretch 1), then the grid at its fixed height.
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setMenuBar(mainMenu);
    layout->addWidget(toolBar);
    layout->addLayout(middle, 1);
    layout->addWidget(gridClienti);
}

void TfrmMainAgenda::Ui::buildPlanner(QDialog &window)
{
    DBDaySource = new rovenzia::PlannerModel(&window);
    DBDaySource->setObjectName(u"DBDaySource"_s);
    DBPlanner = new rovenzia::Planner(&window);
    DBPlanner->setObjectName(u"DBPlanner"_s);
    DBPlanner->setModel(DBDaySource);

    MonthCalendar = new QCalendarWidget(&window);
    MonthCalendar->setObjectName(u"MonthCalendar"_s);
    MonthCalendar->setFirstDayOfWeek(Qt::Monday);
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar->setGridVisible(false);
    MonthCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // expandedTo keeps the larger of each side: a hint of 210 by 190 gives 230 by 190, so the
    // calendar is never smaller than 230 by 180.
    MonthCalendar->setFixedSize(MonthCalendar->sizeHint().expandedTo(QSize(230, 180)));
}

void TfrmMainAgenda::Ui::buildActions(QDialog &window)
{
    // Tool tip and status tip are set only when a hint is given; actions without one show just
    // their text.
    auto action = [&window](const QString &name, const QString &text, const QString &hint = QString()) {
        auto *a = new QAction(text, &window);
        a->setObjectName(name);
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        return a;
    };
    actToday = action(u"actToday"_s, u"Oggi"_s, u"Vai a oggi"_s);
    acDay = action(u"acDay"_s, u"Giorno"_s);
    acWorkWeek = action(u"acWorkWeek"_s, u"Sett. lav."_s);
    acWeek = action(u"acWeek"_s, u"Sett."_s);
    acPrintPreview = action(u"acPrintPreview"_s, u"Anteprima stampa"_s);
    acPrinting = action(u"acPrinting"_s, u"Stampa"_s, u"Print"_s);
    acExportHTML = action(u"acExportHTML"_s, u"HTML"_s);
    acExportXML = action(u"acExportXML"_s, u"XML"_s);
    acExportExcel = action(u"acExportExcel"_s, u"Excel"_s);
    acExportText = action(u"acExportText"_s, u"Testo"_s);
    acExit = action(u"acExit"_s, u"Chiudi"_s, u"Chiudi"_s);
    acPersLabels = action(u"acPersLabels"_s, u"Personalizzazione etichette"_s);
    acNew = action(u"acNew"_s, u"Nuovo..."_s, u"Nuovo appuntamento..."_s);
    acEdit = action(u"acEdit"_s, u"Modifica..."_s, u"Modifica appuntamento..."_s);
    acDelete = action(u"acDelete"_s, u"Elimina..."_s, u"Elimina appuntamento..."_s);

    // A QActionGroup is exclusive by default, so checking one view unchecks the others. The data
    // 0, 1, 2 is the tag acChangeViewExecute takes for day, five days and seven days.
    auto *views = new QActionGroup(&window);
    int tag = 0;
    for (QAction *view : {acDay, acWorkWeek, acWeek}) {
        view->setCheckable(true);
        view->setData(tag++);
        views->addAction(view);
    }
    acDay->setChecked(true);
    // The export actions number again from 0, in menu order, giving the tags acExportExecute
    // takes: 0 HTML up to 3 text.
    tag = 0;
    for (QAction *format : {acExportHTML, acExportXML, acExportExcel, acExportText})
        format->setData(tag++);
}

void TfrmMainAgenda::Ui::buildMenus(QDialog &window)
{
    mainMenu = new QMenuBar(&window);
    mainMenu->setObjectName(u"mainMenu"_s);
    QMenu *file = mainMenu->addMenu(u"&File"_s);
    QMenu *exports = file->addMenu(u"Esporta..."_s);
    exports->addActions({acExportHTML, acExportXML, acExportExcel, acExportText});
    file->addAction(acPrintPreview);
    file->addAction(acPrinting);
    file->addSeparator();
    file->addAction(acExit);
    QMenu *view = mainMenu->addMenu(u"&Vista Agenda"_s);
    view->addActions({acDay, acWorkWeek, acWeek});
    view->addSeparator();
    view->addAction(actToday);
    QMenu *options = mainMenu->addMenu(u"&Opzioni"_s);
    options->addAction(acPersLabels);

    toolBar = new QToolBar(&window);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar holds the same action objects as the menus, so text, enabled and checked state
    // change in both places together.
    toolBar->addAction(actToday);
    toolBar->addSeparator();
    toolBar->addAction(acPrintPreview);
    toolBar->addAction(acPrinting);
    toolBar->addSeparator();
    toolBar->addActions({acDay, acWorkWeek, acWeek});
    toolBar->addSeparator();
    toolBar->addAction(acPersLabels);

    // The planner's item menu offers editing and deleting through the same actions as the side
    // buttons.
    DBPlanner->itemMenu()->addAction(acEdit);
    DBPlanner->itemMenu()->addAction(acDelete);
}

void TfrmMainAgenda::Ui::buildGrid(QDialog &window, db::DataSet *events)
{
    gridClienti = new db::DataSetGrid(events, &window);
    gridClienti->setObjectName(u"gridClienti"_s);
    // Listed in key order, as the table is read: no sorting by header.
    gridClienti->setHeaderClickHandler([](int) {});
    // With the click handler above doing nothing, the indicator is hidden as well, so no arrow
    // suggests an order the grid does not keep.
    gridClienti->horizontalHeader()->setSortIndicatorShown(false);
    gridClienti->setAlternatingRowColors(false);
    gridClienti->setFixedHeight(160);
    db::DataSetModel *model = gridClienti->dataModel();
    const auto dayDateTime = [](const QVariant &v) { return locale_it::formatDayDateTime(v.toDateTime()); };
    // Seven columns in field order, with no caption on ID and LABELCOLOR; their indexes 0 to 6
    // match the seven widths set below.
    model->addColumn(u"ID"_s, QString());
    model->addColumn(u"EVENT_START"_s, u"Inizio"_s).format = dayDateTime;
    model->addColumn(u"EVENT_FINISH"_s, u"Fine"_s).format = dayDateTime;
    model->addColumn(u"RAGSOCIALE"_s, u"Rag. Sociale"_s);
    model->addColumn(u"CAPTION"_s, u"Oggetto"_s);
    // simplified turns runs of spaces and line breaks into single spaces, so a note of several
    // lines fits on one grid row.
    model->addColumn(u"MESSAGE"_s, u"Note"_s).format = [](const QVariant &v) { return v.toString().simplified(); };
    model->addColumn(u"LABELCOLOR"_s, QString()).format = [](const QVariant &v) {
        return v.isNull() ? QString() : QString::number(v.toInt());
    };
    // The column name is ignored: every cell of a row with a valid label colour gets that colour
    // as background and black or white text, and rows with no colour keep the grid's own look.
    model->setStyler([](const db::DataSet &table, int row, const QString &, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const QVariant value = table.valueAt(row, u"LABELCOLOR"_s);
        if (value.isNull())
            return {};
        const QColor color = locale_it::colorFromWindows(value.toInt());
        if (!color.isValid())
            return {};
        return role == Qt::BackgroundRole ? QVariant(color) : QVariant(readableOn(color));
    });
    // The given widths, wide enough for a whole start and end in this font.
    const int dateWidth = gridClienti->fontMetrics().horizontalAdvance(u"mer 00/00/0000 00:00"_s) + 16;
    // The date columns take the larger of their set width and the measured one: a measured 150
    // gives 150 to both, while a measured 120 leaves 135 and 133.
    gridClienti->setColumnWidths({46, std::max(135, dateWidth), std::max(133, dateWidth), 75, 332, 199, 200});
    // Column 5 is the note column (MESSAGE).
    gridClienti->setSpareWidthColumn(5);
}

QHBoxLayout *TfrmMainAgenda::Ui::buildMiddle(QDialog &window)
{
    // Each button mirrors its action: caption, hint, enabled state.
    auto button = [&window](const QString &name, QAction *action) {
        auto *b = new QPushButton(action->text(), &window);
        b->setObjectName(name);
        b->setToolTip(action->toolTip());
        // With autoDefault off, focusing one of these buttons does not make it the dialog's
        // default button for Enter.
        b->setAutoDefault(false);
        b->setEnabled(action->isEnabled());
        QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
        // QAction::changed is emitted for changes of the enabled state too, so each button keeps
        // following its action after the copy made above.
        QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        return b;
    };
    btNuovo = button(u"btNuovo"_s, acNew);
    btEdit = button(u"btEdit"_s, acEdit);
    btDelete = button(u"btDelete"_s, acDelete);

    auto *side = new QVBoxLayout;
    side->addWidget(MonthCalendar);
    side->addSpacing(8);
    for (QPushButton *b : {btNuovo, btEdit, btDelete})
        side->addWidget(b);
    side->addStretch(1);
    // The planner takes the width (stretch 1); the calendar and buttons keep their own width on
    // the right, pushed to the top by the stretch.
    auto *middle = new QHBoxLayout;
    middle->addWidget(DBPlanner, 1);
    middle->addLayout(side);
    return middle;
}
