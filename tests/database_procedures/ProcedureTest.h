#pragma once

// A fresh copy of the template database per test, opened through the
// program's own connection, with small helpers for the procedure tests.

#include "database/Database.h"
#include "database/DataSet.h"
#include "database/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

class ProcedureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(u"ROVENZIA.FDB"_s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ROVENZIA_TEST_TEMPLATE_DB), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db = std::make_unique<db::Database>();
        m_db->setDatabaseName(path);
        m_db->open();
    }

    void TearDown() override
    {
        if (m_db)
            m_db->close();
        m_db.reset();
    }

    db::Database &database() { return *m_db; }

    // A statement without rows (committed at once, as the program does).
    QVariantMap exec(const QString &sql, const QVariantMap &params = {}) { return m_db->execute(sql, params); }

    // EXECUTE PROCEDURE name(:A, :B, ...) with the parameters in the given order.
    QVariantMap call(const QString &procedure, const QStringList &names = {}, const QVariantMap &params = {})
    {
        QString sql = u"EXECUTE PROCEDURE "_s + procedure;
        if (!names.isEmpty()) {
            QStringList markers;
            for (const QString &n : names)
                markers << u":"_s + n;
            sql += u"("_s + markers.join(u", "_s) + u")"_s;
        }
        return m_db->execute(sql, params);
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
        return ::testing::AssertionFailure() << "message \"" << message.toStdString() << "\" lacks \""
                                             << fragment.toStdString() << "\"";
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return m_db->selectValue(sql, params); }

    int count(const QString &sql, const QVariantMap &params = {}) { return value(sql, params).toInt(); }

    // The first row of a query, field by field (empty when there is none).
    QVariantMap row(const QString &sql, const QVariantMap &params = {})
    {
        db::DataSet ds(*m_db);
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
    int addSet(const QVariant &targa, const QString &tipo, const QString &montate, const QString &stock)
    {
        return exec(u"insert into GOMME (TARGA, COD_TIPO_GOMME, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
                    "FLG_MONTATE, FLG_STOCK) values (:T, :TIPO, '205', '55', '16', :M, :S) "
                    "returning ID_TRENO_GOMMA"_s,
                    {{u"T"_s, targa}, {u"TIPO"_s, tipo}, {u"M"_s, montate}, {u"S"_s, stock}})
            .value(u"ID_TRENO_GOMMA"_s)
            .toInt();
    }

    void addVehicle(const QString &targa, const QString &cliente, const QString &tipo = u"EST"_s)
    {
        exec(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, COD_TIPO_GOMME) values (:T, :C, :TIPO)"_s,
             {{u"T"_s, targa}, {u"C"_s, cliente}, {u"TIPO"_s, tipo}});
    }

    // A movement of a set on a plate; mounted/dismounted dates may be null.
    void addMovement(int set, const QString &targa, const QVariant &mounted, const QVariant &dismounted)
    {
        exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, DATA_SMONTAGGIO, SMALTITE) "
             "values (:ID, :T, :DM, :DS, 'N')"_s,
             {{u"ID"_s, set}, {u"T"_s, targa}, {u"DM"_s, mounted}, {u"DS"_s, dismounted}});
    }

    QVariantMap set(int id)
    {
        return row(u"select * from GOMME where ID_TRENO_GOMMA = :ID"_s, {{u"ID"_s, id}});
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
};
