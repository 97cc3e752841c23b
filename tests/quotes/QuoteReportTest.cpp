// The printed quote: rendered to PDF through the preview's export and read
// back with pdftotext; the first page as a picture for a person to look at
// when ROVENZIA_SCREENSHOTS names a folder.
#include "QuotesFixture.h"

#include "database/widgets/LookupComboBox.h"
#include "platform/report/ReportEngine.h"
#include "sales/DettaglioPreventivoU.h"
#include "sales/QuoteLinesGrid.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowParts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using rovenzia::report::ReportEngine;

class QuoteReportTest : public QuotesTest
{
protected:
    void TearDown() override
    {
        ReportEngine::setPreviewHook(nullptr);
        QuotesTest::TearDown();
    }

    // "Stampa" with the preview's PDF export in place of the preview.
    QString print(TfrmDettaglioPreventivo &w)
    {
        const QString pdf = m_folder.filePath(u"preventivo.pdf"_s);
        bool written = false;
        ReportEngine::setPreviewHook([&](ReportEngine &report) { written = report.exportToPdf(pdf); });
        testsupport::part<QPushButton>(w, u"btnStampa"_s)->click();
        EXPECT_TRUE(written);
        return pdf;
    }

    QTemporaryDir m_folder;
};

TEST_F(QuoteReportTest, PrintedQuoteShowsHeaderCustomerLinesAndTotal)
{
    const int quote = addQuote(12, u"ADMIN"_s, u"2025-3-14 10:30:00"_s, u"00001"_s, u"Rossi Mario"_s, u"AB123CD"_s);
    testDb.exec(u"update G_PREVENTIVI set INDIRIZZO = 'Via Roma 1', CAP = '20100', LOCALITA = 'Milano', "
                "PROVINCIA = 'MI', NOTE = 'Montaggio ed equilibratura compresi' where ID_PREVENTIVO = :I"_s,
                {{u"I"_s, quote}});
    addLine(quote, 1, u"P2055516"_s, 2, 100, 10);
    addLine(quote, QVariant(), u"VALVOLA"_s, 1, 1.125);
    addLine(quote, QVariant(), u"EQUIL"_s, 1, 1.125);
    addLine(quote, 2, u"M1956515"_s, 3, 19.99, 33, u"L195"_s, u"INV"_s);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);

    const QString pdf = print(w);
    const QString text = QString::fromUtf8(pdfcheck::run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}));
    const QStringList expected = {
        // the company's box
        u"Gommista Rovenzia Srl"_s,
        u"Via dei Pneumatici 12"_s,
        u"10100 Torino (TO)"_s,
        u"Tel: 011 5551234 - Fax: 011 5551235 - EMail: info@gommista.it"_s,
        // the quote
        u"PREVENTIVO"_s,
        u"N. 12"_s,
        u"Del 14.03.2025"_s,
        u"Targa veicolo: AB123CD"_s,
        u"Marca: FIAT"_s,
        u"Modello: PANDA"_s,
        u"Montaggio ed equilibratura compresi"_s,
        // the customer and the seller
        u"Spett.le"_s,
        u"00001"_s,
        u"Rossi Mario"_s,
        u"Via Roma 1"_s,
        u"20100 Milano (MI)"_s,
        u"Venditore: Amministratore"_s,
        // the column titles and every line
        u"Cod."_s,
        u"Marca/Misura"_s,
        u"Tipo"_s,
        u"Q.tà"_s,
        u"Prezzo list."_s,
        u"Totale list."_s,
        u"% sconto"_s,
        u"Totale netto"_s,
        u"P2055516"_s,
        u"Pirelli 205 / 55 R 16"_s,
        u"€ 100,00"_s,
        u"€ 200,00"_s,
        u"€ 180,00"_s,
        u"VALVOLA"_s,
        u"EQUIL"_s,
        u"€ 1,13"_s,
        u"M1956515"_s,
        u"€ 19,99"_s,
        u"€ 59,97"_s,
        u"€ 40,18"_s,
        // the lines as printed: 180,00 + 1,13 + 1,13 + 40,18
        u"Totale preventivo"_s,
        u"€ 222,44"_s,
        u"Stampato il: 14/03/2025 10:30:00"_s,
        u"Pag. 1"_s,
    };
    for (const QString &piece : expected)
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\n" << text.toStdString();
    // Price, list total and net of both lines of 1,125.
    EXPECT_EQ(text.count(u"€ 1,13"_s), 6) << text.toStdString();

    // The first page as a picture: the logo's blue is there.
    const QImage page = pdfcheck::render(pdf);
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height() / 6; ++y)
        for (int x = page.width() / 2; x < page.width(); ++x)
            if (const QColor c = page.pixelColor(x, y); c.blue() > 110 && c.red() < 60)
                ++blue;
    EXPECT_GT(blue, 200);
    if (const QString folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        pdfcheck::run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
                                      pdf, folder + u"/preventivo"_s});
        QFile::copy(pdf, folder + u"/preventivo.pdf"_s);
    }
}

