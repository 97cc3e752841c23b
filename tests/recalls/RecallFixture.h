/*
 * Shared fixture for the recall tests. RecallTest fills the test database with customers, vehicles
 * and seven tyre sets, opens the recall window over the test context and keeps that window's named
 * children in `ui`. Helpers tick rows through the grid, read the ticks back, catch a named modal
 * dialog while an action runs, count event-loop turns during a send, and collect the messages the
 * dialog layer recorded. Call insertFixture, then openWindow, before any helper that reads `ui`.
 * TearDown drops the window before the base context goes.
 */
#pragma once

#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "messaging/RichiamiU.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/ContextTest.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// The recall search's parts, found by their names.
struct RecallParts
{
    // Each member is a child of w looked up by object name, so a RecallParts is usable only while
    // w lives; openWindow rebuilds it whenever it replaces the window.
    explicit RecallParts(const QObject &w)
        : qryStock(testsupport::part<db::DataSet>(w, u"qryStock"_s))
        , AdvgridStock(testsupport::part<db::DataSetGrid>(w, u"AdvgridStock"_s))
        , gbDettagli(testsupport::part<QGroupBox>(w, u"gbDettagli"_s))
        , btnCerca(testsupport::part<QPushButton>(w, u"btnCerca"_s))
        , btnReset(testsupport::part<QPushButton>(w, u"btnReset"_s))
        , btnInviaSMS(testsupport::part<QPushButton>(w, u"btnInviaSMS"_s))
        , btnInvioEmail(testsupport::part<QPushButton>(w, u"btnInvioEmail"_s))
        , btExportExcel(testsupport::part<QPushButton>(w, u"btExportExcel"_s))
        , lblSelTutti(testsupport::part<QLabel>(w, u"lblSelTutti"_s))
        , lblSelNessuno(testsupport::part<QLabel>(w, u"lblSelNessuno"_s))
        , teCodiceCliente(testsupport::part<QLineEdit>(w, u"teCodiceCliente"_s))
        , teRagioneSociale(testsupport::part<QLineEdit>(w, u"teRagioneSociale"_s))
        , teTarga(testsupport::part<QLineEdit>(w, u"teTarga"_s))
        , teUbiDa(testsupport::part<QLineEdit>(w, u"teUbiDa"_s))
        , teUbiA(testsupport::part<QLineEdit>(w, u"teUbiA"_s))
        , teUsuraDa(testsupport::part<QLineEdit>(w, u"teUsuraDa"_s))
        , teUsuraA(testsupport::part<QLineEdit>(w, u"teUsuraA"_s))
        , cbTipoGomme(testsupport::part<LookupComboBox>(w, u"cbTipoGomme"_s))
        , cbStockMontateButtons(testsupport::part<QButtonGroup>(w, u"cbStockMontateButtons"_s))
        , cbSoloCellEmailButtons(testsupport::part<QButtonGroup>(w, u"cbSoloCellEmailButtons"_s))
    {
    }
    db::DataSet *qryStock;
    db::DataSetGrid *AdvgridStock;
    QGroupBox *gbDettagli;
    QPushButton *btnCerca, *btnReset, *btnInviaSMS, *btnInvioEmail, *btExportExcel;
    QLabel *lblSelTutti, *lblSelNessuno;
    QLineEdit *teCodiceCliente, *teRagioneSociale, *teTarga, *teUbiDa, *teUbiA, *teUsuraDa, *teUsuraA;
    LookupComboBox *cbTipoGomme;
    // cbSoloCellEmailButtons uses ids 0 for all, 1 for e-mail only and 2 for mobile only;
    // cbStockMontateButtons also starts at id 0.
    QButtonGroup *cbStockMontateButtons, *cbSoloCellEmailButtons;
};

// Customers with and without a mobile number or an e-mail address (blank
// ones among them), their vehicles and seven tyre sets that differ in depot
// location and tread depth.
class RecallTest : public testsupport::ContextTest
{
protected:
    // The window is destroyed before the base tear-down, so it never outlives the context it was
    // built on.
    void TearDown() override
    {
        window.reset();
        ContextTest::TearDown();
    }

