/*
 * Wraps PoDoFo behind an integer-result interface: each public call gives 0 after recording an
 * error code in Private, and LastErrorCode hands that code back once. Private keeps every loaded
 * document, and the newest one is the current document. Each document holds its own fonts, images,
 * selection and text size, plus one painter that is created on the first drawing call. SaveToFile
 * closes that painter so the drawing reaches the page before the document is written. Fonts and
 * images get numbers from one counter, so a number never names both a font and an image.
 */
#include "platform/pdf/PdfLibrary.h"

#include "platform/SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <podofo/podofo.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rovenzia {

namespace {

// The text size each document starts with, in points; SetTextSize changes it for the current
// document only.
constexpr double TextSize = 12.0;

// Indexed by the StandardFont numbers, so this order must match that enum exactly: Courier is 0
// and ZapfDingbats is 13.
const char *const StandardFontNames[] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",          "Times-BoldItalic",
    "Symbol",      "ZapfDingbats",
};

struct PaperSize
{
    const char *name;
    double width;
    double height;
};

// Widths and heights in points; A4, for example, is 595 by 842.
const PaperSize PaperSizes[] = {
    {"A4", 595, 842}, {"A3", 842, 1191}, {"A5", 420, 595}, {"Letter", 612, 792}, {"Legal", 612, 1008},
};

// Hands PoDoFo the text as UTF-8 bytes with an explicit length, so characters beyond Latin-1 are
// kept.
PoDoFo::PdfString pdfText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(utf8.constData()),
                             static_cast<PoDoFo::pdf_long>(utf8.size()));
}

// Maps the two PoDoFo errors that have a code of their own; for any other error the caller chooses
// the code through fallback.
int codeFor(const PoDoFo::PdfError &error, int fallback)
{
    switch (error.GetError()) {
    case PoDoFo::ePdfError_InvalidPassword:
        return PdfLibrary::InvalidPassword;
    case PoDoFo::ePdfError_FileNotFound:
        return PdfLibrary::FileNotFound;
    default:
        return fallback;
    }
}

// Turns off PoDoFo's logging and debug output for the whole process; the constructor's
// function-local static runs this once.
struct Quiet
{
    Quiet()
    {
        PoDoFo::PdfError::EnableLogging(false);
        PoDoFo::PdfError::EnableDebug(false);
    }
};

} // namespace

struct PdfLibrary::Private
{
    // Drawing state of one loaded document; page is a zero-based index and always 0 here, so
    // drawing goes to the first page.
    struct Document
    {
        std::unique_ptr<PoDoFo::PdfMemDocument> pdf;
        int page = 0;
        std::unique_ptr<PoDoFo::PdfPainter> painter;
        // Page indices whose original contents are already enclosed in q ... Q, so a page is
        // wrapped once even when a painter is created again after SaveToFile.
        std::set<int> wrappedPages;
        // Raw pointers returned by the document's CreateFont calls, not deleted here; the images,
        // by contrast, are owned through unique_ptr.
        std::map<int, PoDoFo::PdfFont *> fonts;
        std::map<int, std::unique_ptr<PoDoFo::PdfImage>> images;
        int selectedFont = 0;
        int selectedImage = 0;
        double textSize = TextSize;
    };

    // Owns every document, including the blank one and documents that are no longer current;
    // current points into one of these elements, and the unique_ptr keeps that address stable when
    // the vector grows.
    std::vector<std::unique_ptr<Document>> documents;
    Document *current = nullptr;
    // Starts at 1 so that no valid font or image number is 0, which is both the failure result and
    // the 'nothing selected' value.
    int nextId = 1;
    int lastError = NoError;

    // Records the code and returns 0, so that callers can write `return d->fail(...)`; a later
    // failure overwrites an unread code.
    int fail(int code)
    {
        lastError = code;
        return 0;
    }

    PoDoFo::PdfPage *page() const { return current->pdf->GetPage(current->page); }

    // FinishPage writes what was drawn into the page's contents; dropping the painter makes the
    // next drawing call start a fresh one.
    void finishPainting()
    {
        if (current->painter) {
            current->painter->FinishPage();
            current->painter.reset();
        }
    }