// A quote of many lines runs over several pages; the total closes the last one.
TEST_F(QuoteReportTest, LongQuoteRunsOverPages)
{
    const int quote = addQuote(3, u"ADMIN"_s, u"2025-3-14 10:30:00"_s);
    for (int i = 1; i <= 60; ++i)
        addLine(quote, 1, u"ART%1"_s.arg(i, 3, 10, QChar(u'0')), 1, 10);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    const QString pdf = print(w);
    const int pages = pdfcheck::info(pdf).value(u"Pages"_s).toInt();
    EXPECT_GE(pages, 2);
    const QString last = QString::fromUtf8(
        pdfcheck::run(u"pdftotext"_s,
                      {u"-layout"_s, u"-f"_s, QString::number(pages), u"-l"_s, QString::number(pages), pdf, u"-"_s}));
    EXPECT_TRUE(last.contains(u"ART060"_s));
    EXPECT_TRUE(last.contains(u"Totale preventivo"_s));
    EXPECT_TRUE(last.contains(u"€ 600,00"_s)) << last.toStdString();
    EXPECT_TRUE(last.contains(u"Pag. %1"_s.arg(pages)));
}

// "Stampa" on a new quote saves it first.
TEST_F(QuoteReportTest, PrintingANewQuoteSavesItFirst)
{
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(-1);
    const QString pdf = print(w);
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(QString::fromUtf8(pdfcheck::run(u"pdftotext"_s, {pdf, u"-"_s})).contains(u"N. 1"_s));
}

// A quantity still being typed into a line when "Stampa" is clicked is the
// one saved and printed.
TEST_F(QuoteReportTest, AQuantityBeingTypedIsSavedAndPrinted)
{
    const int quote = addQuote(3, u"ADMIN"_s, u"2025-3-14 10:30:00"_s);
    addLine(quote, 1, u"P2055516"_s, 1, 100);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QModelIndex quantity = testsupport::part<sales::QuoteLinesGrid>(w, u"gridRighePrev"_s)
                                     ->linesModel()
                                     ->index(0, sales::QuoteLinesModel::Quantity);
    ASSERT_TRUE(testsupport::typeInCell(testsupport::part<sales::QuoteLinesGrid>(w, u"gridRighePrev"_s), quantity,
                                        u"3"_s, Qt::Key_unknown));

    const QString pdf = m_folder.filePath(u"preventivo.pdf"_s);
    bool written = false;
    ReportEngine::setPreviewHook([&](ReportEngine &report) { written = report.exportToPdf(pdf); });
    QTest::mouseClick(testsupport::part<QPushButton>(w, u"btnStampa"_s), Qt::LeftButton);
    ASSERT_TRUE(written);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u"|"_s).toStdString();
    EXPECT_EQ(committed(u"select QUANTITA from G_RIGHE_PREVENTIVO"_s).toInt(), 3);
    const QString text = QString::fromUtf8(pdfcheck::run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}));
    EXPECT_TRUE(text.contains(u"€ 300,00"_s)) << text.toStdString();
}

