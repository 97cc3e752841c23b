#pragma once

#include "agenda/EventEditorU.h"
#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "database/DataSet.h"
#include "platform/SettingsStore.h"
#include "platform/planner/Planner.h"
#include "tests/support/ContextTest.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace agendatest {

// Wednesday 7 May 2025, 10:00: "today" for every agenda test.
inline const QDate today(2025, 5, 7);
inline const QDate monday(2025, 5, 5);

inline QDateTime at(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// The agenda over a fresh database with today fixed, its own label store on
// an empty "Labels" key, and its data open on today (as the main menu
// opens it).
class AgendaTest : public testsupport::ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        QFile::remove(rovenzia::SettingsStore().fileForKey(TfrmPersLabels::settingsKey()));
        context().setClock([] { return at(today, 10); });
    }
    void TearDown() override
    {
        agenda.reset();
        labels.reset();
        ContextTest::TearDown();
    }

    // Creates the windows and opens the data (fixture rows first).
    void openAgenda()
    {
        labels = std::make_unique<TfrmPersLabels>(context());
        agenda = std::make_unique<TfrmMainAgenda>(context());
        agenda->setLabelStore(labels.get());
        agenda->ApriDati(true);
        agenda->VaiAOggi();
    }

    void addCustomer(const QString &code, const QString &name, const QString &phone = QString())
    {
        testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, TELEFONO, INDIRIZZO, CAP, LOCALITA, "
                    u"PROVINCIA) values (:c, :n, :t, 'VIA ROMA 1', '20100', 'MILANO', 'MI')"_s,
                    {{u"c"_s, code}, {u"n"_s, name}, {u"t"_s, phone}});
    }
    void addVehicle(const QString &plate, const QString &customer, const QString &model = u"PANDA"_s)
    {
        testDb.exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values (:t, :c, 'FIAT', :m)"_s,
                    {{u"t"_s, plate}, {u"c"_s, customer}, {u"m"_s, model}});
    }
    void addMountedSet(const QString &plate, const QString &location)
    {
        testDb.exec(u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK, UBICAZIONE) "
                    u"values (:t, 'EST', 'S', 'N', :u)"_s,
                    {{u"t"_s, plate}, {u"u"_s, location}});
    }
    // An appointment row with its own key.
    void addEvent(int id, const QDateTime &start, const QDateTime &end, const QString &caption,
                  const QString &customer = QString(), const QString &plate = QString(), int color = 1475574,
                  const QString &customerCode = QString(), const QString &notes = QString())
    {
        testDb.exec(u"insert into AGD_EVENTS (ID, EVENT_START, EVENT_FINISH, CAPTION, RAGSOCIALE, TARGA, LABELCOLOR, "
                    u"IDCLIENTE, MESSAGE) values (:i, :s, :e, :c, :r, :t, :l, :k, :m)"_s,
                    {{u"i"_s, id},
                     {u"s"_s, start},
                     {u"e"_s, end},
                     {u"c"_s, caption},
                     {u"r"_s, customer.isNull() ? QVariant() : QVariant(customer)},
                     {u"t"_s, plate.isNull() ? QVariant() : QVariant(plate)},
                     {u"l"_s, color},
                     {u"k"_s, customerCode.isNull() ? QVariant() : QVariant(customerCode)},
                     {u"m"_s, notes.isNull() ? QVariant() : QVariant(notes)}});
    }
    QVariant eventValue(int id, const QString &column)
    {
        return testDb.value(u"select %1 from AGD_EVENTS where ID = :i"_s.arg(column), {{u"i"_s, id}});
    }
    int eventCount() { return testDb.value(u"select count(*) from AGD_EVENTS"_s).toInt(); }
    // The last key the key procedure handed out.
    int lastIssuedKey() { return testDb.value(u"select gen_id(GEN_AGD_EVENTS_ID, 0) from RDB$DATABASE"_s).toInt(); }

    // Runs `act` on the appointment editor once it is shown; the watchdog
    // closes it when the test forgets to.
    void onEditor(std::function<void(TcxSchedulerEventCustomEditor &)> act)
    {
        m_editorActions.push_back(std::move(act));
        if (m_editorActions.size() == 1)
            QTimer::singleShot(0, qApp, [this] { pollEditor(); });
    }
    int editorsSeen() const { return m_editorsSeen; }

    // The texts of the messages shown so far.
    static QStringList messages()
    {
        QStringList texts;
        for (const auto &shown : rovenzia::Dialogs::shownMessages())
            texts << shown.text;
        return texts;
    }

    template <class T>
    T *child(QObject &parent, const QString &name)
    {
        T *found = parent.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The planner's shown days and the calendar's date.
    QDate firstDay() const { return testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->firstDate(); }
    int dayCount() const { return testsupport::part<rovenzia::Planner>(*agenda, u"DBPlanner"_s)->dayCount(); }

    std::unique_ptr<TfrmPersLabels> labels;
    std::unique_ptr<TfrmMainAgenda> agenda;

private:
    void pollEditor()
    {
        auto *editor = qobject_cast<TcxSchedulerEventCustomEditor *>(QApplication::activeModalWidget());
        if (!editor || !editor->isVisible()) {
            if (++m_polls > 500) { // 5 seconds: give up, the test fails on what it expected
                m_editorActions.clear();
                return;
            }
            QTimer::singleShot(10, qApp, [this] { pollEditor(); });
            return;
        }
        m_polls = 0;
        ++m_editorsSeen;
        auto act = std::move(m_editorActions.front());
        m_editorActions.erase(m_editorActions.begin());
        QPointer<TcxSchedulerEventCustomEditor> guard(editor);
        act(*editor);
        // An editor still open after its actions is closed with "Annulla".
        if (guard && guard->isVisible() && guard == QApplication::activeModalWidget() && m_editorActions.empty())
            testsupport::part<QPushButton>(*guard, u"btnCancel"_s)->click();
        if (!m_editorActions.empty())
            QTimer::singleShot(0, qApp, [this] { pollEditor(); });
    }

    std::vector<std::function<void(TcxSchedulerEventCustomEditor &)>> m_editorActions;
    int m_editorsSeen = 0;
    int m_polls = 0;
};

} // namespace agendatest
