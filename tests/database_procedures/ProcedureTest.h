#pragma once

// A fresh copy of the template database per test, opened through the
// program's own connection, with small helpers for the procedure tests.

#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/StoredProc.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class ProcedureTest : public testsupport::DatabaseTest
{
protected:
    // A statement without rows (committed at once, as the program does).
    QVariantMap exec(const QString &sql, const QVariantMap &params = {}) { return database().execute(sql, params); }

    // Executes a procedure as the windows do: the parameter list comes from
    // the database, `names` only documents the inputs the call site sets.
    QVariantMap call(const QString &procedure, const QStringList &names = {}, const QVariantMap &params = {})
    {
        db::StoredProc sp(database(), procedure);
        for (const QString &n : names)
            sp.setParam(n, params.value(n));
        sp.execProc();
        return sp.outputs();
    }

    // The Italian message of a call that must be refused.
    QString refusal(const QString &procedure, const QStringList &names, const QVariantMap &params)
    {
        try {
            call(procedure, names, params);
        } catch (const db::DbError &e) {
            return e.message();
        }
        ADD_FAILURE() << procedure.toStdString() << " was not refused";
        return {};
    }

    // Passes when `message` holds `fragment`; shows the message otherwise.
    static ::testing::AssertionResult mentions(const QString &message, const QString &fragment)
    {
        if (message.contains(fragment))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "message \"" << message.toStdString() << "\" lacks \"" << fragment.toStdString() << "\"";
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return database().selectValue(sql, params); }

    int count(const QString &sql, const QVariantMap &params = {}) { return value(sql, params).toInt(); }

    // The first row of a query, field by field (empty when there is none).
    QVariantMap row(const QString &sql, const QVariantMap &params = {})
    {
        db::DataSet ds(database());
        ds.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
        QVariantMap out;
        if (!ds.isEmpty()) {
            for (int i = 0; i < ds.fieldCount(); ++i)
                out.insert(ds.fieldName(i), ds.field(i).value());
        }
        ds.close();
        return out;
    }

    // A tyre set; gives the key the database assigned.
    int addSet(const QVariant &plate, const QString &tyreType, const QString &mounted, const QString &stock)
    {
        return exec(u"insert into GOMME (TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
                    "FLG_MONTATE, FLG_STOCK) values (:T, :TIPO, '205', '55', '16', :M, :S) "
                    "returning ID_TRENO_GOMMA"_s,
                    {{u"T"_s, plate}, {u"TIPO"_s, tyreType}, {u"M"_s, mounted}, {u"S"_s, stock}})
            .value(u"ID_TRENO_GOMMA"_s)
            .toInt();
    }

    void addVehicle(const QString &plate, const QString &customer, const QString &tyreType = u"EST"_s)
    {
        exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, COD_TIPO_GOMME) values (:T, :C, :TIPO)"_s,
             {{u"T"_s, plate}, {u"C"_s, customer}, {u"TIPO"_s, tyreType}});
    }

    // A movement of a set on a plate; mounted/dismounted dates may be null.
    void addMovement(int set, const QString &plate, const QVariant &mounted, const QVariant &dismounted)
    {
        exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, DATA_SMONTAGGIO, SMALTITE) "
             "values (:ID, :T, :DM, :DS, 'N')"_s,
             {{u"ID"_s, set}, {u"T"_s, plate}, {u"DM"_s, mounted}, {u"DS"_s, dismounted}});
    }

    QVariantMap set(int id) { return row(u"select * from GOMME where ID_TRENO_GOMMA = :ID"_s, {{u"ID"_s, id}}); }
};

// The date of the fixtures' movements.
inline const QDateTime spring(QDate(2026, 4, 1), QTime(9, 0));