// Long values fit or wrap inside their places, at least 7 points high: the
// customer's name with the first name and a long address in the customer's
// box, a 16-character code in its column; a discount prints with two
// decimals, a missing province leaves no empty brackets.
TEST_F(QuoteReportTest, LongValuesFitOrWrapInTheirPlaces)
{
    const int quote = addQuote(12, u"ADMIN"_s, u"2025-3-14 10:30:00"_s, u"00001"_s,
                               u"Autofficina Pneumatici e Servizi Rossi & Figli"_s, u"AB123CD"_s);
    testDb.exec(u"update G_PREVENTIVI set NOME = 'Maria Giuseppina', CAP = '20100', LOCALITA = 'Milano', "
                "PROVINCIA = null, INDIRIZZO = 'Via Giuseppe Garibaldi 123, scala B, interno 45, piano terzo' "
                "where ID_PREVENTIVO = :I"_s,
                {{u"I"_s, quote}});
    addLine(quote, 1, u"WXYZ123456789ABC"_s, 2, 1234.567, 33.33333333);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    const QString pdf = print(w);
    const auto words = pdfcheck::words(pdf);

    struct Place
    {
        QRectF pixels; // as the layout gives it: px from the top left margin corner
        QString text;
    };
    const Place places[] = {
        {QRectF(412, 149, 300, 102), u"Autofficina Pneumatici e Servizi Rossi & Figli Maria Giuseppina Via Giuseppe "
                                     u"Garibaldi 123, scala B, interno 45, piano terzo 20100 Milano"_s},
        {QRectF(0, 306, 100, 100), u"Cod. WXYZ123456789ABC"_s},
    };
    for (const Place &p : places) {
        const QRectF area = pdfcheck::pointsFromPixels(p.pixels.translated(37.8, 37.8));
        QStringList shown;
        for (const pdfcheck::Word &w : words) {
            const QPointF centre((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2);
            if (!area.adjusted(-3, 0, 3, 0).contains(centre) || w.yMin > 800)
                continue;
            shown << w.text;
            EXPECT_TRUE(pdfcheck::inside(w, area)) << w.text.toStdString();
            EXPECT_GE(w.yMax - w.yMin, 7.0) << w.text.toStdString();
        }
        // A code too long for its column prints smaller, whole, inside it.
        EXPECT_EQ(shown.join(u' ').remove(u' '), QString(p.text).remove(u' ')) << shown.join(u' ').toStdString();
    }
    const QString text = QString::fromUtf8(pdfcheck::run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}));
    EXPECT_TRUE(text.contains(u"33,33"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"33,333"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"()"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"€ 1.234,57"_s)) << text.toStdString();
}

