// Brands and sizes added or renamed at another workstation, while this one
// runs: the editors that open afterwards show them and save with them.
#include "tests/server/ServerFixture.h"

#include "customers/DettaglioTrenoGommeU.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "tests/support/WindowParts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::part;

namespace {

// Each test opens with a stored set of type INV on plate AB123CD and article 1. Another
// workstation process then adds brand MICH and width 225, renames PIRELLI and points both records
// at them. The context opened its lookups in ServerTest::SetUp, before these changes, so the
// editors can show them only from what they read after.
class LookupsElsewhere : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // login() is copied into a local value, so the admin flag takes effect only once setLogin
        // stores the copy back.
        rovenzia::LoginState admin = context().login();
        admin.isAdmin = true; // the article editor saves for administrators
        context().setLogin(admin);
        m_set = addSet(u"AB123CD"_s, u"INV"_s, false);
        // Width 205, height 55 and rim 16 are the lookup rows ServerTest::SetUp inserted. The
        // brand is left unset here and given by the other workstation below.
        serverDb.exec(u"insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, "
                      "COD_TIPO_GOMME, FLG_COMPLETE, GIACENZA, PREZZO_LISTINO, DESCRIZIONE) values "
                      "(1, 'ART-1', '205', '55', '16', 'INV', 'S', 4, 90, 'Invernale')"_s);
        // The office, started before: a brand and a width new to this
        // workstation, a brand renamed, and the set and the article given them.
        auto office = otherWorkstation();
        // Each statement goes through the child's "sql" command, and the answer must be exactly
        // {"OK"}: an ERR or MSG line stops SetUp. The office goes out of scope when SetUp ends,
        // and its destructor sends quit.
        for (const QString &sql :
             {u"insert into MARCHE values ('MICH', 'Michelin')"_s, u"insert into LARGHEZZA values ('225', 225)"_s,
              u"update MARCHE set DESCRIZIONE = 'Pirelli Tyre' where COD_MARCA = 'PIRELLI'"_s,
              u"update GOMME set COD_MARCA = 'MICH', COD_MARCA_2 = 'PIRELLI', COD_LARGHEZZA = '225' "
              "where ID_TRENO_GOMMA = %1"_s.arg(m_set),
              u"update G_MAGAZZINO set COD_MARCA = 'MICH', COD_LARGHEZZA = '225' where ID_MAGAZZINO = 1"_s})
            ASSERT_EQ(office->run(u"sql "_s + sql), QStringList{u"OK"_s});
    }

    // Key of the set from addSet, filled in SetUp.
    int m_set = 0;
};

TEST_F(LookupsElsewhere, TheTyreSetEditorShowsThemAndSaves)
{
    TfrmDettaglioTrenoGomme window(context());
    window.CaricaTreno(m_set);
    window.show();
    // The combos show descriptions: code MICH appears as "Michelin", and PIRELLI appears with the
    // renamed text.
    EXPECT_EQ(part<QComboBox>(window, u"cbMarche"_s)->currentText(), u"Michelin"_s);
    EXPECT_EQ(part<QComboBox>(window, u"cbMarche2"_s)->currentText(), u"Pirelli Tyre"_s);
    EXPECT_EQ(part<QComboBox>(window, u"cbLarghezza"_s)->currentText(), u"225"_s);

    // OK with nothing edited still saves. The read below must then find the codes, not the
    // descriptions, committed.
    QTest::mouseClick(part<QPushButton>(window, u"btnOk"_s), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList());
    const QVariantMap set{{u"k"_s, m_set}};
    EXPECT_EQ(committed(u"select COD_MARCA || '/' || COD_MARCA_2 || '/' || COD_LARGHEZZA from GOMME "
                        "where ID_TRENO_GOMMA = :k"_s,
                        set)
                  .toString(),
              u"MICH/PIRELLI/225"_s);
}

TEST_F(LookupsElsewhere, TheArticleEditorShowsThemAndSaves)
{
    TfrmDettaglioArticoloMagazzino window(context());
    window.ApriArticolo(1);
    window.show();
    EXPECT_EQ(part<QComboBox>(window, u"cbMarche"_s)->currentText(), u"Michelin"_s);
    EXPECT_EQ(part<QComboBox>(window, u"cbLarghezza"_s)->currentText(), u"225"_s);

    // selectAll before typing replaces "Invernale" instead of appending to it. The saved row must
    // then carry both the new text and the codes set elsewhere.
    QLineEdit *description = part<QLineEdit>(window, u"teDescrizione"_s);
    description->selectAll();
    QTest::keyClicks(description, u"Invernale nuova"_s);
    QTest::mouseClick(part<QPushButton>(window, u"btnOk"_s), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(committed(u"select DESCRIZIONE || '/' || COD_MARCA || '/' || COD_LARGHEZZA from G_MAGAZZINO "
                        "where ID_MAGAZZINO = 1"_s)
                  .toString(),
              u"Invernale nuova/MICH/225"_s);
}

} // namespace
