// The custody certificate read back from the PDF as a viewer shows it: every
// item at its place, the text forms of numbers and dates, the company header
// variants, and what happens to the earlier certificate when something fails.
#include "core/cvUtils.h"
#include "platform/Errors.h"
#include "platform/pdf/QVPDFUtils.h"
#include "platform/widgets/Dialogs.h"
#include "printing/StampaU.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A 250 by 100 image of one colour, encoded as JPEG in memory and used as the company logo; the
// colour lets a test find the logo in the rendered page.
QByteArray jpeg(QColor colour)
{
    QImage image(250, 100, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Returns an empty array when the file cannot be opened, so a missing file fails a content
// comparison instead of ending the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first, because the documents folder may not exist yet. A failed ASSERT
// here ends only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test starts with an Italian default locale, an empty dialog log, a company with every
// contact and a blue logo, one customer, one vehicle, and three tyre sets for that vehicle.
class CertificateTest : public testsupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        // The Italian locale gives the decimal comma the item checks expect, such as "7,5mm".
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // Clears the recorded messages, so shownMessages holds only those from the current test.
        rovenzia::Dialogs::reset();
        setCompany(u"02 1234567"_s, u"02 7654321"_s, u"info@gommerossi.it"_s, u"www.gommerossi.it"_s,
                   jpeg(QColor(20, 60, 160)));
        testDb.exec(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, CELLULARE, EMAIL) "
                    u"values ('00001', 'Bianchi', 'Mario', '3331234567', 'mario.bianchi@example.it')"_s);
        testDb.exec(
            u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values ('AB123CD', '00001', 'FIAT', 'Panda')"_s);
        testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MIC', 'MICHELIN')"_s);
        testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('PIR', 'PIRELLI')"_s);
        testDb.exec(u"insert into LARGHEZZA (COD_LARGHEZZA, VALORE) values ('205', 205)"_s);
        testDb.exec(u"insert into ALTEZZA (COD_ALTEZZA, VALORE) values ('55', 55)"_s);
        testDb.exec(u"insert into RAGGIO (COD_RAGGIO, VALORE) values ('16', 16)"_s);
        // Mounted winter set, mounted twice: the later date counts.
        testDb.exec(u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, FLG_MONTATE, FLG_STOCK, "
                    u"BATTI_SX_ANT, BATTI_SX_POST, BATTI_DX_ANT, BATTI_DX_POST) "
                    u"values (1, 'AB123CD', 'INV', 'PIR', 'S', 'N', 7.5, 7, 6.5, 0)"_s);
        testDb.exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, DATA_SMONTAGGIO) "
                    u"values (1, 'AB123CD', '2023-10-20 00:00:00', '2024-04-02 00:00:00')"_s);
        // This mounting has no removal date, so it is the current one: the certificate shows
        // 15/10/2024 and not the earlier 20/10/2023.
        testDb.exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO) "
                    u"values (1, 'AB123CD', '2024-10-15 00:00:00')"_s);
        // Stored summer set, and a disposed one that must not show.
        testDb.exec(
            u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, "
            u"COD_RAGGIO, COD_CATEGORIA, FLG_MONTATE, FLG_STOCK, BATTI_SX_ANT, BATTI_SX_POST, BATTI_DX_ANT, BATTI_DX_POST) "
            u"values (2, 'AB123CD', 'EST', 'MIC', '205', '55', '16', '91V', 'N', 'S', 3.5, 4, null, 5)"_s);
        // The set with a disposal date; neither its type nor its brand may appear on the
        // certificate.
        testDb.exec(
            u"insert into GOMME (ID_TRENO_GOMMA, TARGA, COD_TIPO_GOMME, COD_MARCA, FLG_MONTATE, FLG_STOCK, DATA_SMALTIMENTO) "
            u"values (3, 'AB123CD', 'INV', 'PIR', 'N', 'S', '2022-01-01')"_s);
    }

    // Puts the C locale back, so number formats do not carry over to other tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Overwrites every contact field and the logo of config row 1 through bound parameters, so
    // each test case controls exactly which header lines have text.
    void setCompany(const QString &telephone, const QString &fax, const QString &email, const QString &site,
                    const QByteArray &logo)
    {
        testDb
            .exec(u"update CONFIG set RAGSOC = 'Gomme Rossi s.r.l.', INDIRIZZO = 'Via Roma 12', CAP = '20100', "
                  u"LOCALITA = 'Milano', PROV = 'MI', TELEFONO = :TEL, FAX = :FAX, EMAIL = :EMAIL, "
                  u"SITOWEB = :SITO, LOGOAZIENDA = :LOGO where ID = 1"_s,
                  {{u"TEL"_s, telephone}, {u"FAX"_s, fax}, {u"EMAIL"_s, email}, {u"SITO"_s, site}, {u"LOGO"_s, logo}});
    }

    QString certificatePath(const QString &plate) const
    {
        // The path PrintCertificate is expected to return and write for this plate.
        return DocumentsFolder() + TdmStampa::certificateFileName(plate);
    }

    // The words of a freshly built certificate.
    QVector<pdfcheck::Word> build(const QString &plate = u"AB123CD"_s)
    {
        // Checks the returned path before reading it, so a wrong location fails here and not as
        // missing words.
        const QString path = PrintCertificate(database(), plate);
        EXPECT_EQ(path, certificatePath(plate));
        return pdfcheck::words(path);
    }

    // The text drawn for the item placed at (X, Y) of the certificate's layout.
    static QString at(const QVector<pdfcheck::Word> &words, int x, int y)
    {
        // A layout position is looked up shifted by 11 across and 23 down: the header item at (30,
        // 25) is read at (41, 48).
        return pdfcheck::textAt(words, x + 11, y + 23);
    }
};