    // The template's own drawing may leave the graphics state changed (a
    // flipped coordinate system, a colour); enclosing it in q ... Q lets our
    // texts start from the page's default state.
    void wrapExistingContents(PoDoFo::PdfPage *pdfPage)
    {
        // The page is marked as wrapped even when it has no contents, so each page is checked only
        // once.
        if (!current->wrappedPages.insert(current->page).second)
            return;
        PoDoFo::PdfObject *contents = pdfPage->GetContents();
        if (!contents)
            return;
        // With several content streams, adding a stream that holds only q at the front and one
        // that holds only Q at the end encloses all of them without rewriting them.
        if (contents->IsArray()) {
            PoDoFo::PdfArray &parts = contents->GetArray();
            if (parts.empty())
                return;
            PoDoFo::PdfVecObjects &objects = current->pdf->GetObjects();
            PoDoFo::PdfObject *save = objects.CreateObject();
            save->GetStream()->Set("q\n");
            PoDoFo::PdfObject *restore = objects.CreateObject();
            restore->GetStream()->Set("\nQ\n");
            parts.insert(parts.begin(), save->Reference());
            parts.push_back(restore->Reference());
        } else if (contents->HasStream()) {
            // With a single stream, the decoded bytes are copied, enclosed in q ... Q and written
            // back; the copy is released with podofo_free.
            char *buffer = nullptr;
            PoDoFo::pdf_long length = 0;
            contents->GetStream()->GetFilteredCopy(&buffer, &length);
            QByteArray data("q\n");
            data.append(buffer, static_cast<qsizetype>(length));
            PoDoFo::podofo_free(buffer);
            data.append("\nQ\n");
            contents->GetStream()->Set(data.constData(), static_cast<PoDoFo::pdf_long>(data.size()));
        }
    }

    PoDoFo::PdfPainter &painter()
    {
        // The wrapping happens before the painter is attached, so the painter's own content
        // follows the Q and starts from the page's default graphics state.
        if (!current->painter) {
            PoDoFo::PdfPage *pdfPage = page();
            if (!pdfPage)
                PODOFO_RAISE_ERROR(PoDoFo::ePdfError_PageNotFound);
            wrapExistingContents(pdfPage);
            current->painter = std::make_unique<PoDoFo::PdfPainter>();
            current->painter->SetPage(pdfPage);
        }
        return *current->painter;
    }

    void addDocument(std::unique_ptr<PoDoFo::PdfMemDocument> pdf)
    {
        // Flushes the outgoing document's drawing before current moves to the new document.
        if (current)
            finishPainting();
        auto document = std::make_unique<Document>();
        document->pdf = std::move(pdf);
        current = document.get();
        documents.push_back(std::move(document));
    }
};

PdfLibrary::PdfLibrary()
    : d(std::make_unique<Private>())
{
    // A blank A4 page gives a fresh object a document to draw on before any LoadFromFile; a PoDoFo
    // failure here becomes std::runtime_error, with a fixed text when PoDoFo has no message.
    static Quiet quiet;
    try {
        auto blank = std::make_unique<PoDoFo::PdfMemDocument>();
        blank->CreatePage(PoDoFo::PdfPage::CreateStandardPageSize(PoDoFo::ePdfPageSize_A4));
        d->addDocument(std::move(blank));
    } catch (const PoDoFo::PdfError &error) {
        const char *message = PoDoFo::PdfError::ErrorMessage(error.GetError());
        throw std::runtime_error(message ? message : "PoDoFo");
    }
}

PdfLibrary::~PdfLibrary() = default;

int PdfLibrary::LoadFromFile(const QString &fileName, const QString &password)
{
    const QFileInfo info(fileName);
    // Checked before opening the file, so a missing path or a directory reports FileNotFound
    // instead of CannotOpenInputFile.
    if (!info.exists() || info.isDir())
        return d->fail(FileNotFound);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(CannotOpenInputFile);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return d->fail(CannotOpenInputFile);

    auto pdf = std::make_unique<PoDoFo::PdfMemDocument>();
    try {
        try {
            pdf->LoadFromBuffer(data.constData(), static_cast<long>(data.size()));
        } catch (const PoDoFo::PdfError &error) {
            // Only a password error with a password at hand is retried; SetPassword throws again
            // on a wrong password, which codeFor turns into InvalidPassword, and an empty password
            // reports InvalidPassword at once.
            if (error.GetError() != PoDoFo::ePdfError_InvalidPassword || password.isEmpty())
                throw;
            pdf->SetPassword(password.toStdString());
        }
        // A file with no pages has no page 0 to draw on, so it counts as damaged.
        if (pdf->GetPageCount() < 1)
            return d->fail(DamagedFile);
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, DamagedFile));
    } catch (const std::exception &) {
        return d->fail(DamagedFile);
    }
    // Reached only on success; after any failure the previous document stays current.
    d->addDocument(std::move(pdf));
    return 1;
}

