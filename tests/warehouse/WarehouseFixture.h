/*
 * A gtest fixture for the warehouse search window. insertFixture writes lookup rows and six
 * articles into testDb; openWindow then builds a TfrmRicercaMagazzino on the test context and
 * binds WarehouseParts to its named children. The remaining helpers read back what the window
 * holds: the listed keys, the messages Dialogs recorded and the article count. Tests insert their
 * rows before openWindow, because the window lists the articles when it opens. ui is usable only
 * after openWindow.
 */
#pragma once

#include "database/DataSet.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "platform/widgets/Dialogs.h"
#include "sales/RicercaMagazzinoU.h"
#include "tests/support/ContextTest.h"
#include "tests/support/WindowParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// The warehouse search's parts, found by their names.
struct WarehouseParts
{
    // Each pointer is looked up by object name through testsupport::part. The pointers are not
    // owned and point into the window, so they last only as long as that window does.
    explicit WarehouseParts(const QObject &w)
        : qryMagazzino(testsupport::part<db::DataSet>(w, u"qryMagazzino"_s))
        , DBAdvGrid1(testsupport::part<db::DataSetGrid>(w, u"DBAdvGrid1"_s))
        , btnCerca(testsupport::part<QPushButton>(w, u"btnCerca"_s))
        , btnReset(testsupport::part<QPushButton>(w, u"btnReset"_s))
        , btnNuovo(testsupport::part<QPushButton>(w, u"btnNuovo"_s))
        , btnModifica(testsupport::part<QPushButton>(w, u"btnModifica"_s))
        , btnElimina(testsupport::part<QPushButton>(w, u"btnElimina"_s))
        , teCodArticolo(testsupport::part<QLineEdit>(w, u"teCodArticolo"_s))
        , teRicercaLibera(testsupport::part<QLineEdit>(w, u"teRicercaLibera"_s))
        , teUbiDa(testsupport::part<QLineEdit>(w, u"teUbiDa"_s))
        , teUbiA(testsupport::part<QLineEdit>(w, u"teUbiA"_s))
        , cbMarca(testsupport::part<LookupComboBox>(w, u"cbMarca"_s))
        , cbRaggio(testsupport::part<LookupComboBox>(w, u"cbRaggio"_s))
        , cbLarghezza(testsupport::part<LookupComboBox>(w, u"cbLarghezza"_s))
        , cbTipoGomme(testsupport::part<LookupComboBox>(w, u"cbTipoGomme"_s))
        , cbGiacenzaPos(testsupport::part<QCheckBox>(w, u"cbGiacenzaPos"_s))
        , cbKitSoloGommeButtons(testsupport::part<QButtonGroup>(w, u"cbKitSoloGommeButtons"_s))
    {
    }
    db::DataSet *qryMagazzino;
    db::DataSetGrid *DBAdvGrid1;
    QPushButton *btnCerca, *btnReset, *btnNuovo, *btnModifica, *btnElimina;
    QLineEdit *teCodArticolo, *teRicercaLibera, *teUbiDa, *teUbiA;
    LookupComboBox *cbMarca, *cbRaggio, *cbLarghezza, *cbTipoGomme;
    QCheckBox *cbGiacenzaPos;
    QButtonGroup *cbKitSoloGommeButtons;
};

// Lookups whose codes differ from what their boxes show, and six articles
// that differ where the warehouse filters look.
class WarehouseTest : public testsupport::ContextTest
{
protected:
    // The window is built on context(), so it is destroyed here before the base class tears down
    // what ContextTest set up.
    void TearDown() override
    {
        window.reset();
        ContextTest::TearDown();
    }

