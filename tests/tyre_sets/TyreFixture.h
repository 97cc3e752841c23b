/*
 * A gtest fixture for the tyre-set tests. SetUp makes dialogs scripted, records documents in
 * openedDocuments instead of opening them, fills the test database through the overridable seed(),
 * writes the database path into the settings and connects a new AppContext from them. Because
 * seed() runs before the connection, a subclass decides what the context finds when it connects.
 * The helpers write GOMME rows directly, read values through a second connection, list the texts
 * of scripted messages and pick lookup entries by code. TearDown closes any leftover modal
 * windows, then clears the recorder, the context and the dialog state.
 */
#pragma once

// A connected application context over a fresh database with a workshop's
// lookups, customers and vehicles; scripted dialogs; a recorder for the
// documents the program would open; a script for modal windows.

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/Database.h"
#include "platform/Shell.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowParts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

using testsupport::ModalScript;
using testsupport::part;

class TyreTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // Set before anything opens a window, so no message box can block a test. The reset drops
        // any messages and answers left over from an earlier test.
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        // The recorder captures this fixture. It returns true so the program carries on as if the
        // document had opened.
        rovenzia::setDocumentOpener([this](const QString &path) {
            openedDocuments.append(path);
            return true;
        });
        seed();
        // The settings now point at the test database, so the connection below goes where the
        // program itself would go.
        WriteSetting(u"DatabaseName"_s, testDb.path());
        // Connected the way the program connects: from the settings.
        m_context = std::make_unique<rovenzia::AppContext>();
        m_context->loadConnectionSettings(QCoreApplication::applicationDirPath());
        m_context->connectDatabase();
        // A fatal failure here stops the test before its body runs on a context that is not
        // connected.
        ASSERT_TRUE(m_context->isConnected());
    }

    void TearDown() override
    {
        // Closes the topmost modal window up to ten times. The bound ends the loop if a window
        // refuses to close.
        for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
        // Cleared because the lambda captures this, and the fixture is about to be destroyed.
        rovenzia::setDocumentOpener({});
        m_context.reset();
        rovenzia::Dialogs::reset();
    }

    // Two widths, two heights, two rims, one category, two brands, two customers and three
    // vehicles. Doubled quotes store one quote, so the plate 'AB''12' is stored as AB'12. Only
    // AB123CD gets a tyre type, EST.
    virtual void seed()
    {
        for (const char *sql : {
                 "insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('205', 205)",
                 "insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('225', 225)",
                 "insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('55', 55)",
                 "insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('45', 45)",
                 "insert into RAGGIO (COD_RAGGIO, VALORE) values ('16', 16)",
                 "insert into RAGGIO (COD_RAGGIO, VALORE) values ('17', 17)",
                 "insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('91V', 'Carico 91 - V')",
                 "insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')",
                 "insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')",
                 "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA,"
                 " TELEFONO, CELLULARE, EMAIL) values ('00001', 'Rossi', 'Mario', 'Via Roma 1', '20100', 'Milano',"
                 " 'MI', '02 123456', '333 1234567', 'mario.rossi@example.it')",
                 "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00002', 'D''Amico Trasporti')",
                 "insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO, COD_TIPO_GOMME) values ('AB123CD', "
                 "'00001', 'Fiat', 'Panda', 'EST')",
                 "insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('ZZ999ZZ', '00001', "
                 "'Lancia', 'Ypsilon')",
                 "insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AB''12', '00002', 'Iveco', "
                 "'Daily')",
             })
            testDb.exec(QString::fromUtf8(sql));
    }

    // Describes one GOMME row. Flags are "S" or "N", and the defaults give a set that is neither
    // stored nor mounted, 205/55 R16, 6.5 deep.
    struct Set
    {
        // A null plate is passed as SQL NULL, not as an empty string.
        QString plate;
        QString tyreType;
        QString stock = u"N"_s;
        QString mounted = u"N"_s;
        QString width = u"205"_s, aspectRatio = u"55"_s, rim = u"16"_s;
        // The same depth is written to all four BATTI columns.
        double depth = 6.5;
        QString note;
    };
    // A set written straight into the table; gives its key.
    int addSet(const Set &s)
    {
        // Every row gets brand MICH, category 91V, FLG_COMPLETE 'S' and location A-12. The note
        // goes only into NOTE_DX_POST, and an empty note is stored as NULL. The returning clause
        // hands back the new key.
        const QVariantMap out = testDb.database().execute(
            u"insert into GOMME (TARGA, COD_TIPO_GOMME, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO,"
            " COD_CATEGORIA, FLG_COMPLETE, FLG_STOCK, FLG_MONTATE, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST,"
            " BATTI_DX_POST, UBICAZIONE, NOTE_DX_POST) values (:targa, :tipo, 'MICH', :w, :a, :r, '91V', 'S',"
            " :stock, :montate, :d, :d, :d, :d, 'A-12', :note) returning ID_TRENO_GOMMA"_s,
            {{u"targa"_s, s.plate.isNull() ? QVariant() : QVariant(s.plate)},
             {u"tipo"_s, s.tyreType},
             {u"w"_s, s.width},
             {u"a"_s, s.aspectRatio},
             {u"r"_s, s.rim},
             {u"stock"_s, s.stock},
             {u"montate"_s, s.mounted},
             {u"d"_s, s.depth},
             {u"note"_s, s.note.isEmpty() ? QVariant() : QVariant(s.note)}});
        // If the key is missing from the map, toInt on the invalid QVariant gives 0.
        return out.value(u"ID_TRENO_GOMMA"_s).toInt();
    }
    // A mounted set with the default 6.5 depth, not in stock.
    int mounted(const QString &plate, const QString &tyreType)
    {
        Set s;
        s.plate = plate;
        s.tyreType = tyreType;
        s.mounted = u"S"_s;
        return addSet(s);
    }
    // A stored set: FLG_STOCK 'S' and a depth of 2.5, shallower than the default.
    int stored(const QString &plate, const QString &tyreType)
    {
        Set s;
        s.plate = plate;
        s.tyreType = tyreType;
        s.stock = u"S"_s;
        s.depth = 2.5;
        return addSet(s);
    }

    // A value as another workstation reads it: through its own connection.
    QVariant committed(const QString &sql, const QVariantMap &params = {})
    {
        // A connection is opened on each call and released when other goes out of scope.
        auto other = testDb.secondConnection();
        return other->selectValue(sql, params);
    }

    // Texts come in the order shownMessages returns them and cover everything since the last
    // Dialogs::reset. The tests compare whole lists, so both order and count matter.
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto &m : rovenzia::Dialogs::shownMessages())
            texts.append(m.text);
        return texts;
    }

    static void chooseLookup(QComboBox *combo, const QString &code)
    {
        // findData searches item data, the code, not the displayed text, and gives -1 when the
        // code is absent. The assert then returns only from this helper, printing the code, and
        // the calling test carries on.
        const int i = combo->findData(code);
        ASSERT_GE(i, 0) << code.toStdString();
        combo->setCurrentIndex(i);
    }

    rovenzia::AppContext &context() { return *m_context; }

    // Owned here so TearDown can destroy it before the dialog state is reset.
    std::unique_ptr<rovenzia::AppContext> m_context;
    QStringList openedDocuments;
};
