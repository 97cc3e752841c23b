/*
 * Fixture for the label tests: SetUp clears the debug-print setting and the documents folder, then
 * fills the test database with one brand, one customer, one vehicle, stored tyre set 7 with its
 * removal history, and free stock set 8. labels() builds a fresh StockLabels on the fixture
 * templates folder on each call, and its template-name callback reads templateName through this,
 * so a test changes templateName before calling it. messageOf turns a thrown error into its
 * message, so failures are compared as text.
 */
#pragma once

#include "core/cvUtils.h"
#include "platform/Errors.h"
#include "printing/PrintUtilU.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace Qt::StringLiterals;

// A database with one stored set on a customer's vehicle (key 7) and one free
// stock set (key 8), and the labels' settings under the test's control.
class LabelsTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // With the setting gone, debug mode is off unless a test writes it.
        DeleteSetting(u"DEBUG STAMPA"_s);
        // The documents folder starts missing (tests may share a process).
        QDir(DocumentsFolder()).removeRecursively();
        // Earlier tests leave a plain file or a link at this path; removing it as a file as well
        // lets each test start without the folder.
        QFile::remove(QDir::cleanPath(DocumentsFolder()));

        testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MIC', 'Michelin')"_s);
        // Accented values go in through bound parameters; the raw label test expects them back as
        // single Windows-1252 bytes.
        testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME) values ('00001', :rs, :nome)"_s,
                    {{u"rs"_s, u"Società Ròssi"_s}, {u"nome"_s, u"Nicolò"_s}});
        testDb.exec(
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AB123CD', '00001', 'Fiat', :m)"_s,
            {{u"m"_s, u"Łada 4x4"_s}});
        // BATTI_DX_POST is null, so the POST_DX label has an empty depth, while 3.5 and 6.25 show
        // the decimal comma.
        testDb
            .exec(u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA,"
                  u" COD_RAGGIO, COD_CATEGORIA, UBICAZIONE, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST,"
                  u" FLG_STOCK, FLG_MONTATE)"
                  u" values (7, 'AB123CD', 'inv', 'MIC', '205', '55', '16', 'h', :ub, 3.5, 7, 6.25, null, 'S', 'N')"_s,
                  {{u"ub"_s, u"scaffale b3 €"_s}});
        // The latest removal from the set's present plate among those not disposed.
        const QString move = u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_SMONTAGGIO, SMALTITE)"
                             u" values (7, :targa, :data, :smaltite)"_s;
        // Every removal gets the same time of day, so only the dates order the rows.
        const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 30)); };
        testDb.exec(move, {{u"targa"_s, u"AB123CD"_s}, {u"data"_s, at(2024, 10, 1)}, {u"smaltite"_s, QVariant()}});
        testDb.exec(move, {{u"targa"_s, u"AB123CD"_s}, {u"data"_s, at(2025, 10, 20)}, {u"smaltite"_s, u"N"_s}});
        // The label expects 20/10/2025: this later row is disposed ('S') and the next one is under
        // another plate, so neither may win.
        testDb.exec(move, {{u"targa"_s, u"AB123CD"_s}, {u"data"_s, at(2026, 11, 5)}, {u"smaltite"_s, u"S"_s}});
        testDb.exec(move, {{u"targa"_s, u"ZZ999ZZ"_s}, {u"data"_s, at(2026, 12, 1)}, {u"smaltite"_s, u"N"_s}});

        // Set 8 has no plate, so its label has empty plate, customer, vehicle and date fields.
        testDb.exec(u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA,"
                    u" COD_RAGGIO, COD_CATEGORIA, UBICAZIONE, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST,"
                    u" FLG_STOCK, FLG_MONTATE)"
                    u" values (8, null, 'EST', 'MIC', '195', '65', '15', 'T', 'A1', 8, 8, 8, 8, 'S', 'N')"_s);
    }

    // Labels from the fixture templates, to `printer`.
    StockLabels labels(const QString &printer = u"Nessuna"_s)
    {
        // The printer callback holds its own copy of the argument, while the template callback
        // reads the field each time it runs.
        return StockLabels(
            database(), testsupport::fixturePath(u"labels"_s), [this] { return templateName; },
            [printer] { return printer; });
    }

    static QByteArray readFile(const QString &fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened reads as empty, so a missing debug file fails the
        // comparison instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Only E is caught; any other exception leaves the call, and a call that throws nothing
    // returns a marker that no real message equals.
    template <typename E = rovenzia::Error>
    static QString messageOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const E &e) {
            return e.message();
        }
        return u"<nothing thrown>"_s;
    }

    // Default template, changed per test before labels() is called.
    QString templateName = u"etichettaStock_TEST.txt"_s;
};
