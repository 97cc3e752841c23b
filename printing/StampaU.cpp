#include "printing/StampaU.h"
#include "platform/Locale.h"

#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "platform/Errors.h"
#include "platform/pdf/PdfLibrary.h"
#include "platform/pdf/QVPDFUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/WrittenDocument.h"
#include "printing/PrintQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>

#include <exception>

using namespace Qt::StringLiterals;
using rovenzia::CheckPDFResult;
using rovenzia::PdfLibrary;

namespace {

// The library measures from the bottom-left corner; the layout below is
// given from the top-left, shifted onto the template's frame.
constexpr int OffsetX = 11;
constexpr int PageTop = 819;
constexpr double TextSize = 12;

// Rooms of the layout: the header ends before the logo, the vehicle and
// customer column before the tread-depth table, each depth before the next
// column, the stored set's type before the "Marca:" caption.
constexpr int HeaderRight = 315;
constexpr int LeftColumnRight = 265;
constexpr int DepthRoom = 86;
constexpr int RemovedTypeRight = 258;
constexpr int StoredTypeRight = 448;

// An embedded font with every character of European names (the PDF standard
// fonts only know Western European letters), metric-compatible with Helvetica
// so the layout stays as designed.
QString fontFile(bool bold)
{
    const QString name = bold ? u"LiberationSans-Bold.ttf"_s : u"LiberationSans-Regular.ttf"_s;
    for (const QString &folder :
         {u"/usr/share/fonts/truetype/liberation2/"_s, u"/usr/share/fonts/truetype/liberation/"_s})
        if (QFileInfo::exists(folder + name))
            return folder + name;
    return QString();
}

// Where the logo goes, in the library's own measure.
constexpr int LogoLeft = 320, LogoTop = 810, LogoWidth = 250, LogoHeight = 100;

// The value of a field of the current row; the empty text for a null and
// when the dataset has no row.
QString text(db::DataSet &dataSet, const QString &field)
{
    if (dataSet.isEmpty())
        return QString();
    return dataSet.fieldByName(field).asString();
}

// A number in its shortest form with the locale's decimal separator.
QString shortestNumber(double value)
{
    return locale_it::shortestDecimal(value, QLocale().decimalPoint().front());
}

QString number(db::DataSet &dataSet, const QString &field)
{
    if (dataSet.isEmpty())
        return QString();
    db::Field value = dataSet.fieldByName(field);
    if (value.isNull())
        return QString();
    return shortestNumber(value.asFloat());
}

// A tread depth followed by "mm", or nothing for no depth.
QString depth(db::DataSet &dataSet, const QString &field)
{
    if (dataSet.isEmpty())
        return QString();
    db::Field value = dataSet.fieldByName(field);
    if (value.isNull() || !(value.asFloat() > 0))
        return QString();
    return shortestNumber(value.asFloat()) + u"mm"_s;
}

// The day of a movement as "dd/mm/yyyy": the procedures store the moment of
// the change-over, the certificate confirms the day.
QString mountingDate(db::DataSet &dataSet, const QString &field)
{
    if (dataSet.isEmpty())
        return QString();
    db::Field value = dataSet.fieldByName(field);
    if (value.isNull())
        return QString();
    return locale_it::formatDate(value.asDateTime().date());
}

// The parts given, each once, separated by blanks.
QString joined(const QStringList &parts)
{
    QStringList given;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            given << part.trimmed();
    return given.join(u' ');
}

// "205 / 55 R 16 91V"; nothing at all for a set without any of them.
QString tyreSize(const QString &width, const QString &ratio, const QString &rim, const QString &category)
{
    if (width.isEmpty() && ratio.isEmpty() && rim.isEmpty() && category.trimmed().isEmpty())
        return QString();
    return joined({width + u" / "_s + ratio + u" R "_s + rim, category});
}

QString telephoneAndFax(const QString &telephone, const QString &fax)
{
    if (!telephone.isEmpty() && !fax.isEmpty())
        return u"Tel: "_s + telephone + u" - Fax: "_s + fax;
    if (!telephone.isEmpty())
        return u"Tel: "_s + telephone;
    if (!fax.isEmpty())
        return u"Fax: "_s + fax;
    return QString();
}

} // namespace

