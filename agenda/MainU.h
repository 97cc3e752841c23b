#pragma once

#include "agenda/AgendaDayIndex.h"
#include "platform/planner/PlannerModel.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCalendarWidget;
class QMenuBar;
class QPrinter;
class QPushButton;
class QToolBar;
class TfrmPersLabels;

namespace db {
class DataSet;
class DataSetGrid;
class StoredProc;
} // namespace db

namespace rovenzia {
class AppContext;
class Planner;
} // namespace rovenzia

namespace agenda {
struct ExportRow;
}

// The appointment book: a day planner over the appointments table with a
// month calendar beside it and a grid of every appointment below. Created
// once at start-up and kept for the run; its data is open only while the
// main menu shows it. It owns the appointment table and the customer and
// vehicle queries of the current appointment, which the appointment editor
// works on directly.
class TfrmMainAgenda : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmMainAgenda(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmMainAgenda() override;

    // The label store: label 1 colours new appointments, the editor shows its
    // labels and "Personalizzazione etichette" shows its window. Without one
    // handed in, the agenda makes its own.
    void setLabelStore(TfrmPersLabels *labels);
    TfrmPersLabels *labelStore();

    // Opens (true) or closes (false) the appointments and the current
    // appointment's customer and vehicles. Closing drops an unsaved edit.
    void ApriDati(bool open);
    // Today, and the calendar on the planner's first day.
    void VaiAOggi();
    // The given date: the calendar shows it, the planner its day or (five
    // and seven days) its week from Monday.
    void VaiAData(const QDate &date);
    // A new appointment over the selected cells, saved at once with its key,
    // then edited; dropped again, without a question, when the editor is not
    // closed with OK.
    void NuovoAppuntamento();
    // The editor on the table's current appointment; true when closed with OK.
    bool ModificaAppuntamento();
    // The required-field check, then the save of the current appointment.
    void ValidaESalva();

    // Tests print to a file: called on the printer before printing, in place
    // of the check for a default printer.
    void setPrinterSetup(std::function<void(QPrinter &)> setup) { m_printerSetup = std::move(setup); }
    // The appointments of the shown days, by start then key.
    std::vector<agenda::ExportRow> shownAppointments() const;

    // The appointment table and the current appointment's customer and
    // vehicles: the appointment editor works on them directly.
    db::DataSet *events() const { return tbEvents; }
    db::DataSet *customerDetails() const { return qClienti; }
    db::DataSet *vehicleDetails() const { return qVeicoli; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ui;
    void FormCreate();
    void FormShow();
    void createDataSets();
    void connectActions();
    void connectPlanner();
    // ---- handlers
    void actTodayExecute();
    void acChangeViewExecute(int tag); // 0 day, 1 five days, 2 seven days
    void acPrintingExecute();
    void acExportExecute(int tag); // 0 HTML, 1 XML, 2 Excel, 3 text
    void acExitExecute();
    void acPersLabelsExecute();
    void acNewExecute();
    void acEditExecute();
    void acDeleteExecute();
    void acEditUpdate();
    void DBPlannerItemDelete(qint64 key);
    void DBPlannerPlannerNext();
    void DBPlannerPlannerPrev();
    void MonthCalendarClick(const QDate &date);
    void gridClientiDblClick();
    // The table's hooks.
    void tbEventsAfterInsert();
    void tbEventsBeforePost();
    void tbEventsAfterPost();
    bool tbEventsBeforeDelete();
    void tbEventsAfterDelete();
    void tbEventsIDCLIENTEChange();

    // The row's item (key, times, label colour, texts).
    rovenzia::PlannerItem DBDaySourceFieldsToItem(int row) const;
    // The planner gets the items of the shown days only, found through the
    // days each appointment covers, read in one pass when the table opens.
    bool dayEntry(int row, agenda::DayIndex::Entry *entry) const;
    void buildDayIndex();
    // Indexes the row's appointment again; the planner shows or drops it.
    void indexRow(int row);
    // Gives the planner the items of its shown days (a reload: pictures
    // start again from the first).
    void loadItems();
    // The row of the appointment with the key, or -1; the table stays.
    int rowOfKey(qint64 key) const;
    // Moves the table to the appointment with the key; false when none has it.
    bool locateEvent(qint64 key);
    // Reads the item of the appointment with the key again from its row.
    void refreshItem(qint64 key);
    // Runs the customer and vehicle queries for the current appointment.
    void refreshDetails();
    void deleteEvent(qint64 key, bool ask);
    // Sets a text field cut to the size the agenda keeps for it.
    void setText(const QString &field, const QString &text, int size);

    db::DataSet *tbEvents = nullptr;
    db::DataSet *qClienti = nullptr;
    db::DataSet *qVeicoli = nullptr;
    std::unique_ptr<db::StoredProc> spCalcolaID;
    std::unique_ptr<Ui> ui;

    QPointer<TfrmPersLabels> m_labels;
    TfrmPersLabels *m_ownLabels = nullptr;
    std::function<void(QPrinter &)> m_printerSetup;
    bool m_confirmDelete = true;
    std::optional<qint64> m_deletingKey;
    bool m_dataOpening = false;
    struct Columns;
    std::unique_ptr<Columns> m_columns; // field indexes of the open table
    agenda::DayIndex m_dayIndex;
};