    void insertFixture()
    {
        // Customer 00004 has a mobile of only blanks and an empty e-mail, and 00002 and 00003 each
        // lack one of the two, so both "no contact" paths are covered.
        const QStringList sql = {
            u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s,
            u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('AUTO', 'Autovettura')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, CELLULARE, EMAIL) "
            "values ('00001', 'ROSSI SRL', 'Mario', '333 111 2222', 'rossi@example.it')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, CELLULARE) values ('00002', 'BIANCHI', '+39 333 444')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, EMAIL) values ('00003', 'VERDI', 'verdi@example.it')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, CELLULARE, EMAIL) values ('00004', 'NERI', '   ', '')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, CELLULARE, EMAIL) "
            "values ('00005', 'GIALLI', '0039 347 555', 'gialli@example.it')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('AA111AA', '00001')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('BB222BB', '00002')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('CC333CC', '00003')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('DD444DD', '00004')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('EE555EE', '00005')"_s,
        };
        // Lookup rows and customers go in before the vehicles and sets that refer to them.
        for (const QString &s : sql)
            testDb.exec(s);
        // One statement template whose %1 takes each set's column values.
        const QString set = u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, "
                            "COD_RAGGIO, COD_MARCA, COD_CATEGORIA, FLG_COMPLETE, FLG_STOCK, FLG_MONTATE, UBICAZIONE, "
                            "UBICAZIONE_2, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST) values (%1)"_s;
        // Set 6 has no depths at all, set 7 has no plate and so no customer, and set 4 has only a
        // second location.
        const QStringList sets = {
            u"1, 'AA111AA', 'INV', '205', '55', '16', 'MICH', 'AUTO', 'S', 'S', 'N', 'A01', null, 5, 5, 5, 5"_s,
            u"2, 'AA111AA', 'EST', '205', '55', '16', 'MICH', null, 'N', 'N', 'S', 'B05', null, 2.5, 3, 3, 3"_s,
            u"3, 'BB222BB', 'INV', '195', '65', '15', null, null, 'S', 'S', 'N', 'B10', 'C01', 0, 4, 4, 4"_s,
            u"4, 'CC333CC', 'INV', '195', '65', '15', null, null, 'N', 'S', 'N', null, 'B10', 3.5, 6, 6, 6"_s,
            u"5, 'DD444DD', 'EST', '225', '45', '17', null, null, 'N', 'N', 'S', 'C20', null, 1, 1, 1, 1"_s,
            u"6, 'EE555EE', 'INV', '225', '45', '17', null, null, 'N', 'S', 'N', 'B07', null, null, null, null, null"_s,
            u"7, null, 'EST', '205', '55', '16', null, null, 'N', 'S', 'N', 'B10', null, 8, 8, 8, 8"_s,
        };
        // The values are pasted into the statement text, since they are fixed test literals.
        for (const QString &values : sets)
            testDb.exec(set.arg(values));
    }

    TfrmRichiami &openWindow()
    {
        // Runs before the window is built, after the fixture rows are already in place.
        reopenLookups();
        // Replaces any window from an earlier call in the same test.
        window = std::make_unique<TfrmRichiami>(context());
        // Rebinds the parts to the new window, so pointers from an earlier window are no longer
        // reachable through `ui`.
        ui.emplace(*window);
        return *window;
    }

    // Keys of every row the list holds, sorted.
    static std::vector<int> listedIds(db::DataSet &ds) { return listedKeys(ds, u"ID_TRENO_GOMMA"_s); }

    // Ticks (or clears) the row of a set with a click on its "Sel." box.
    void tick(TfrmRichiami &w, int id, bool on = true)
    {
        // The window is shown and awaited once, so the check box click lands on an exposed grid.
        if (!w.isVisible()) {
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        }
        QAbstractItemModel *model = ui->AdvgridStock->model();
        // Fetches every batch, so each data set record has a grid row before the scan.
        while (model->canFetchMore({}))
            model->fetchMore({});
        db::DataSet &ds = *ui->qryStock;
        const int idx = ds.fieldIndex(u"ID_TRENO_GOMMA"_s);
        // The record's position in the data set is used as the grid row.
        for (int row = 0; row < ds.recordCount(); ++row) {
            if (ds.valueAt(row, idx).toInt() == id) {
                const QModelIndex box = model->index(row, 0);
                // An ASSERT here returns only from this helper, not from the calling test.
                ASSERT_TRUE(model->flags(box) & Qt::ItemIsUserCheckable);
                // Clicks only when the state differs, so clearing an unticked set does nothing.
                if ((box.data(Qt::CheckStateRole).toInt() == Qt::Checked) != on)
                    testsupport::clickCheckBox(ui->AdvgridStock, box);
                ASSERT_EQ(box.data(Qt::CheckStateRole).toInt() == Qt::Checked, on) << "set " << id;
                return;
            }
        }
        // Reached only when no listed record has the key.
        FAIL() << "set " << id << " not listed";
    }

    // The ticks as the grid shows them, by set key.
    std::vector<int> tickedInGrid()
    {
        // Reads the check state the grid shows, not any list the window keeps.
        std::vector<int> ids;
        QAbstractItemModel *model = ui->AdvgridStock->model();
        while (model->canFetchMore({}))
            model->fetchMore({});
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                ids.push_back(ui->qryStock->valueAt(row, u"ID_TRENO_GOMMA"_s).toInt());
        // Sorted to match expectations given in ascending order, whatever order the grid rows are
        // in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Runs `action`, which shows a modal window named `name`; `inside` gets
    // that window while it is open, then it is closed. False when none opened.
    static bool withModal(const QString &name, const std::function<void()> &action,
                          const std::function<void(QDialog &)> &inside)
    {
        // The modal opened by the action runs its own event loop, which keeps serving this 10 ms
        // timer while the dialog is up.
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(w);
                // `seen` makes sure `inside` runs once even if the dialog is still visible on a
                // later tick.
                if (dialog && dialog->objectName() == name && dialog->isVisible() && !seen) {
                    seen = true;
                    poll.stop();
                    inside(*dialog);
                    // Closing the dialog ends its event loop, so `action` can return.
                    dialog->close();
                    return;
                }
            }
        });
        poll.start();
        action();
        // Stops polling also when no matching dialog appeared.
        poll.stop();
        // False means the action returned without that dialog ever being visible.
        return seen;
    }

    // The recipient list's lines as "customer=value".
    static QStringList lines(const QTableWidget &list)
    {
        // Each row's first two cells, for example "BIANCHI=+39 333 444"; both cells must exist.
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row)
            out << list.item(row, 0)->text() + u'=' + list.item(row, 1)->text();
        return out;
    }

    // Runs `action` (a send) with a 50 ms timer beside it: how often the
    // event loop served the timer meanwhile, and whether the window's
    // progress box showed. `onTick` may act on each tick.
    struct Served
    {
        int ticks = 0;
        bool progressShown = false;
    };
    static Served whileServed(QWidget &window, const std::function<void()> &action,
                              const std::function<void(int tick, QProgressDialog *progress)> &onTick = {})
    {
        // The timer only fires when something inside `action` spins the event loop, so zero ticks
        // means the send ran without yielding.
        Served served;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++served.ticks;
            // Looked up on every tick because the progress box may be created only during the
            // send.
            auto *progress = window.findChild<QProgressDialog *>(u"progressInvio"_s);
            // Once seen visible, progressShown stays true even after the box hides.
            served.progressShown = served.progressShown || (progress && progress->isVisible());
            if (onTick)
                onTick(served.ticks, progress);
        });
        timer.start(50);
        // The timer is destroyed on return, so no tick can come after the count is taken.
        action();
        return served;
    }

    static QStringList messages()
    {
        // The texts of every message the dialog layer recorded since its last reset, in order.
        QStringList texts;
        for (const auto &shown : rovenzia::Dialogs::shownMessages())
            texts << shown.text;
        return texts;
    }

    // Owns the window under test; null until openWindow.
    std::unique_ptr<TfrmRichiami> window;
    // Empty until openWindow binds it to the current window.
    std::optional<RecallParts> ui;
};