// One layout position and the text expected there; an empty text means nothing is drawn at that
// place.
struct Item
{
    int x, y;
    QString text;
};

} // namespace

TEST_F(CertificateTest, EveryItemAtItsPlace)
{
    const QString path = PrintCertificate(database(), u"AB123CD"_s);
    // The file name is "certificato_" followed by the plate and ".pdf".
    ASSERT_EQ(path, DocumentsFolder() + u"certificato_AB123CD.pdf"_s);
    const auto words = pdfcheck::words(path);
    // Depths follow the locale and drop a zero fraction: 7.5 shows as "7,5mm" and 7 as "7mm".
    // Depth 0 (mounted set, 521, 500) and null (stored set, 357, 440) both leave their item empty.
    const Item items[] = {
        {30, 25, u"Gomme Rossi s.r.l."_s},
        {30, 40, u"Via Roma 12"_s},
        {30, 55, u"20100 Milano (MI)"_s},
        {30, 70, u"Tel: 02 1234567 - Fax: 02 7654321"_s},
        {30, 85, u"Email: info@gommerossi.it"_s},
        {30, 100, u"Sito Web: www.gommerossi.it"_s},
        {310, 175, u"15/10/2024"_s},
        {295, 200, u"Invernali"_s},
        {90, 367, u"FIAT Panda"_s},
        {90, 391, u"AB123CD"_s},
        {90, 457, u"Mario"_s},
        {90, 480, u"Bianchi"_s},
        {90, 503, u"mario.bianchi@example.it"_s},
        {90, 527, u"3331234567"_s},
        {430, 440, u"7,5mm"_s},
        {430, 500, u"7mm"_s},
        {521, 440, u"6,5mm"_s},
        {521, 500, QString()},
        {175, 200, u"Estive"_s},
        {267, 440, u"3,5mm"_s},
        {267, 500, u"4mm"_s},
        {357, 440, QString()},
        {357, 500, u"5mm"_s},
        {360, 591, u"Estive"_s},
        {480, 591, u"MICHELIN"_s},
        {100, 610, u"205 / 55 R 16 91V"_s},
        {175, 324, u"Gomme Rossi s.r.l."_s},
        {35, 676, u"Il team di Gomme Rossi s.r.l."_s},
    };
    for (const Item &item : items)
        EXPECT_EQ(at(words, item.x, item.y), item.text) << "at " << item.x << ", " << item.y;

    // Reads the document's metadata: it must be a single A4 page.
    const auto info = pdfcheck::info(path);
    EXPECT_EQ(info.value(u"Author"_s), u"Rovenzia"_s);
    EXPECT_EQ(info.value(u"Title"_s), u"Stampa certificato Calvetra"_s);
    EXPECT_EQ(info.value(u"Creator"_s), u"Quarneso s.r.l."_s);
    EXPECT_EQ(info.value(u"Producer"_s), u"Rovenzia.exe"_s);
    EXPECT_EQ(info.value(u"Page size"_s), u"595 x 842 pts (A4)"_s);
    EXPECT_EQ(info.value(u"Pages"_s), u"1"_s);

    // The logo fills its box in the top right corner.
    const QImage page = pdfcheck::render(path);
    // A point inside the logo's box must have the logo's blue (20, 60, 160), within the drift of
    // JPEG encoding: red low and blue high.
    const QColor logo = page.pixelColor(445, 82);
    EXPECT_LT(logo.red(), 60);
    EXPECT_GT(logo.blue(), 120);
}

