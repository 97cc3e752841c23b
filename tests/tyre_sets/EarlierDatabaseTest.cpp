// The program connecting to a database the previous version made brings it
// up to date, and the tyre-set editor shows and saves its notes as before.
#include "tests/support/EarlierSchema.h"
#include "tests/tyre_sets/TyreFixture.h"

#include "customers/DettaglioTrenoGommeU.h"
#include "customers/NotePneumaticoU.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class EarlierDatabaseTest : public TyreTest
{
protected:
    void seed() override
    {
        TyreTest::seed();
        testsupport::useEarlierSchema(testDb);
        Set s;
        s.plate = u"AB123CD"_s;
        s.tyreType = u"INV"_s;
        s.stock = u"S"_s;
        s.note = u"Taglio sul fianco, già segnalato al cliente"_s;
        m_key = addSet(s);
        // The program connects as the only workstation: the upgrade waits
        // while any other connection is there.
        testDb.database().close();
    }
    int m_key = 0;
};

TEST_F(EarlierDatabaseTest, ItsNotesShowAndANewNoteIsSaved)
{
    EXPECT_EQ(committed(u"select DBVER from CONFIG"_s).toString(), u"3.2"_s);
    auto w = std::make_unique<TfrmDettaglioTrenoGomme>(context());
    w->CaricaTreno(m_key);
    w->show();
    EXPECT_TRUE(part<QLabel>(*w, u"lblNotePostDX"_s)->isVisible());
    EXPECT_EQ(part<QDoubleSpinBox>(*w, u"battPostDX"_s)->toolTip(), u"Taglio sul fianco, già segnalato al cliente"_s);

    ModalScript script;
    script.then<TfrmNotePneumatico>([&](TfrmNotePneumatico &note) {
        auto *text = note.findChild<QPlainTextEdit *>(u"noteGomma"_s);
        text->setFocus();
        QTest::keyClicks(text, u"Usura irregolare"_s);
        QTest::mouseClick(note.findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(part<QPushButton>(*w, u"btnNoteAntSX"_s), Qt::LeftButton);
    ASSERT_EQ(script.done(), 1);
    QTest::mouseClick(part<QPushButton>(*w, u"btnOk"_s), Qt::LeftButton);

    const QVariantMap key{{u"id"_s, m_key}};
    EXPECT_EQ(committed(u"select NOTE_SX_ANT from GOMME where ID_TRENO_GOMMA = :id"_s, key).toString(),
              u"Usura irregolare"_s);
    EXPECT_EQ(committed(u"select NOTE_DX_POST from GOMME where ID_TRENO_GOMMA = :id"_s, key).toString(),
              u"Taglio sul fianco, già segnalato al cliente"_s);
}

} // namespace
