/*
 * Base fixture for the customer window tests: each test gets a fresh database with lookup rows, an
 * application context over it, and dialogs that log messages and take queued answers. Helpers
 * insert customers, vehicles, sets and movements through parameterised statements. whenShown lets
 * a test act inside a modal window that a later call opens.
 */
#pragma once

#include "platform/widgets/Dialogs.h"
#include "tests/support/ContextTest.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// A fresh database with sizes, a category and a brand, the application
// context over it and scripted dialogs.
class CustomersTest : public testsupport::ContextTest
{
protected:
    void SetUp() override
    {
        // Dialogs are scripted and their log cleared before anything else, so no box from an
        // earlier test is counted.
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        for (const char *sql :
             {"insert into LARGHEZZA values ('205', 205)", "insert into LARGHEZZA values ('195', 195)",
              "insert into ALTEZZA values ('55', 55)", "insert into ALTEZZA values ('65', 65)",
              "insert into RAGGIO values ('16', 16)", "insert into RAGGIO values ('15', 15)",
              "insert into CATEGORIA values ('AUTO', 'Autovettura')",
              "insert into MARCHE values ('PIRELLI', 'Pirelli')"})
            exec(QString::fromLatin1(sql));
        makeContext();
    }

    void exec(const QString &sql, const QVariantMap &params = {}) { testDb.exec(sql, params); }
    int count(const QString &sql, const QVariantMap &params = {}) { return testDb.value(sql, params).toInt(); }

    void addCustomer(const QString &code, const QString &name, const QString &address = QString(),
                     const QString &town = QString())
    {
        // An empty address or town is bound as a null value, not as an empty string.
        exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, INDIRIZZO, LOCALITA) values (:C, :R, :I, :L)"_s,
             {{u"C"_s, code},
              {u"R"_s, name},
              {u"I"_s, address.isEmpty() ? QVariant() : address},
              {u"L"_s, town.isEmpty() ? QVariant() : town}});
    }
    void addVehicle(const QString &plate, const QString &customer, const QString &make = u"FIAT"_s,
                    const QString &model = u"PANDA"_s)
    {
        // Every vehicle gets the size codes 205, 55 and 16, which SetUp inserted into LARGHEZZA,
        // ALTEZZA and RAGGIO.
        exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO) "
             u"values (:T, :C, :M, :O, '205', '55', '16')"_s,
             {{u"T"_s, plate}, {u"C"_s, customer}, {u"M"_s, make}, {u"O"_s, model}});
    }
    // A set on a plate (null for free stock); gives its key.
    int addSet(const QVariant &plate, const QString &type, bool mounted, double depth = 5.0)
    {
        // The two flag columns always take opposite values: mounted gives 'S' then 'N', stored
        // gives 'N' then 'S'; the depth fills all four BATTI columns.
        const QVariantMap p{{u"T"_s, plate},
                            {u"Y"_s, type},
                            {u"M"_s, mounted ? u"S"_s : u"N"_s},
                            {u"S"_s, mounted ? u"N"_s : u"S"_s},
                            {u"D"_s, depth}};
        // The returning clause hands back the new key, which is read from the result by name and
        // converted to int.
        return database()
            .execute(
                u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK, COD_LARGHEZZA, COD_ALTEZZA, "
                u"COD_RAGGIO, COD_MARCA, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST) "
                u"values (:T, :Y, :M, :S, '205', '55', '16', 'PIRELLI', :D, :D, :D, :D) returning ID_TRENO_GOMMA"_s,
                p)
            .value(u"ID_TRENO_GOMMA"_s)
            .toInt();
    }
    void addMovement(int set, const QString &plate, const QString &mounted, const QString &removed = QString())
    {
        // An empty removal date is bound as null, leaving DATA_SMONTAGGIO empty.
        exec(
            u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, DATA_SMONTAGGIO) values (:I, :T, :M, :R)"_s,
            {{u"I"_s, set}, {u"T"_s, plate}, {u"M"_s, mounted}, {u"R"_s, removed.isEmpty() ? QVariant() : removed}});
    }

    // Texts of the boxes shown so far.
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto &m : rovenzia::Dialogs::shownMessages())
            texts.append(m.text);
        return texts;
    }

    // Runs `action` on the first visible top-level window of type W once the
    // modal loop that the caller is about to start is running.
    template <class W>
    static void whenShown(std::function<void(W &)> action)
    {
        // A zero-delay timer fires only once the event loop runs, which is the modal loop the
        // caller starts next; action is copied into the lambda so it outlives this call, and it
        // runs on the first match only.
        QTimer::singleShot(0, [action] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<W *>(w); window && window->isVisible()) {
                    action(*window);
                    return;
                }
            // If no visible window of type W exists when the timer fires, the test fails instead
            // of waiting.
            ADD_FAILURE() << "window not shown";
        });
    }
};