// Telephone and fax share the line at 70, joined by " - " only when both are set. A missing value
// empties its line, and the lines below keep their places instead of moving up.
TEST_F(CertificateTest, CompanyHeaderVariants)
{
    struct Case
    {
        QString telephone, fax, email, site;
        QString line70, line85, line100;
    };
    const Case cases[] = {
        {u"02 1"_s, u"02 2"_s, u"a@b.it"_s, QString(), u"Tel: 02 1 - Fax: 02 2"_s, u"Email: a@b.it"_s, QString()},
        {u"02 1"_s, QString(), QString(), u"www.x.it"_s, u"Tel: 02 1"_s, QString(), u"Sito Web: www.x.it"_s},
        {QString(), u"02 2"_s, u"a@b.it"_s, u"www.x.it"_s, u"Fax: 02 2"_s, u"Email: a@b.it"_s, u"Sito Web: www.x.it"_s},
        {QString(), QString(), u"a@b.it"_s, u"www.x.it"_s, QString(), u"Email: a@b.it"_s, u"Sito Web: www.x.it"_s},
    };
    for (const Case &c : cases) {
        // Each case rebuilds the certificate over the previous file.
        setCompany(c.telephone, c.fax, c.email, c.site, jpeg(Qt::red));
        const auto words = build();
        // Names the case in a failed check, since several cases share the same expected texts.
        const std::string label = (c.telephone + u'|' + c.fax).toStdString();
        EXPECT_EQ(at(words, 30, 55), u"20100 Milano (MI)"_s) << label;
        EXPECT_EQ(at(words, 30, 70), c.line70) << label;
        EXPECT_EQ(at(words, 30, 85), c.line85) << label;
        EXPECT_EQ(at(words, 30, 100), c.line100) << label;
    }
}

// Depths take the decimal sign of the default locale (comma in Italian, point in English). The
// mounting date is written as day, month and year in both languages, and the time of day is
// dropped.
TEST_F(CertificateTest, NumbersAndDatesAsText)
{
    struct Case
    {
        QLocale::Language language;
        QVariant depth;
        QString mounted;
        QString depthText, dateText;
    };
    const Case cases[] = {
        {QLocale::Italian, 3.5, u"2024-10-15 00:00:00"_s, u"3,5mm"_s, u"15/10/2024"_s},
        {QLocale::Italian, 8.0, u"2024-03-05 17:30:00"_s, u"8mm"_s, u"05/03/2024"_s},
        {QLocale::Italian, 0.0, u"2024-10-15 00:00:00"_s, QString(), u"15/10/2024"_s},
        {QLocale::Italian, QVariant(), u"2024-10-15 00:00:00"_s, QString(), u"15/10/2024"_s},
        {QLocale::English, 3.5, u"2024-10-15 00:00:00"_s, u"3.5mm"_s, u"15/10/2024"_s},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        // Changes only the mounted set's front left depth, the item at (430, 440).
        testDb.exec(u"update GOMME set BATTI_SX_ANT = :D where ID_TRENO_GOMMA = 1"_s, {{u"D"_s, c.depth}});
        // Changes only the open mounting row, the one whose date the certificate shows.
        testDb
            .exec(u"update CAMBIO_GOMME set DATA_MONTAGGIO = :M where ID_TRENO_GOMMA = 1 and DATA_SMONTAGGIO is null"_s,
                  {{u"M"_s, c.mounted}});
        const auto words = build();
        const std::string label = c.depth.toString().toStdString() + " " + c.mounted.toStdString();
        EXPECT_EQ(at(words, 430, 440), c.depthText) << label;
        EXPECT_EQ(at(words, 310, 175), c.dateText) << label;
    }
}

