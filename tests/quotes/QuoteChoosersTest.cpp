// The quote area's customer and article choosers and its quick customer window.
#include "QuotesFixture.h"

#include "database/widgets/DataSetGrid.h"
#include "sales/AnagraficaDettPrevU.h"
#include "sales/RicercaClientiPrevU.h"
#include "sales/RicercaMagazzinoPrevU.h"
#include "tests/support/WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::part;

namespace {
// selectAll before typing makes the text replace the field's content: a field showing 00001 ends
// up holding only what was typed, not the two run together.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
} // namespace

TEST_F(QuotesTest, ArticleChooserGivesTheChosenKeyOrZero)
{
    TfrmRicMagazzinoPrev chooser(context());
    EXPECT_EQ(chooser.windowTitle(), u"Rovenzia - Ricerca articoli magazzino per preventivi"_s);
    EXPECT_EQ(part<db::DataSetGrid>(chooser, u"gridMagazzino"_s)->model()->columnCount(), 13);
    EXPECT_EQ(part<db::DataSet>(chooser, u"tbMagazzinoPrev"_s)->fieldByName(u"ID_MAGAZZINO"_s).asInteger(),
              1); // key order
    chooser.show();
    part<QPushButton>(chooser, u"btnChiudi"_s)->click();
    // Closing with btnChiudi leaves IdMagazzinoScelto at 0.
    EXPECT_EQ(chooser.IdMagazzinoScelto, 0);

    TfrmRicMagazzinoPrev again(context());
    again.show();
    // locate moves the data set to article 2; btSeleziona then returns that key and accepts the
    // dialog.
    ASSERT_TRUE(part<db::DataSet>(again, u"tbMagazzinoPrev"_s)->locate(u"ID_MAGAZZINO"_s, 2));
    part<QPushButton>(again, u"btSeleziona"_s)->click();
    EXPECT_EQ(again.IdMagazzinoScelto, 2);
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(QuotesTest, CustomerChooserGivesTheChosenCodeOrNothing)
{
    TfrmRicClientiPrev chooser(context());
    EXPECT_EQ(chooser.windowTitle(), u"Rovenzia - Ricerca clienti per preventivi"_s);
    QStringList headers;
    const QAbstractItemModel *columns = part<db::DataSetGrid>(chooser, u"DBAdvGrid1"_s)->model();
    for (int c = 0; c < columns->columnCount(); ++c)
        headers << columns->headerData(c, Qt::Horizontal).toString();
    // Eleven titled columns, then one last column with an empty header.
    EXPECT_EQ(headers,
              (QStringList{u"Codice"_s, u"Rag. sociale/Cognome"_s, u"Nome"_s, u"Indirizzo"_s, u"CAP"_s, u"Comune"_s,
                           u"Prov."_s, u"CF"_s, u"PIVA"_s, u"Telefono"_s, u"Cellulare"_s, QString()}));
    chooser.show();
    ASSERT_TRUE(part<db::DataSet>(chooser, u"tbClientiPrev"_s)->locate(u"CODICE_CLIENTE"_s, u"00003"_s));
    // The customer was located before the close, yet no code is chosen.
    chooser.close(); // the close box chooses nothing
    EXPECT_TRUE(chooser.CodiceClienteScelto.isEmpty());

    TfrmRicClientiPrev again(context());
    again.show();
    ASSERT_TRUE(part<db::DataSet>(again, u"tbClientiPrev"_s)->locate(u"CODICE_CLIENTE"_s, u"00003"_s));
    db::DataSetGrid *grid = part<db::DataSetGrid>(again, u"DBAdvGrid1"_s);
    // A double-click on the current row chooses its customer code.
    emit grid->doubleClicked(grid->currentIndex());
    EXPECT_EQ(again.CodiceClienteScelto, u"00003"_s);
}

// "Nuovo cliente": the quick window offers the next code, saves the customer
// as typed, and the chooser stands on it, still to be chosen.
TEST_F(QuotesTest, NewCustomerFromTheChooser)
{
    // A CAP row with xx in place of the last digits; typing 20145 and Return fills Milano and MI
    // from it.
    testDb.exec(u"insert into COMUNI (CAP, COMUNE, PROVINCIA) values ('201xx', 'Milano', 'MI')"_s);
    // With the counter at 41, the quick window proposes 00042, and the save moves the counter to
    // 42.
    testDb.exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = '41'"_s);
    TfrmRicClientiPrev chooser(context());
    chooser.show();
    ModalScript script;
    QString proposed;
    // The steps are set before the btnNuovoCli click because that click opens the quick window
    // they must act on; the test then waits up to 30 s for them to finish.
    script.then<TfrmAnagraficaDettPrev>([&](TfrmAnagraficaDettPrev &w) {
        EXPECT_EQ(w.windowTitle(), u"Rovenzia - Dettaglio anagrafica cliente per preventivi"_s);
        proposed = part<QLineEdit>(w, u"teCodiceCliente"_s)->text();
        EXPECT_TRUE(part<QLineEdit>(w, u"teCodiceCliente"_s)->isEnabled());
        EXPECT_TRUE(part<QPushButton>(w, u"btnRefresh"_s)->isEnabled());
        // Required: company name and code.
        part<QPushButton>(w, u"btnOk"_s)->click();
        // The first OK with both required fields empty shows only this message, and the steps go
        // on in the same window.
        EXPECT_EQ(shownTexts(), QStringList{u"Compilare i dati obbligatori!"_s});
        type(part<QLineEdit>(w, u"teRagSociale"_s), u"bianchi luca"_s);
        type(part<QLineEdit>(w, u"teCap"_s), u"20145"_s);
        QTest::keyClick(part<QLineEdit>(w, u"teCap"_s), Qt::Key_Return); // the area's generic entry
        EXPECT_EQ(part<QLineEdit>(w, u"teLocalita"_s)->text(), u"Milano"_s);
        EXPECT_EQ(part<QLineEdit>(w, u"teProvincia"_s)->text(), u"MI"_s);
        type(part<QLineEdit>(w, u"teCellulare"_s), u"3331234567"_s);
        part<QPushButton>(w, u"btnOk"_s)->click();
    });
    part<QPushButton>(chooser, u"btnNuovoCli"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 30000));
    EXPECT_EQ(proposed, u"00042"_s);
    EXPECT_EQ(committed(u"select RAGIONE_SOCIALE || '/' || LOCALITA || '/' || CELLULARE from CLIENTI "
                        "where CODICE_CLIENTE = '00042'"_s)
                  .toString(),
              u"bianchi luca/Milano/3331234567"_s); // as typed, in lower case
    EXPECT_EQ(committed(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"42"_s);
    // After the save the chooser stays open, standing on 00042, and nothing is chosen until
    // btSeleziona is clicked.
    EXPECT_EQ(part<db::DataSet>(chooser, u"tbClientiPrev"_s)->fieldByName(u"CODICE_CLIENTE"_s).asString(), u"00042"_s);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_TRUE(chooser.CodiceClienteScelto.isEmpty());
    part<QPushButton>(chooser, u"btSeleziona"_s)->click();
    EXPECT_EQ(chooser.CodiceClienteScelto, u"00042"_s);
}

// The proposal is free: the counter hands out the next free code at the
// save, also when another workstation took the proposed one meanwhile (the
// user is told the code saved); a code typed by hand that is taken is
// refused in the user's words.
TEST_F(QuotesTest, QuickCustomerWindowNeverSavesATakenCode)
{
    {
        TfrmAnagraficaDettPrev w(context());
        // A null code opens the window for a new customer, with a code proposed from the counter.
        w.ApriCliente(QString());
        EXPECT_EQ(part<QLineEdit>(w, u"teCodiceCliente"_s)->text(), u"00001"_s);
        // Meanwhile another workstation registers customer 00006.
        testDb.exec(u"update NUMERATORE_CLIENTI set ULTIMO_NUMERO = '5'"_s);
        auto other = testDb.secondConnection();
        // With the counter at 5, the other workstation takes 00006, so this save is handed the
        // next free code, 00007, and the counter ends at 7.
        other->execute(u"execute procedure AGGIORNA_ULTIMO_CODICE"_s);
        w.show();
        type(part<QLineEdit>(w, u"teRagSociale"_s), u"Verdi"_s);
        part<QPushButton>(w, u"btnOk"_s)->click();
        // The change of code is reported, yet the save is accepted and the field shows the code
        // actually saved.
        EXPECT_EQ(shownTexts(), QStringList{u"Il codice 00001 è stato preso nel frattempo da un'altra postazione: il "
                                            "cliente è stato salvato con il codice 00007."_s});
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(part<QLineEdit>(w, u"teCodiceCliente"_s)->text(), u"00007"_s);
        EXPECT_EQ(committed(u"select RAGIONE_SOCIALE from CLIENTI where CODICE_CLIENTE = '00007'"_s).toString(),
                  u"Verdi"_s);
    }
    rovenzia::Dialogs::reset();
    TfrmAnagraficaDettPrev w(context());
    w.ApriCliente(QString());
    w.show();
    // A taken code typed by hand is refused: the window stays open in edit mode and the counter
    // stays at 7.
    type(part<QLineEdit>(w, u"teCodiceCliente"_s), u"00001"_s);
    type(part<QLineEdit>(w, u"teRagSociale"_s), u"Doppione"_s);
    part<QPushButton>(w, u"btnOk"_s)->click();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts()[0], u"Esiste già un cliente con codice '00001': indicare un valore diverso."_s);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(part<db::DataSet>(w, u"tbClienti"_s)->isEditing());
    EXPECT_EQ(committed(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"7"_s);
    // A free code typed by hand is saved as typed and leaves the counter untouched.
    type(part<QLineEdit>(w, u"teCodiceCliente"_s), u"A-100"_s);
    rovenzia::Dialogs::reset();
    part<QPushButton>(w, u"btnOk"_s)->click();
    EXPECT_TRUE(shownTexts().isEmpty()) << "a code typed by hand is saved as typed, without a word";
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(committed(u"select count(*) from CLIENTI where CODICE_CLIENTE = 'A-100'"_s).toInt(), 1);
    EXPECT_EQ(committed(u"select ULTIMO_NUMERO from NUMERATORE_CLIENTI"_s).toString(), u"7"_s);
}
