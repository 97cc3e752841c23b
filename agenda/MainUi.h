#pragma once

#include "agenda/MainU.h"

class QHBoxLayout;

// The agenda's controls: the planner with its items, the month calendar and
// the appointment buttons beside it, the menu, the toolbar and their
// actions, the grid of every appointment below.
struct TfrmMainAgenda::Ui
{
    rovenzia::Planner *DBPlanner = nullptr;
    rovenzia::PlannerModel *DBDaySource = nullptr;
    QCalendarWidget *MonthCalendar = nullptr;
    db::DataSetGrid *gridClienti = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btEdit = nullptr;
    QPushButton *btDelete = nullptr;
    QMenuBar *mainMenu = nullptr;
    QToolBar *toolBar = nullptr;

    QAction *actToday = nullptr;
    QAction *acDay = nullptr;
    QAction *acWorkWeek = nullptr;
    QAction *acWeek = nullptr;
    QAction *acPrintPreview = nullptr;
    QAction *acPrinting = nullptr;
    QAction *acExportHTML = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportExcel = nullptr;
    QAction *acExportText = nullptr;
    QAction *acExit = nullptr;
    QAction *acPersLabels = nullptr;
    QAction *acNew = nullptr;
    QAction *acEdit = nullptr;
    QAction *acDelete = nullptr;

    // The grid lists the appointments of `events`.
    Ui(QDialog &window, db::DataSet *events);

private:
    void buildPlanner(QDialog &window);
    void buildActions(QDialog &window);
    void buildMenus(QDialog &window);
    void buildGrid(QDialog &window, db::DataSet *events);
    QHBoxLayout *buildMiddle(QDialog &window);
};