int PdfLibrary::SetPageSize(const QString &paperName)
{
    const PaperSize *size = nullptr;
    // Case-insensitive, so "a4" and "LETTER" both match; no two names in the table are equal, so
    // at most one entry matches.
    for (const PaperSize &candidate : PaperSizes) {
        if (paperName.compare(QLatin1StringView(candidate.name), Qt::CaseInsensitive) == 0)
            size = &candidate;
    }
    if (!size)
        return d->fail(UnknownPageSize);
    try {
        PoDoFo::PdfPage *page = d->page();
        if (!page)
            return d->fail(InternalFailure);
        PoDoFo::PdfVariant box;
        // Replaces the MediaBox of the selected page only; the other pages keep their size.
        PoDoFo::PdfRect(0, 0, size->width, size->height).ToVariant(box);
        PoDoFo::PdfDictionary &dictionary = page->GetObject()->GetDictionary();
        dictionary.AddKey(PoDoFo::PdfName("MediaBox"), box);
        // A crop box of the old size would cut the new page down again.
        dictionary.RemoveKey(PoDoFo::PdfName("CropBox"));
        return 1;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::SetInformation(int key, const QString &text)
{
    // Tested before any change to the document, so an encrypted document is reported as
    // DocumentEncrypted (201).
    if (d->current->pdf->GetEncrypted())
        return d->fail(DocumentEncrypted);
    try {
        PoDoFo::PdfInfo *info = d->current->pdf->GetInfo();
        const PoDoFo::PdfString value = pdfText(text);
        switch (key) {
        case Author:
            info->SetAuthor(value);
            break;
        case Title:
            info->SetTitle(value);
            break;
        case Subject:
            info->SetSubject(value);
            break;
        case Keywords:
            info->SetKeywords(value);
            break;
        case Creator:
            info->SetCreator(value);
            break;
        case Producer:
            info->SetProducer(value);
            break;
        default:
            return d->fail(InformationKeyOutOfRange);
        }
        return 1;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::AddImageFromFile(const QString &fileName, int options)
{
    // The options argument is accepted and ignored.
    Q_UNUSED(options)
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return d->fail(FileNotFound);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(CannotOpenInputFile);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return d->fail(CannotOpenInputFile);

    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto length = static_cast<PoDoFo::pdf_long>(data.size());
    try {
        auto image = std::make_unique<PoDoFo::PdfImage>(d->current->pdf.get());
        // The leading bytes of the data, not the file name, choose the JPEG, PNG or TIFF loader;
        // any other data is reported as DamagedFile.
        if (data.startsWith("\xFF\xD8\xFF"))
            image->LoadFromJpegData(bytes, length);
        else if (data.startsWith("\x89PNG\r\n\x1A\n"))
            image->LoadFromPngData(bytes, length);
        else if (data.startsWith(QByteArrayLiteral("II*\0")) || data.startsWith(QByteArrayLiteral("MM\0*")))
            image->LoadFromTiffData(bytes, length);
        else
            return d->fail(DamagedFile);
        // Also keeps DrawImage from dividing by a zero width or height.
        if (image->GetWidth() <= 0 || image->GetHeight() <= 0)
            return d->fail(DamagedFile);
        // The image belongs to the current document, so after a later LoadFromFile it can no
        // longer be drawn: the new document has no images and DrawImage gives NoImageSelected.
        const int id = d->nextId++;
        d->current->images[id] = std::move(image);
        d->current->selectedImage = id;
        return id;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, DamagedFile));
    } catch (const std::exception &) {
        return d->fail(DamagedFile);
    }
}

int PdfLibrary::DrawImage(double left, double top, double width, double height)
{
    const auto found = d->current->images.find(d->current->selectedImage);
    if (found == d->current->images.end())
        return d->fail(NoImageSelected);
    PoDoFo::PdfImage *image = found->second.get();
    try {
        // PoDoFo places an image by its bottom-left corner and draws it at its pixel size times
        // the scales. For example, top 800 with height 100 puts that corner at y 700, and a
        // 400-pixel-wide image with width 200 is drawn at a scale of 0.5.
        d->painter().DrawImage(left, top - height, image, width / image->GetWidth(), height / image->GetHeight());
        return 1;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::AddStandardFont(int standardFontId)
{
    // Keeps the index inside StandardFontNames.
    if (standardFontId < Courier || standardFontId > ZapfDingbats)
        return d->fail(InternalFailure);
    // Symbol and ZapfDingbats are created as symbolic fonts; the others are not.
    const bool symbolic = standardFontId == Symbol || standardFontId == ZapfDingbats;
    try {
        PoDoFo::PdfFont *font = d->current->pdf->CreateFont(StandardFontNames[standardFontId], false, false, symbolic,
                                                            PoDoFo::PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                                            PoDoFo::PdfFontCache::eFontCreationFlags_AutoSelectBase14,
                                                            false);
        if (!font)
            return d->fail(InternalFailure);
        const int id = d->nextId++;
        d->current->fonts[id] = font;
        d->current->selectedFont = id;
        return id;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::AddTrueTypeFontFromFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return d->fail(FileNotFound);
    const QByteArray path = QFile::encodeName(fileName);
    try {
        // Identity encoding: a two-byte glyph code per character, with a
        // ToUnicode map so that the text can be searched and copied.
        PoDoFo::PdfFont *font = d->current->pdf
                                    ->CreateFontSubset(QFileInfo(fileName).completeBaseName().toUtf8().constData(),
                                                       false, false, false,
                                                       new PoDoFo::PdfIdentityEncoding(0, 0xffff, true),
                                                       path.constData());
        if (!font)
            return d->fail(CannotOpenInputFile);
        const int id = d->nextId++;
        d->current->fonts[id] = font;
        d->current->selectedFont = id;
        return id;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, CannotOpenInputFile));
    }
}

int PdfLibrary::SetTextSize(double size)
{
    // Also rejects NaN, which fails every comparison.
    if (!(size > 0))
        return d->fail(InternalFailure);
    d->current->textSize = size;
    return 1;
}

double PdfLibrary::GetTextWidth(const QString &text)
{
    const auto found = d->current->fonts.find(d->current->selectedFont);
    if (found == d->current->fonts.end())
        return d->fail(NoFontSelected);
    try {
        PoDoFo::PdfFont *font = found->second;
        // The size is kept on the font object and shared with DrawText, so it is set again before
        // each measurement; a failure gives the int 0, returned as the width 0.
        font->SetFontSize(static_cast<float>(d->current->textSize));
        return font->GetFontMetrics()->StringWidth(pdfText(text));
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::SelectFont(int fontId)
{
    // Only fonts of the current document can be selected.
    if (!d->current->fonts.contains(fontId))
        return d->fail(NoFontSelected);
    d->current->selectedFont = fontId;
    return 1;
}

int PdfLibrary::DrawText(double x, double y, const QString &text)
{
    const auto found = d->current->fonts.find(d->current->selectedFont);
    if (found == d->current->fonts.end())
        return d->fail(NoFontSelected);
    // Returns before the painter is created, so an empty text leaves the page contents unwrapped.
    if (text.isEmpty())
        return 1;
    try {
        PoDoFo::PdfFont *font = found->second;
        // Size, font and black are set again on every call because another call may have changed
        // them.
        font->SetFontSize(static_cast<float>(d->current->textSize));
        PoDoFo::PdfPainter &painter = d->painter();
        painter.SetFont(font);
        painter.SetColor(0.0, 0.0, 0.0);
        painter.DrawText(x, y, pdfText(text));
        return 1;
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
}

int PdfLibrary::SaveToFile(const QString &fileName)
{
    std::ostringstream output;
    try {
        // Flushes the painter so the drawing is part of the written document; a later drawing call
        // starts a new painter on the same page.
        d->finishPainting();
        PoDoFo::PdfOutputDevice device(&output);
        d->current->pdf->Write(&device);
    } catch (const PoDoFo::PdfError &error) {
        return d->fail(codeFor(error, InternalFailure));
    }
    const std::string bytes = output.str();
    // The document is first written in memory and then handed whole to writeFileWhole; a write
    // failure is reported as CannotOpenOutputFile.
    if (!writeFileWhole(fileName, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))))
        return d->fail(CannotOpenOutputFile);
    return 1;
}

int PdfLibrary::LastErrorCode()
{
    // Returns the stored code and resets it to NoError, so each failure is reported once.
    return std::exchange(d->lastError, static_cast<int>(NoError));
}

} // namespace rovenzia