// The usual case at the counter: a set left in the depot, none mounted. The
// mounted set's items stay empty; the vehicle and the customer are named.
TEST_F(CertificateTest, WithoutMountedSetTheVehicleCustomerAndStoredSetShow)
{
    // With the mounted set gone, its date (310, 175), type (295, 200) and depth (430, 440) are
    // empty, while the stored set still shows.
    testDb.exec(u"delete from GOMME where ID_TRENO_GOMMA = 1"_s);
    const auto words = build();
    for (const Item &item :
         {Item{310, 175, {}}, Item{295, 200, {}}, Item{90, 367, u"FIAT Panda"_s}, Item{90, 391, u"AB123CD"_s},
          Item{90, 457, u"Mario"_s}, Item{90, 480, u"Bianchi"_s}, Item{90, 503, u"mario.bianchi@example.it"_s},
          Item{90, 527, u"3331234567"_s}, Item{430, 440, {}}, Item{175, 200, u"Estive"_s},
          Item{480, 591, u"MICHELIN"_s}, Item{30, 25, u"Gomme Rossi s.r.l."_s}})
        EXPECT_EQ(at(words, item.x, item.y), item.text) << "at " << item.x << ", " << item.y;

    // No set at all: still the vehicle and its customer.
    testDb.exec(u"delete from GOMME where ID_TRENO_GOMMA = 2"_s);
    // A certificate built with no tyre set at all.
    const auto bare = build();
    EXPECT_EQ(at(bare, 90, 391), u"AB123CD"_s);
    EXPECT_EQ(at(bare, 90, 480), u"Bianchi"_s);
    // The stored set's type is empty now as well.
    EXPECT_EQ(at(bare, 175, 200), QString());
}

