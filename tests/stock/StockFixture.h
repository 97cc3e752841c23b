/*
 * Shared fixture for the stock tests. StockTest runs over a fresh database from ContextTest and
 * fills it with insertFixture or insertManySets. openWindow then builds the TfrmRicercaStock and
 * finds its named parts into StockParts. Rows must be inserted before openWindow, which reloads
 * the lookup lists, and the window lists every set as soon as it opens. The parts point into the
 * window, so they are valid only until the window is replaced or TearDown destroys it.
 */
#pragma once

#include "customers/RicercaStockU.h"
#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/ContextTest.h"
#include "tests/support/WindowParts.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// The stock list's parts, found by their names.
struct StockParts
{
    // Each part is found by object name among the window's children.
    explicit StockParts(const QObject &w)
        : qryStock(testsupport::part<db::DataSet>(w, u"qryStock"_s))
        , AdvgridStock(testsupport::part<db::DataSetGrid>(w, u"AdvgridStock"_s))
        , btnCerca(testsupport::part<QPushButton>(w, u"btnCerca"_s))
        , btnReset(testsupport::part<QPushButton>(w, u"btnReset"_s))
        , btnNuovo(testsupport::part<QPushButton>(w, u"btnNuovo"_s))
        , btnModifica(testsupport::part<QPushButton>(w, u"btnModifica"_s))
        , btnElimina(testsupport::part<QPushButton>(w, u"btnElimina"_s))
        , btnStampa(testsupport::part<QPushButton>(w, u"btnStampa"_s))
        , teTarga(testsupport::part<QLineEdit>(w, u"teTarga"_s))
        , cbLarghezza(testsupport::part<LookupComboBox>(w, u"cbLarghezza"_s))
        , cbTipoGomme(testsupport::part<LookupComboBox>(w, u"cbTipoGomme"_s))
        , cbStockMontateButtons(testsupport::part<QButtonGroup>(w, u"cbStockMontateButtons"_s))
    {
    }
    db::DataSet *qryStock;
    db::DataSetGrid *AdvgridStock;
    QPushButton *btnCerca, *btnReset, *btnNuovo, *btnModifica, *btnElimina, *btnStampa;
    QLineEdit *teTarga;
    LookupComboBox *cbLarghezza, *cbTipoGomme;
    QButtonGroup *cbStockMontateButtons;
};

// A stock window over a fresh database, with the configuration window as the
// data holder (connection and lookup lists) and scripted dialogs.
class StockTest : public testsupport::ContextTest
{
protected:
    void SetUp() override { ContextTest::SetUp(); }
    void TearDown() override
    {
        // The window goes first, while the context and database it uses still exist.
        window.reset();
        ContextTest::TearDown();
    }