TdmStampa::TdmStampa(db::Database &database, QObject *parent)
    : QObject(parent)
    , m_qryGomme(new db::DataSet(database, this))
    , m_qryVeicolo(new db::DataSet(database, this))
    , m_tbConfig(new db::DataSet(database, this))
{
    m_qryGomme->setObjectName(u"qryGomme"_s);
    m_qryGomme->setSql(printing::certificateTyresSql());
    m_qryGomme->setReadOnly(true);
    m_qryVeicolo->setObjectName(u"qryVeicolo"_s);
    m_qryVeicolo->setSql(printing::certificateVehicleSql());
    m_qryVeicolo->setReadOnly(true);
    m_tbConfig->setObjectName(u"tbConfig"_s);
    m_tbConfig->setSql(printing::companySql());
    m_tbConfig->setReadOnly(true);
    try {
        m_pdf = std::make_unique<PdfLibrary>();
    } catch (const std::exception &error) {
        throw rovenzia::EQVPDFError(u"Errore nell'utilizzo della Libreria DebenuPDFLibraryLite1012.dll: %1"_s.arg(
            QString::fromLocal8Bit(error.what())));
    }
}

TdmStampa::~TdmStampa()
{
    m_qryGomme->close();
    m_qryVeicolo->close();
    m_tbConfig->close();
}

QString TdmStampa::certificateFileName(const QString &plate)
{
    QString safe = plate;
    for (QChar &c : safe) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return u"certificato_%1.pdf"_s.arg(safe);
}

void TdmStampa::DrawTextAt(const QString &text, int font, int x, int y, int right, Fit fit)
{
    CheckPDFResult(m_pdf->SelectFont(font), QString(), *m_pdf);
    const double left = x + OffsetX;
    const double baseline = PageTop - y;
    const double room = right - left;
    const double width = m_pdf->GetTextWidth(text);
    if (text.isEmpty() || width <= room || room <= 0) {
        CheckPDFResult(m_pdf->DrawText(left, baseline, text), QString(), *m_pdf);
        return;
    }
    const double oneLine = TextSize * room / width;
    // Where the text may go onto its second line: after a blank, and before
    // the "@" of an e-mail address, which has no blanks.
    QList<qsizetype> breaks;
    for (qsizetype i = 1; i < text.size(); ++i)
        if ((text[i - 1] == u' ' && text[i] != u' ') || text[i] == u'@')
            breaks << i;
    if (oneLine >= MinTextSize || fit == Fit::OneLine || breaks.isEmpty()) {
        drawLine(text, left, baseline, room, std::max(oneLine, MinTextSize));
        m_pdf->SetTextSize(TextSize);
        return;
    }

    // Two lines split where the longer of them is shortest, at the size that
    // fits it; no larger than the room between the template's lines allows.
    constexpr double TwoLinesMaxSize = 9;
    qsizetype split = breaks.front();
    double longest = -1;
    for (const qsizetype at : std::as_const(breaks)) {
        const double wider = std::max(m_pdf->GetTextWidth(text.left(at).trimmed()),
                                      m_pdf->GetTextWidth(text.mid(at).trimmed()));
        if (longest < 0 || wider < longest) {
            split = at;
            longest = wider;
        }
    }
    double size = std::min(TextSize * room / longest, TwoLinesMaxSize);
    if (size < MinTextSize) {
        // Still too long: the first line as full as it gets, the rest cut.
        // Only the second line is ever cut: an address whose two halves were
        // both cut would read as another one, so a first part too long for
        // its line is broken where the line is full instead.
        size = MinTextSize;
        m_pdf->SetTextSize(size);
        split = 0;
        for (const qsizetype at : std::as_const(breaks))
            if (m_pdf->GetTextWidth(text.left(at).trimmed()) <= room)
                split = at;
        if (split == 0) {
            split = 1;
            while (split < text.size() && m_pdf->GetTextWidth(text.left(split + 1)) <= room)
                ++split;
        }
    }
    const QString first = text.left(split).trimmed(), second = text.mid(split).trimmed();
    const double half = size * 0.6;
    drawLine(first, left, baseline + half, room, size);
    drawLine(second, left, baseline - half, room, size);
    m_pdf->SetTextSize(TextSize);
}

void TdmStampa::drawLine(QString text, double x, double baseline, double room, double size)
{
    m_pdf->SetTextSize(size);
    // A size worked out from the width at another size can measure a hair
    // wider than the room: shrink the rest of the way before cutting.
    for (int step = 0; step < 8 && size > MinTextSize; ++step) {
        const double width = m_pdf->GetTextWidth(text);
        if (width <= room)
            break;
        size = std::max(MinTextSize, std::min(size * room / width, size - 0.01));
        m_pdf->SetTextSize(size);
    }
    if (m_pdf->GetTextWidth(text) > room) {
        const QString ellipsis = u"\u2026"_s;
        while (!text.isEmpty() && m_pdf->GetTextWidth(text + ellipsis) > room)
            text.chop(1);
        text = text.trimmed() + ellipsis;
    }
    CheckPDFResult(m_pdf->DrawText(x, baseline, text), QString(), *m_pdf);
}

