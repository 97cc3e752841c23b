/*
 * Gives the quote tests a database with users, brands and tyre sizes, customers, vehicles with
 * their tyre sets, two warehouse articles and the company's details with a drawn logo, all
 * inserted in SetUp before makeContext. The context's clock returns m_now, so every date the code
 * reads is fixed. Tests add quotes with addQuote and their lines with addLine on the test
 * database. They check the results through a second connection with committed and counter, and
 * check any messages shown with shownTexts.
 */
#pragma once

#include "database/DataSet.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/ContextTest.h"
#include "tests/support/ModalScript.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using testsupport::ModalScript;

// Users, lookups, customers with their vehicles, articles with their stock
// and the company's data with a logo.
class QuotesTest : public testsupport::ContextTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so testDb exists before the rows below go in.
        ContextTest::SetUp();
        // Some customer values hold a doubled single quote (an escaped quote in SQL), % and _, or
        // text that reads as SQL; they are stored as plain data.
        const QStringList rows = {
            u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('ADMIN', 'Amministratore', 'segreto', 'S')"_s,
            u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('MARIO', 'Mario Bianchi', 'x', 'N')"_s,
            u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('LUIGI', 'Luigi Verdi', 'y', 'N')"_s,
            u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s,
            u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'Pirelli')"_s,
            u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('205', 205)"_s,
            u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('L195', 195)"_s,
            u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('55', 55)"_s,
            u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('A65', 65)"_s,
            u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('16', 16)"_s,
            u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('R15', 15)"_s,
            u"insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('AUTO', 'Autovettura')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, INDIRIZZO, CAP, LOCALITA, PROVINCIA, PIVA, CF, "
            "TELEFONO, CELLULARE, EMAIL) values ('00001', 'Rossi Mario', 'Via Roma 1', '20100', 'Milano', 'MI', "
            "'01234567890', 'RSSMRA80A01F205X', '02 123456', '333 1234567', 'mario@rossi.it')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, PIVA) values ('00002', 'L''Officina di Neri', "
            "'IT%_''1')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00003', 'Rossi Gomme Srl')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('X''1', 'Sconto 50% _Ditta')"_s,
            u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE) values ('00005', 'x''); delete from CLIENTI; --')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AB123CD', '00001', 'FIAT', 'PANDA')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('EF456GH', '00001', 'FIAT', 'TIPO')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('IL789MN', '00001', 'FORD', 'KA')"_s,
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('ZZ000ZZ', '00003', 'VW', 'GOLF')"_s,
            // Mounted sets on two of Rossi Mario's three vehicles and on Rossi Gomme's.
            u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK) values ('AB123CD', 'EST', 'S', 'N')"_s,
            u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK) values ('EF456GH', 'INV', 'S', 'N')"_s,
            u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK) values ('IL789MN', 'INV', 'N', 'S')"_s,
            u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK) values ('ZZ000ZZ', 'EST', 'S', 'N')"_s,
            u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, DESCRIZIONE, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, "
            "COD_RAGGIO, COD_TIPO_GOMME, COD_CATEGORIA, RINFORZATO, FLG_COMPLETE, GIACENZA, PREZZO_LISTINO) values "
            "(1, 'P2055516', 'Pirelli Cinturato P7', 'PIR', '205', '55', '16', 'EST', 'AUTO', '0', 'N', 2, 100)"_s,
            u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, DESCRIZIONE, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, "
            "COD_RAGGIO, COD_TIPO_GOMME, RINFORZATO, FLG_COMPLETE, GIACENZA, PREZZO_LISTINO) values "
            "(2, 'M1956515', 'Michelin Alpin 6', 'MICH', 'L195', 'A65', 'R15', 'INV', '1', 'S', 10, 89.123456)"_s,
            u"update CONFIG set RAGSOC = 'Gommista Rovenzia Srl', INDIRIZZO = 'Via dei Pneumatici 12', "
            "LOCALITA = 'Torino', CAP = '10100', PROV = 'TO', TELEFONO = '011 5551234', FAX = '011 5551235', "
            "EMAIL = 'info@gommista.it' where ID = 1"_s,
        };
        for (const QString &sql : rows)
            testDb.exec(sql);
        // The logo is bound as a parameter because it is binary JPEG data.
        testDb.exec(u"update CONFIG set LOGOAZIENDA = :L where ID = 1"_s, {{u"L"_s, logo()}});
        makeContext();
        // The lambda reads m_now on each call, so a test that changes m_now after SetUp moves the
        // clock too; by default it reads 14/03/2025 10:30:00.
        context().setClock([this] { return m_now; });
    }

    // A small logo: a blue disc with a white tyre tread.
    static QByteArray logo()
    {
        // The disc takes the left 100 px of the 240 px width, and the word fills the area from x =
        // 115 to the right edge.
        QImage image(240, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // In (20, 60, 140) blue is above 110 and red is below 60, which is the test the report
        // check uses to count logo pixels.
        p.setBrush(QColor(20, 60, 140));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(10, 10, 100, 100));
        p.setBrush(Qt::white);
        // The inner disc spans 40 to 80, so it shares the centre (60, 60) of the outer disc, which
        // spans 10 to 110.
        p.drawEllipse(QRectF(40, 40, 40, 40));
        p.setPen(QColor(20, 60, 140));
        QFont f(u"Liberation Sans"_s, 22, QFont::Bold);
        p.setFont(f);
        p.drawText(QRectF(115, 30, 125, 60), Qt::AlignLeft | Qt::AlignVCenter, u"GOMME"_s);
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG is lossy, so the stored colours lie near the drawn ones rather than on them
        // exactly.
        image.save(&buffer, "JPEG");
        return jpeg;
    }

    void loginAs(const QString &user, bool admin)
    {
        // The current state is copied, changed and written back, so any login fields not set here
        // keep their values.
        rovenzia::LoginState state = context().login();
        state.enabled = true;
        state.userConnected = true;
        state.isAdmin = admin;
        state.currentUser = user;
        context().setLogin(state);
    }

    // A quote with its key; lines are added with addLine.
    int addQuote(int number, const QString &user, const QString &when, const QString &customer = u"00001"_s,
                 const QString &name = u"Rossi Mario"_s, const QString &plate = QString())
    {
        // The new key is read from the insert's returning clause; an empty plate is bound as a
        // null QVariant, so TARGA stays null.
        return database()
            .execute(
                u"insert into G_PREVENTIVI (NUMERO, COD_UTENTE, DATA_PREV, CODICE_CLIENTE, RAGIONE_SOCIALE, TARGA) "
                "values (:N, :U, :D, :C, :R, :T) returning ID_PREVENTIVO"_s,
                {{u"N"_s, number},
                 {u"U"_s, user},
                 {u"D"_s, when},
                 {u"C"_s, customer},
                 {u"R"_s, name},
                 {u"T"_s, plate.isEmpty() ? QVariant() : QVariant(plate)}})
            .value(u"ID_PREVENTIVO"_s)
            .toInt();
    }
    // Pass a null article for a line with no warehouse row; brand, height and radius are always
    // PIR, 55 and 16.
    void addLine(int quote, const QVariant &article, const QString &code, int quantity, double price,
                 double discount = 0, const QString &width = u"205"_s, const QString &type = u"EST"_s)
    {
        testDb.exec(u"insert into G_RIGHE_PREVENTIVO (ID_PREVENTIVO, ID_MAGAZZINO, COD_ARTICOLO, COD_MARCA, "
                    "COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_TIPO_GOMME, QUANTITA, PREZZO_LISTINO, SCONTO) "
                    "values (:P, :M, :C, 'PIR', :W, '55', '16', :T, :Q, :L, :S)"_s,
                    {{u"P"_s, quote},
                     {u"M"_s, article},
                     {u"C"_s, code},
                     {u"W"_s, width},
                     {u"T"_s, type},
                     {u"Q"_s, quantity},
                     {u"L"_s, price},
                     {u"S"_s, discount}});
    }
    QVariant committed(const QString &sql, const QVariantMap &params = {})
    {
        auto other = testDb.secondConnection(); // what another workstation sees
        return other->selectValue(sql, params);
    }
    // The counter is read through the second connection, so only committed values count.
    int counter() { return committed(u"select ULTIMO_NUMERO from G_NUMERATORE_PREVENTIVI"_s).toInt(); }

    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto &m : rovenzia::Dialogs::shownMessages())
            texts.append(m.text);
        return texts;
    }

    // Its date and time match the ones passed to addQuote in the tests.
    QDateTime m_now{QDate(2025, 3, 14), QTime(10, 30, 0)};
};