    // Lookup codes differ from their values (L205 against 205), so tests can tell a code from what
    // a box shows. The articles cover codes that differ only in case, "%" and "_" in codes and
    // search keys, apostrophes, a leading blank, an SQL fragment, a null brand and location, zero
    // and negative stock, and the price 10.125 for rounding.
    void insertFixture()
    {
        const QStringList lookups = {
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
        };
        for (const QString &s : lookups)
            testDb.exec(s);
        // arg fills the single %1 once and does not rescan what it inserted. So article 4's code
        // 'X%1' is stored as written.
        const QString article =
            u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_RICERCA, COD_MARCA, COD_LARGHEZZA, "
            "COD_ALTEZZA, COD_RAGGIO, COD_TIPO_GOMME, COD_CATEGORIA, RINFORZATO, FLG_COMPLETE, UBICAZIONE, GIACENZA, "
            "PREZZO_LISTINO, DESCRIZIONE) values (%1)"_s;
        const QStringList articles = {
            u"1, 'P205-55-16', 'PIRELLI CINTURATO', 'PIR', 'L205', 'A55', 'R16', 'EST', 'AUTO', '0', 'S', 'A1', 4, "
            "100, 'Pirelli Cinturato P7'"_s,
            u"2, 'm195', 'MICHELIN ALPIN', 'MICH', 'L195', 'A65', 'R15', 'INV', null, '0', 'N', 'B10', 0, 80.5, "
            "'Michelin Alpin 6'"_s,
            u"3, 'M205I', 'mich l''alpin', 'MICH', 'L205', 'A55', 'R16', 'INV', null, '1', 'S', 'B12', -2, 120, "
            "'Michelin L''Alpin'"_s,
            u"4, 'X%1', 'SCONTO 50% _X', 'PIR', 'L225', 'A45', 'R17', 'EST', null, '0', 'N', 'b11', 10, 55, "
            "'Fine serie'"_s,
            u"5, 'G_1', ' AB spazio', null, 'L205', 'A65', 'R16', 'EST', null, '0', 'S', 'C1', 1, 10.125, "
            "'Senza marca'"_s,
            u"6, 'SQL', 'X''); DELETE FROM G_MAGAZZINO; --', 'PIR', 'L195', 'A45', 'R15', 'EST', null, '0', 'N', "
            "null, 0, 1, 'Frammento'"_s,
        };
        for (const QString &values : articles)
            testDb.exec(article.arg(values));
    }

    // reopenLookups runs before the window is built. Assigning window destroys any earlier window,
    // and ui is emplaced again on the new one, so tests that open the window twice get fresh
    // parts.
    TfrmRicercaMagazzino &openWindow()
    {
        reopenLookups();
        window = std::make_unique<TfrmRicercaMagazzino>(context());
        ui.emplace(*window);
        return *window;
    }

    // The current login state is copied and only these four fields are overwritten, so its other
    // fields are kept. Tests call this before openWindow, which reads the rights when it builds
    // its buttons.
    void loginAs(const QString &user, bool admin)
    {
        rovenzia::LoginState state = context().login();
        state.enabled = true;
        state.userConnected = true;
        state.isAdmin = admin;
        state.currentUser = user;
        context().setLogin(state);
    }

    int articleCount() { return testDb.value(u"select count(*) from G_MAGAZZINO"_s).toInt(); }

    // Keys of every row the list holds, sorted.
    static std::vector<int> listedIds(db::DataSet &ds)
    {
        // Fetches every row first, so rows beyond the first fetch count too. Sorting makes the
        // result independent of the grid's sort and filter order, and an empty list gives an empty
        // vector.
        ds.fetchAll();
        std::vector<int> ids;
        const int idx = ds.fieldIndex(u"ID_MAGAZZINO"_s);
        for (int row = 0; row < ds.recordCount(); ++row)
            ids.push_back(ds.valueAt(row, idx).toInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Texts of every message Dialogs recorded, in the order they were shown.
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto &m : rovenzia::Dialogs::shownMessages())
            texts.append(m.text);
        return texts;
    }

    std::unique_ptr<TfrmRicercaMagazzino> window;
    // Empty until openWindow.
    std::optional<WarehouseParts> ui;
};