// Long values stay in their place and readable: each word inside the room of
// its item (from its start to the next field, between the lines above and
// below) and at least 7 points high. What fits at that size prints whole, on
// two lines where the template leaves room; the rest is cut with an ellipsis.
TEST_F(CertificateTest, LongValuesStayReadableInTheirPlace)
{
    // Wide letters and characters outside Latin-1 make the values as wide as they can get.
    const QString company = u"WWWWWWWWWW Łukasz Ωmega WWWWW"_s; // as long as it may be
    const QString address = u"Via WWWWWWWWWW WWWWWWWWWW WWWWWWWWWW WWWWWWWWW 12"_s;
    QString customer = u"Pneumatici e Servizi Żółć & Figli"_s;
    // Padded past 128 characters, then cut to 128 and trimmed, so a blank left by the cut is not
    // kept.
    while (customer.size() < 128)
        customer += u" Centro Gomme"_s;
    customer = customer.left(128).trimmed();
    const QString model = u"Grand Cherokee Overland Summit 3.0 V6 CRD Quadra-Drive II"_s;
    const QString name = u"Maria Giuseppina Łukasz Ωmega"_s;
    const QString email = u"amministrazione.pneumatici@autofficina-esempio.example.it"_s;
    // With the postcode null and the province empty, the line at 55 shows only the place name,
    // with no leftover blank or brackets.
    testDb.exec(u"update CONFIG set RAGSOC = :R, INDIRIZZO = :I, CAP = null, LOCALITA = 'Ωx', PROV = '' where ID = 1"_s,
                {{u"R"_s, company}, {u"I"_s, address}});
    testDb.exec(u"update CLIENTI set NOME = :N, RAGIONE_SOCIALE = :R, EMAIL = :E where CODICE_CLIENTE = '00001'"_s,
                {{u"N"_s, name}, {u"R"_s, customer}, {u"E"_s, email}});
    testDb.exec(u"update VEICOLI set MODELLO = :M where TARGA = 'AB123CD'"_s, {{u"M"_s, model}});
    const auto words = build();

    struct Place
    {
        int x, y, right;
        QString text;
        bool whole; // else cut: what shows is the start of the text and "…"
    };
    // The right edge of each room: 315 for the header column, 582 for the lines across the page,
    // 265 for the customer column.
    const Place places[] = {
        {30, 25, 315, company, true},
        {30, 40, 315, address, false},
        {30, 55, 315, u"Ωx"_s, true},
        {175, 324, 582, company, true},
        {35, 676, 582, u"Il team di "_s + company, true},
        {90, 367, 265, u"FIAT "_s + model, true},
        {90, 457, 265, name, true},
        {90, 480, 265, customer, false},
        // An address without blanks goes onto its second line at the "@".
        {90, 503, 265, QString(email).replace(u'@', u" @"_s), true},
    };
    for (const Place &p : places) {
        // The room between the items above and below (23 points apart in
        // the left column, 15 in the header).
        const double baseline = p.y + 23;
        // Header lines (y below 120) are 15 apart and the others 23. For (30, 25) the baseline is
        // 48, so the area runs from x 41 to 315 and from y 36.5 to 51.5.
        const double pitch = p.y < 120 ? 15 : 23, above = p.y < 120 ? 11.5 : 14;
        const QRectF area(p.x + 11, baseline - above, p.right - (p.x + 11), pitch);
        QStringList line;
        for (const pdfcheck::Word &w : words) {
            // Words are picked by their centre, so a word that sticks out of the area is still
            // counted and fails the inside check rather than being skipped.
            const QPointF centre((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2);
            if (!area.contains(centre))
                continue;
            line << w.text;
            EXPECT_TRUE(pdfcheck::inside(w, area)) << w.text.toStdString() << " at " << p.x << ", " << p.y;
            EXPECT_GE(w.yMax - w.yMin, 7.0) << w.text.toStdString() << " at " << p.x << ", " << p.y;
        }
        // Words are joined with single blanks, so a value printed on two lines compares as one.
        // The email is split at "@", which makes two words, hence " @" in its expected text.
        const QString shown = line.join(u' ');
        if (p.whole) {
            EXPECT_EQ(shown, p.text) << "at " << p.x << ", " << p.y;
        } else {
            // An ASSERT inside the loop ends the whole test at the first cut place that lacks an
            // ellipsis.
            ASSERT_TRUE(shown.endsWith(u"…"_s)) << shown.toStdString();
            // Without the ellipsis and the blank before it, what shows must be the start of the
            // full value, and more than 20 characters of it must show.
            EXPECT_TRUE(p.text.startsWith(shown.chopped(1).trimmed())) << shown.toStdString();
            EXPECT_GT(shown.size(), 20) << shown.toStdString();
        }
    }
}

// The words drawn in the room of an item (from its start to `right`, between
// the lines above and below), in reading order.
static QString shownIn(const QVector<pdfcheck::Word> &words, int x, int y, int right)
{
    const double baseline = y + 23;
    const double pitch = y < 120 ? 15 : 23, above = y < 120 ? 11.5 : 14;
    const QRectF area(x + 11, baseline - above, right - (x + 11), pitch);
    QStringList line;
    for (const pdfcheck::Word &w : words)
        if (area.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2)))
            line << w.text;
    return line.join(u' ');
}