// The note prints whole (its column holds 500 characters): the header grows
// with it and the lines follow below. A value that must be cut to its place
// ends with "…", and nothing runs past the edge of its place.
TEST_F(QuoteReportTest, TheNotePrintsWholeAndCutValuesEndWithAnEllipsis)
{
    const QString note = u"Montaggio, equilibratura e convergenza compresi nel prezzo; le gomme estive restano "
                         u"in deposito fino alla primavera. Il cliente chiede di essere avvisato per telefono "
                         u"prima del cambio stagionale, non per messaggio SMS."_s;
    ASSERT_GE(note.size(), 215);
    QString name;
    while (name.size() < 128)
        name += u"Pneumatici Servizi Rossi "_s;
    name = name.left(128).trimmed();
    const QString address = u"Via Giuseppe Garibaldi Maresciallo d'Italia 123, scala B, interno 45, piano terzo, "
                            u"cortile interno, citofono Rossi"_s.toUpper();
    const QString town = u"San Giovanni in Persiceto Frazione Decima Castelfranco Emilia"_s.left(60);
    const QString model = u"Grand Cherokee Overland Summit 3.0 V6 CRD Quadra-Drive II"_s;
    const int quote = addQuote(12, u"ADMIN"_s, u"2025-3-14 10:30:00"_s, u"00001"_s, name, u"AB123CD"_s);
    testDb.exec(u"update G_PREVENTIVI set NOME = 'Maria Giuseppina Antonietta Bianchi', INDIRIZZO = :A, CAP = '40017', LOCALITA = :L, "
                "PROVINCIA = 'BO', NOTE = :N where ID_PREVENTIVO = :I"_s,
                {{u"A"_s, address}, {u"L"_s, town}, {u"N"_s, note}, {u"I"_s, quote}});
    testDb.exec(u"update VEICOLI set MODELLO = :M where TARGA = 'AB123CD'"_s, {{u"M"_s, model}});
    addLine(quote, 1, u"P2055516"_s, 2, 100, 10);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    const auto words = pdfcheck::words(print(w));

    // The words whose middle lies in a place of the layout (px from the top
    // left margin corner); each of them must lie inside it.
    const auto shownIn = [&](const QRectF &pixels) {
        const QRectF area = pdfcheck::pointsFromPixels(pixels.translated(37.8, 37.8));
        QStringList shown;
        for (const pdfcheck::Word &word : words) {
            const QPointF centre((word.xMin + word.xMax) / 2, (word.yMin + word.yMax) / 2);
            if (!area.contains(centre))
                continue;
            shown << word.text;
            EXPECT_TRUE(pdfcheck::inside(word, area)) << word.text.toStdString();
        }
        return shown.join(u' ');
    };

    // The note: every word of it, in order, in its column below where it
    // starts; the quote's lines come after it.
    const QStringList noteWords = note.split(u' ');
    const QRectF column = pdfcheck::pointsFromPixels(QRectF(0, 246, 380, 400).translated(37.8, 37.8));
    const auto first = std::find_if(words.cbegin(), words.cend(),
                                    [&](const pdfcheck::Word &word) { return word.text == noteWords.front(); });
    ASSERT_NE(first, words.cend());
    QStringList printed;
    double noteBottom = 0;
    for (auto it = first; it != words.cend() && printed.size() < noteWords.size(); ++it) {
        printed << it->text;
        EXPECT_TRUE(pdfcheck::inside(*it, column)) << it->text.toStdString();
        noteBottom = std::max(noteBottom, it->yMax);
    }
    EXPECT_EQ(printed.join(u' '), note);
    const auto code = std::find_if(words.cbegin(), words.cend(),
                                   [](const pdfcheck::Word &word) { return word.text == u"P2055516"_s; });
    ASSERT_NE(code, words.cend());
    EXPECT_GT(code->yMin, noteBottom);

    struct Cut
    {
        QRectF pixels;
        QString full;
    };
    const Cut cuts[] = {
        {QRectF(412, 149, 300, 50), name + u" Maria Giuseppina Antonietta Bianchi"_s},
        {QRectF(412, 200, 300, 32), address},
        {QRectF(412, 233, 300, 18), u"40017 "_s + town + u" (BO)"_s},
        {QRectF(0, 222, 380, 18), u"Modello: "_s + model},
    };
    for (const Cut &c : cuts) {
        const QString shown = shownIn(c.pixels);
        SCOPED_TRACE(shown.toStdString());
        ASSERT_TRUE(shown.endsWith(u"…"_s));
        const QString start = shown.chopped(1).trimmed();
        EXPECT_TRUE(QString(c.full).simplified().startsWith(start));
        EXPECT_GT(start.size(), 25);
    }
}
// An article code never breaks over two lines: a long one prints in a
// smaller font on its one line, and one too long even at the smallest size
// is cut at its end, inside its column.
TEST_F(QuoteReportTest, ArticleCodesStayOnOneLineInTheirColumn)
{
    const int quote = addQuote(12, u"ADMIN"_s, u"2025-3-14 10:30:00"_s, u"00001"_s, u"Rossi Mario"_s, u"AB123CD"_s);
    addLine(quote, 1, u"BRI-2055516-0001"_s, 4, 98.5);
    addLine(quote, 2, u"P2055516"_s, 2, 100);
    addLine(quote, QVariant(), u"KIT-MONTAGGIO-EQUILIBRATURA-0001"_s, 1, 12);
    TfrmDettaglioPreventivo w(context());
    w.ApriPreventivo(quote);
    const auto words = pdfcheck::words(print(w));

    const QRectF column = pdfcheck::pointsFromPixels(QRectF(37.8, 37.8 + 300, 100, 400));
    QStringList inColumn;
    QList<double> baselines;
    for (const pdfcheck::Word &word : words) {
        const QPointF centre((word.xMin + word.xMax) / 2, (word.yMin + word.yMax) / 2);
        if (!column.contains(centre))
            continue;
        inColumn << word.text;
        EXPECT_TRUE(pdfcheck::inside(word, column)) << word.text.toStdString();
        EXPECT_GE(word.yMax - word.yMin, 6.0) << word.text.toStdString();
    }
    EXPECT_TRUE(inColumn.contains(u"BRI-2055516-0001"_s)) << inColumn.join(u'|').toStdString();
    EXPECT_TRUE(inColumn.contains(u"P2055516"_s)) << inColumn.join(u'|').toStdString();
    // The longest: one word from its start, nothing of it on a line of its own.
    const auto longest = std::find_if(inColumn.begin(), inColumn.end(),
                                      [](const QString &t) { return t.startsWith(u"KIT-MONTAGGIO"_s); });
    ASSERT_NE(longest, inColumn.end()) << inColumn.join(u'|').toStdString();
    for (const QString &t : inColumn)
        EXPECT_TRUE(t == u"Cod."_s || t == u"BRI-2055516-0001"_s || t == u"P2055516"_s || t == *longest)
            << "a piece of a code on a line of its own: " << t.toStdString();
}
