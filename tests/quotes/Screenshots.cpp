// Pictures of the warehouse and quote windows with realistic data, for a
// person to look at. Runs only when ROVENZIA_SCREENSHOTS names the folder.
#include "tests/support/Screenshots.h"
#include "QuotesFixture.h"

#include "database/widgets/LookupComboBox.h"
#include "sales/AnagraficaDettPrevU.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/PreventiviU.h"
#include "sales/RicercaMagazzinoU.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

// m_folder and savePicture come from the screenshot support; each picture goes to that folder
// under the name given to shoot.
class SalesScreenshotTest : public testsupport::ScreenshotFixture<QuotesTest>
{
protected:
    void shoot(QWidget &w, const QString &name, const QSize &size = {})
    {
        // A default QSize is invalid, so without a size the window keeps the size it opens with.
        if (size.isValid()) {
            // The window state is cleared first, so a maximised window still takes the size given.
            w.setWindowState(Qt::WindowNoState);
            w.resize(size);
        }
        w.show();
        // The wait lets the event loop lay out and paint the window before its picture is taken.
        QTest::qWait(400);
        EXPECT_TRUE(testsupport::savePicture(w, m_folder, name));
    }
};

TEST_F(SalesScreenshotTest, Windows)
{
    const int quote = addQuote(12, u"ADMIN"_s, u"2025-3-14 10:30:00"_s, u"00001"_s, u"Rossi Mario"_s, u"AB123CD"_s);
    testDb.exec(u"update G_PREVENTIVI set INDIRIZZO = 'Via Roma 1', CAP = '20100', LOCALITA = 'Milano', "
                "PROVINCIA = 'MI', NOTE = 'Montaggio ed equilibratura compresi' where ID_PREVENTIVO = :I"_s,
                {{u"I"_s, quote}});
    addLine(quote, 1, u"P2055516"_s, 2, 100, 10);
    addLine(quote, 2, u"M1956515"_s, 12, 19.99, 33, u"L195"_s, u"INV"_s);
    // A second quote, from another user and customer, gives the quote list two rows to show.
    addQuote(11, u"MARIO"_s, u"2025-3-12 16:05:00"_s, u"00003"_s, u"Rossi Gomme Srl"_s, u"ZZ000ZZ"_s);
    // Called after all rows are in, before any window is built.
    reopenLookups();

    TfrmRicercaMagazzino warehouse(context());
    shoot(warehouse, u"magazzino"_s, {1200, 650});
    TfrmDettaglioArticoloMagazzino article(context());
    // Opens article 2, the Michelin row that SetUp inserts.
    article.ApriArticolo(2);
    shoot(article, u"articolo"_s);
    TfrmPreventivi list(context());
    shoot(list, u"preventivi"_s, {1200, 650});
    TfrmDettaglioPreventivo editor(context());
    editor.ApriPreventivo(quote);
    shoot(editor, u"dettaglio_preventivo"_s);
    TfrmAnagraficaDettPrev customer(context());
    customer.ApriCliente(QString());
    shoot(customer, u"cliente_preventivo"_s);
}