    // Lookups, customers, vehicles and eight tyre sets that differ where the
    // filters look. Size codes differ from their values on purpose.
    void insertFixture()
    {
        // The awkward values are deliberate: names with an apostrophe, an SQL fragment, an
        // accented capital and a lower-case company, and plates with "%" and an apostrophe. A
        // doubled quote stores one apostrophe.
        const QStringList sql = {
            u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s,
            u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s,
            u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('AUTO', 'Autovettura')"_s,
            u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('L205', 205)"_s,
            u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('L195', 195)"_s,
            u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('L225', 225)"_s,
            u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('A55', 55)"_s,
            u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('A65', 65)"_s,
            u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('A45', 45)"_s,
            u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('R16', 16)"_s,
            u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('R15', 15)"_s,
            u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('R17', 17)"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME) values ('00001', 'ROSSI MARIO SRL', 'Mario')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00002', 'L''OFFICINA')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME) values ('00010', 'rossetti', 'Anna')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00003', 'X''); DELETE FROM GOMME; --')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00004', 'Èlite Gomme')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('AB123CD', '00001')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('EL1', '00004')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('ab999zz', '00010')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('XY%55', '00002')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE) values ('QU''OTE', '00003')"_s,
        };
        for (const QString &s : sql)
            testDb.exec(s);
        // %1 takes one set's values, in the column order listed here.
        const QString set = u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, "
                            "COD_RAGGIO, COD_MARCA, COD_CATEGORIA, FLG_COMPLETE, FLG_STOCK, FLG_MONTATE, UBICAZIONE, "
                            "UBICAZIONE_2, DATA_USATO) values (%1)"_s;
        // Set 3's 's' stock flag and set 6's 's' mounted flag test any-case flags. Set 4 has no
        // plate, set 5's plate has no vehicle, and set 8 is neither stock nor mounted. Sets 3, 4
        // and 6 fill UBICAZIONE_2.
        const QStringList sets = {
            u"1, 'AB123CD', 'EST', 'L205', 'A55', 'R16', 'MICH', 'AUTO', 'S', 'N', 'S', null, null, null"_s,
            u"2, 'AB123CD', 'INV', 'L205', 'A55', 'R16', 'PIR', null, 'N', 'S', 'N', 'B10', null, null"_s,
            u"3, 'ab999zz', 'INV', 'L195', 'A65', 'R15', 'MICH', null, 'S', 's', 'N', 'B12', 'C01', null"_s,
            u"4, null, 'EST', 'L205', 'A55', 'R16', null, null, 'N', 'S', 'N', 'A05', 'B12', null"_s,
            u"5, 'NOVEH1', 'EST', 'L195', 'A65', 'R15', null, null, 'N', 'S', 'N', 'b11', null, null"_s,
            u"6, 'XY%55', 'INV', 'L225', 'A45', 'R17', 'PIR', null, 'S', 'N', 's', null, 'B12', '2025-3-1'"_s,
            u"7, 'QU''OTE', 'EST', 'L195', 'A45', 'R16', null, null, 'N', 'S', 'N', 'D''1', null, null"_s,
            u"8, 'EL1', 'EST', 'L225', 'A45', 'R17', null, null, 'N', 'N', 'N', null, null, null"_s,
        };
        for (const QString &values : sets)
            testDb.exec(set.arg(values));
    }

    // `count` sets without a vehicle, plates P00001..., in one statement.
    void insertManySets(int count, int firstId = 1000)
    {
        // The recursive CTE yields 0..999, and the cross join gives n = a*1000 + b below count.
        // The key is firstId + n and the plate is 'P' plus n+1 padded to five digits: n=0 gives
        // P00001, n=59 gives P00060. At most a million rows can come out.
        testDb.exec(
            u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
            "COD_MARCA, FLG_COMPLETE, FLG_STOCK, FLG_MONTATE, UBICAZIONE, UBICAZIONE_2) "
            "with recursive n(i) as (select 0 from rdb$database union all select i + 1 from n where i < 999) "
            "select %1 + a.i * 1000 + b.i, 'P' || lpad(a.i * 1000 + b.i + 1, 5, '0'), 'EST', '205', '55', '16', "
            "'MICH', 'S', 'S', 'N', 'A' || b.i, 'B' || a.i from n a cross join n b "
            "where a.i * 1000 + b.i < %2"_s.arg(firstId)
                .arg(count));
    }

    TfrmRicercaStock &openWindow()
    {
        // Lookup lists are reloaded so the window's boxes see rows inserted after SetUp.
        reopenLookups();
        window = std::make_unique<TfrmRicercaStock>(context());
        // ui is rebuilt for each window, so its pointers always refer to the current one.
        ui.emplace(*window);
        return *window;
    }

    // Keys of every row the list holds, sorted.
    static std::vector<int> listedIds(db::DataSet &ds) { return listedKeys(ds, u"ID_TRENO_GOMMA"_s); }

    std::unique_ptr<TfrmRicercaStock> window;
    // ui stays empty until openWindow, so tests that use ui must open a window first.
    std::optional<StockParts> ui;
};