// An address that fits at a smaller size is drawn whole at that size, never
// cut; one too long even at the smallest size is cut once, at its end, never
// shown as two cut halves that read as another address.
TEST_F(CertificateTest, AddressesShrinkToFitBeforeAnyCutAndAreNeverCutTwice)
{
    // From a little too long for 12 points to just short enough for 7.
    for (int length = 24; length <= 44; ++length) {
        // Both addresses grow by one letter in each round, across the lengths where the font has
        // to shrink.
        const QString email = u"posta"_s + QString(length, u'n') + u"@gommerossi.it"_s;
        const QString site = u"www.gomme-"_s + QString(length, u'n') + u".it"_s;
        testDb.exec(u"update CONFIG set EMAIL = :E, SITOWEB = :S where ID = 1"_s, {{u"E"_s, email}, {u"S"_s, site}});
        const auto words = build();
        // An exact match means the whole address is printed as one word, neither cut nor split, at
        // every length.
        EXPECT_EQ(shownIn(words, 30, 85, 315), u"Email: "_s + email) << length;
        EXPECT_EQ(shownIn(words, 30, 100, 315), u"Sito Web: "_s + site) << length;
    }

    // One long local part and "@", followed by repeated domain parts cut to 125 characters, with
    // ".it" added to reach 128.
    QString customerEmail = u"amministrazione.contabilita.pneumatici.officina.centrale"_s + u"@"_s;
    while (customerEmail.size() < 128)
        customerEmail += u"sede-operativa-nord."_s;
    customerEmail = customerEmail.left(125) + u".it"_s;
    ASSERT_EQ(customerEmail.size(), 128);
    testDb.exec(u"update CLIENTI set EMAIL = :E where CODICE_CLIENTE = '00001'"_s, {{u"E"_s, customerEmail}});
    // The customer's email sits in the left column, whose right edge is 265.
    const QString shown = shownIn(build(), 90, 503, 265);
    // Exactly one ellipsis: the address is cut only once.
    EXPECT_EQ(shown.count(u"…"_s), 1) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(u"…"_s)) << shown.toStdString();
    // Read on from the first line into the second, it is the address's start.
    const QString read = QString(shown).remove(u' ').chopped(1);
    EXPECT_TRUE(customerEmail.startsWith(read)) << shown.toStdString();
    EXPECT_GT(read.size(), 60) << shown.toStdString();
}

TEST_F(CertificateTest, MadeAgainReplacesTheFile)
{
    // The first build leaves a file for the second to replace.
    build();
    testDb.exec(u"update CONFIG set RAGSOC = 'Gomme Verdi' where ID = 1"_s);
    const auto words = build();
    EXPECT_EQ(at(words, 30, 25), u"Gomme Verdi"_s);
    EXPECT_EQ(at(words, 35, 676), u"Il team di Gomme Verdi"_s);
    // Replacing an existing file shows no message.
    EXPECT_TRUE(rovenzia::Dialogs::shownMessages().isEmpty());
}

TEST_F(CertificateTest, PlateWithSlashesStaysInTheDocumentsFolder)
{
    // A plate holding "..", both kinds of slash and a newline. Each slash, backslash and newline
    // becomes "_" and ".." stays, giving "certificato_.._AB_12__.pdf".
    const QString plate = u"../AB/12\\\n"_s;
    // The stored set moves to the odd plate so its certificate has content to check.
    testDb.exec(u"update GOMME set TARGA = :T where ID_TRENO_GOMMA = 2"_s, {{u"T"_s, plate}});
    const QString path = PrintCertificate(database(), plate);
    EXPECT_EQ(path, DocumentsFolder() + u"certificato_.._AB_12__.pdf"_s);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The file's folder must be the documents folder itself, so the ".." in the name did not climb
    // out of it.
    EXPECT_EQ(QFileInfo(path).absoluteDir(), QDir(DocumentsFolder()));
    EXPECT_EQ(at(pdfcheck::words(path), 480, 591), u"MICHELIN"_s);
}

TEST_F(CertificateTest, EmptyLogoIsLeftOut)
{
    setCompany(u"02 1"_s, QString(), QString(), QString(), QByteArray());
    const auto words = build();
    EXPECT_EQ(at(words, 30, 25), u"Gomme Rossi s.r.l."_s);
    // pdfimages -list prints two header lines and then one line for each image, so exactly two
    // lines means no image was embedded.
    const QString images = QString::fromUtf8(
        pdfcheck::run(u"pdfimages"_s, {u"-list"_s, certificatePath(u"AB123CD"_s)}));
    EXPECT_EQ(images.trimmed().split(u'\n').size(), 2) << "header lines only:\n" << images.toStdString();
}

TEST_F(CertificateTest, UnreadableLogoKeepsTheOldCertificate)
{
    const QString path = certificatePath(u"AB123CD"_s);
    writeFile(path, "previous certificate");
    setCompany(u"02 1"_s, QString(), QString(), QString(), "not a picture");
    try {
        PrintCertificate(database(), u"AB123CD"_s);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        // The message begins with "Errore file \"" and the temporary folder, so the file it names
        // is the logo written there.
        const QString prefix = u"Errore file \""_s + TempFolder();
        ASSERT_TRUE(error.message().startsWith(prefix)) << error.message().toStdString();
        // mid(13) skips the 13 characters of "Errore file \"", and the section up to the next
        // quote is the logo file's path.
        const QString logoFile = error.message().mid(13).section(u'"', 0, 0);
        EXPECT_FALSE(QFileInfo::exists(logoFile)) << "the logo's temporary file is removed";
    }
    EXPECT_EQ(readAll(path), QByteArray("previous certificate"));
}