void TdmStampa::DrawImageFile(const QString &fileName, int left, int top, int width, int height)
{
    CheckPDFResult(m_pdf->AddImageFromFile(fileName, 0), fileName, *m_pdf);
    CheckPDFResult(m_pdf->DrawImage(left, top, width, height), QString(), *m_pdf);
}

void TdmStampa::openTyres(const QString &plate, const QString &mounted)
{
    m_qryGomme->close();
    m_qryGomme->setParam(u"targa"_s, plate);
    m_qryGomme->setParam(u"flgMontate"_s, mounted);
    m_qryGomme->open();
}

void TdmStampa::OpenMountedTyres(const QString &plate)
{
    openTyres(plate, u"S"_s);
}

void TdmStampa::OpenStoredTyres(const QString &plate)
{
    openTyres(plate, u"N"_s);
}

QString TdmStampa::BuildCertificate(const QString &plate)
{
    const QString folder = DocumentsFolder();
    const QString path = folder + certificateFileName(plate);
    QDir().mkpath(folder);

    // The old certificate is only replaced once the new one is complete, but
    // one that cannot be replaced at all stops us before any work is done.
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (existing.isDir() || !existing.isWritable() || !QFileInfo(folder).isWritable()) {
            rovenzia::Dialogs::error(u"Impossibile cancellare il file \"%1\": potrebbe essere in uso!"_s.arg(path));
            throw rovenzia::SilentAbort();
        }
    }

    const QString templatePath = TemplatesFolder() + u"template_cert.pdf"_s;
    CheckPDFResult(m_pdf->LoadFromFile(templatePath, QString()), templatePath, *m_pdf);

    CheckPDFResult(m_pdf->SetPageSize(u"A4"_s), QString(), *m_pdf);
    CheckPDFResult(m_pdf->SetInformation(PdfLibrary::Author, u"Rovenzia"_s), QString(), *m_pdf);
    CheckPDFResult(m_pdf->SetInformation(PdfLibrary::Title, u"Stampa certificato Calvetra"_s), QString(), *m_pdf);
    CheckPDFResult(m_pdf->SetInformation(PdfLibrary::Creator, u"Quarneso s.r.l."_s), QString(), *m_pdf);
    CheckPDFResult(m_pdf->SetInformation(PdfLibrary::Producer, u"Rovenzia.exe"_s), QString(), *m_pdf);

    m_tbConfig->close();
    m_tbConfig->open();
    drawLogo();

    auto addFont = [this](bool bold) {
        const QString file = fontFile(bold);
        if (file.isEmpty())
            throw rovenzia::EQVPDFError(
                u"Carattere \"Liberation Sans\" non trovato: installare il pacchetto fonts-liberation2."_s);
        const int font = m_pdf->AddTrueTypeFontFromFile(file);
        CheckPDFResult(font, file, *m_pdf);
        return font;
    };
    m_regular = addFont(false);
    m_bold = addFont(true);

    m_qryVeicolo->close();
    m_qryVeicolo->setParam(u"targa"_s, plate);
    m_qryVeicolo->open();
    OpenMountedTyres(plate);
    drawCompanyHeader();
    drawMountedSet();
    drawVehicleAndCustomer();
    OpenStoredTyres(plate);
    drawStoredSet();
    drawClosing();

    CheckPDFResult(m_pdf->SaveToFile(path), path, *m_pdf);
    return path;
}

void TdmStampa::drawLogo()
{
    const QByteArray logo = m_tbConfig->isEmpty() ? QByteArray() : m_tbConfig->fieldByName(u"LOGOAZIENDA"_s).asBytes();
    // A company without a logo still gets its certificates.
    if (logo.isEmpty())
        return;
    // A file of our own, readable by us alone, removed however drawing ends.
    QTemporaryFile file(TempFolder() + u"XXXXXX"_s);
    if (!file.open() || file.write(logo) != logo.size() || !file.flush())
        throw rovenzia::EQVPDFError(u"Errore file \"%1\": %2"_s.arg(file.fileName(), rovenzia::pdfErrorText(403)));
    file.close();
    DrawImageFile(file.fileName(), LogoLeft, LogoTop, LogoWidth, LogoHeight);
}