TEST_F(CertificateTest, UnreplaceableCertificateSaysItIsInUse)
{
    const QString path = certificatePath(u"AB123CD"_s);
    writeFile(path, "previous certificate");
    {
        // The file stays unwritable only for this scope; where that cannot be arranged the test is
        // skipped.
        pdfcheck::Unwritable locked(path);
        if (!locked.ok())
            GTEST_SKIP() << "cannot make a file unwritable here";
        // The failure is shown as a dialog and then raised as SilentAbort instead of an error with
        // a message.
        EXPECT_THROW(PrintCertificate(database(), u"AB123CD"_s), rovenzia::SilentAbort);
    }
    // After the scope the file is writable again; exactly one error dialog was recorded, naming
    // the certificate's path.
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    const auto &shown = rovenzia::Dialogs::shownMessages().front();
    EXPECT_EQ(shown.kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(shown.text, u"Impossibile cancellare il file \"%1\": potrebbe essere in uso!"_s.arg(path));
    EXPECT_EQ(readAll(path), QByteArray("previous certificate"));
}

TEST_F(CertificateTest, UnwritableFolderFailsOnSaving)
{
    const QString folder = DocumentsFolder();
    // The folder must exist before it can be made unwritable.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = certificatePath(u"AB123CD"_s);
    // Removed first, so that any file found afterwards was written by this build.
    QFile::remove(path);
    pdfcheck::Unwritable locked(folder);
    if (!locked.ok())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    try {
        PrintCertificate(database(), u"AB123CD"_s);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        // The message names the certificate's path, not the folder's.
        EXPECT_EQ(error.message(), u"Errore file \"%1\": Impossibile aprire il file di salvataggio"_s.arg(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The templates folder sits beside the program's folder, so a missing
// template is seen by a copy of this program placed where there is none.
// The parent test below runs this one in such a copy.
TEST_F(CertificateTest, DISABLED_MissingTemplateInThisFolder)
{
    // The old certificate must survive a build that fails for lack of a template.
    const QString path = certificatePath(u"AB123CD"_s);
    writeFile(path, "previous certificate");
    const QString templatePath = TemplatesFolder() + u"template_cert.pdf"_s;
    // Holds only in the copy started by the test below; run from the build folder the template
    // exists and this stops.
    ASSERT_FALSE(QFileInfo::exists(templatePath));
    try {
        PrintCertificate(database(), u"AB123CD"_s);
        FAIL() << "no exception";
    } catch (const rovenzia::EQVPDFError &error) {
        EXPECT_EQ(error.message(), u"Errore file \"%1\": File non trovato"_s.arg(templatePath));
    }
    EXPECT_EQ(readAll(path), QByteArray("previous certificate"));
}

TEST(CertificateTemplate, MissingTemplateKeepsTheOldCertificate)
{
    // A throwaway tree under the build folder: the copy goes into bin, with an empty DocTemplates
    // folder beside it.
    QTemporaryDir root(QStringLiteral(ROVENZIA_BINARY_DIR "/missing-template-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(u"bin"_s));
    ASSERT_TRUE(QDir(root.path()).mkpath(u"DocTemplates"_s));
    const QString copy = root.filePath(u"bin/test_certificate"_s);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // Gives the owner the right to run the copy, whatever permissions the copy kept.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Tests marked DISABLED_ run only with --gtest_also_run_disabled_tests; the filter selects
    // just the one.
    child.start(copy, {u"--gtest_also_run_disabled_tests"_s,
                       u"--gtest_filter=CertificateTest.DISABLED_MissingTemplateInThisFolder"_s});
    // Waits up to 60 seconds for the copy to finish.
    ASSERT_TRUE(child.waitForFinished(60000)) << "the copy did not finish";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone would also follow from a filter that matched no test; the summary line
    // shows the one test really ran and passed.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}