void TdmStampa::drawCompanyHeader()
{
    db::DataSet &c = *m_tbConfig;
    DrawTextAt(text(c, u"RAGSOC"_s), m_bold, 30, 25, HeaderRight);
    DrawTextAt(text(c, u"INDIRIZZO"_s), m_regular, 30, 40, HeaderRight);
    DrawTextAt(locale_it::placeLine(text(c, u"CAP"_s), text(c, u"LOCALITA"_s), text(c, u"PROV"_s)), m_regular, 30, 55,
               HeaderRight);
    DrawTextAt(telephoneAndFax(text(c, u"TELEFONO"_s), text(c, u"FAX"_s)), m_regular, 30, 70, HeaderRight);
    if (const QString email = text(c, u"EMAIL"_s); !email.isEmpty())
        DrawTextAt(u"Email: "_s + email, m_regular, 30, 85, HeaderRight);
    if (const QString site = text(c, u"SITOWEB"_s); !site.isEmpty())
        DrawTextAt(u"Sito Web: "_s + site, m_regular, 30, 100, HeaderRight);
}

void TdmStampa::drawMountedSet()
{
    db::DataSet &g = *m_qryGomme;
    DrawTextAt(mountingDate(g, u"DATA_MONTAGGIO"_s), m_bold, 310, 175);
    DrawTextAt(text(g, u"TIPO_GOMME"_s), m_bold, 295, 200);
    DrawTextAt(depth(g, u"BATTI_SX_ANT"_s), m_bold, 430, 440, 430 + OffsetX + DepthRoom);
    DrawTextAt(depth(g, u"BATTI_SX_POST"_s), m_bold, 430, 500, 430 + OffsetX + DepthRoom);
    DrawTextAt(depth(g, u"BATTI_DX_ANT"_s), m_bold, 521, 440, PageRight);
    DrawTextAt(depth(g, u"BATTI_DX_POST"_s), m_bold, 521, 500, PageRight);
}

// From the vehicle's own row: a customer who leaves a set with none mounted
// is named all the same.
void TdmStampa::drawVehicleAndCustomer()
{
    db::DataSet &v = *m_qryVeicolo;
    const Fit wrap = Fit::TwoLines;
    DrawTextAt(joined({text(v, u"MARCA_VEICOLO"_s), text(v, u"MODELLO"_s)}), m_bold, 90, 367, LeftColumnRight, wrap);
    DrawTextAt(text(v, u"TARGA"_s), m_bold, 90, 391, LeftColumnRight, wrap);
    DrawTextAt(text(v, u"NOME"_s), m_bold, 90, 457, LeftColumnRight, wrap);
    DrawTextAt(text(v, u"RAGIONE_SOCIALE"_s), m_bold, 90, 480, LeftColumnRight, wrap);
    DrawTextAt(text(v, u"EMAIL"_s), m_bold, 90, 503, LeftColumnRight, wrap);
    DrawTextAt(text(v, u"CELLULARE"_s), m_bold, 90, 527, LeftColumnRight, wrap);
}

void TdmStampa::drawStoredSet()
{
    db::DataSet &g = *m_qryGomme;
    DrawTextAt(text(g, u"TIPO_GOMME"_s), m_bold, 175, 200, RemovedTypeRight);
    DrawTextAt(depth(g, u"BATTI_SX_ANT"_s), m_bold, 267, 440, 267 + OffsetX + DepthRoom);
    DrawTextAt(depth(g, u"BATTI_SX_POST"_s), m_bold, 267, 500, 267 + OffsetX + DepthRoom);
    DrawTextAt(depth(g, u"BATTI_DX_ANT"_s), m_bold, 357, 440, 357 + OffsetX + DepthRoom);
    DrawTextAt(depth(g, u"BATTI_DX_POST"_s), m_bold, 357, 500, 357 + OffsetX + DepthRoom);
    DrawTextAt(text(g, u"TIPO_GOMME"_s), m_bold, 360, 591, StoredTypeRight);
    DrawTextAt(text(g, u"MARCA"_s), m_bold, 480, 591);
    DrawTextAt(tyreSize(number(g, u"LARGHEZZA"_s), number(g, u"ALTEZZA"_s), number(g, u"RAGGIO"_s),
                        text(g, u"COD_CATEGORIA"_s)),
               m_bold, 100, 610);
}

void TdmStampa::drawClosing()
{
    const QString company = text(*m_tbConfig, u"RAGSOC"_s);
    DrawTextAt(company, m_bold, 175, 324);
    DrawTextAt(u"Il team di "_s + company, m_bold, 35, 676);
}

QString PrintCertificate(db::Database &database, const QString &plate)
{
    TdmStampa stampa(database);
    return stampa.BuildCertificate(plate);
}

void openCertificate(const QString &path, QWidget *parent)
{
    rovenzia::openWrittenDocument(path,
                                  QStringLiteral(
                                      "Il certificato è stato salvato in %1, ma nessun programma ha potuto aprirlo."),
                                  parent);
}

#include "moc_StampaU.cpp"
