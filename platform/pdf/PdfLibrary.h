#pragma once

#include <QString>
#include <memory>

namespace rovenzia {

// Draws over an existing PDF: the handful of operations the custody
// certificate needs, with the calling conventions of the PDF library the
// program was first written against. Every call that can fail gives 0 on
// failure and sets the object's error code, read (and cleared) by
// LastErrorCode; success gives a non-zero result.
//
// Measures are points from the bottom-left corner of the page, Y growing
// upwards; a text's vertical position is its baseline. Texts are 12 points
// high unless SetTextSize says otherwise, in black.
//
// A fresh object holds one blank A4 document of one page. Each object keeps
// its own documents, selection and error code; it is not thread-safe.
class PdfLibrary
{
public:
    // The standard font numbers of AddStandardFont.
    enum StandardFont {
        Courier = 0,
        CourierBold,
        CourierBoldOblique,
        CourierOblique,
        Helvetica,
        HelveticaBold,
        HelveticaBoldOblique,
        HelveticaOblique,
        TimesRoman,
        TimesBold,
        TimesItalic,
        TimesBoldItalic,
        Symbol,
        ZapfDingbats,
    };

    // Keys of SetInformation.
    enum InformationKey {
        Author = 1,
        Title = 2,
        Subject = 3,
        Keywords = 4,
        Creator = 5,
        Producer = 6,
    };

    // Error codes this object sets (texts are the caller's business).
    enum ErrorCode {
        NoError = 0,
        DocumentEncrypted = 201,
        InformationKeyOutOfRange = 202,
        CannotOpenInputFile = 401,
        CannotOpenOutputFile = 403,
        InvalidPassword = 404,
        DamagedFile = 409,
        FileNotFound = 411,
        // Beyond the library's documented codes.
        NoFontSelected = 601,
        NoImageSelected = 602,
        UnknownPageSize = 603,
        InternalFailure = 699,
    };

    // Throws std::runtime_error when the library cannot be set up.
    PdfLibrary();
    ~PdfLibrary();
    PdfLibrary(const PdfLibrary &) = delete;
    PdfLibrary &operator=(const PdfLibrary &) = delete;

    // Loads a PDF file as a new document, which becomes the current one with
    // its first page selected.
    int LoadFromFile(const QString &fileName, const QString &password);

    // Sets the selected page's size by name ("A4", "A3", "A5", "Letter",
    // "Legal"); the names are compared without regard to case.
    int SetPageSize(const QString &paperName);

    // Sets one entry of the current document's information (InformationKey).
    int SetInformation(int key, const QString &text);

    // Reads a JPEG, PNG or TIFF picture from a file (the content decides, not
    // the name) into the current document; it becomes the selected image.
    // Gives the image's number.
    int AddImageFromFile(const QString &fileName, int options);

    // Draws the selected image in the box whose upper-left corner is at
    // (left, top).
    int DrawImage(double left, double top, double width, double height);

    // Adds one of the standard fonts and selects it; gives its number.
    int AddStandardFont(int standardFontId);

    // Embeds a TrueType font file (a subset of the glyphs used) with every
    // Unicode character, and selects it; gives its number.
    int AddTrueTypeFontFromFile(const QString &fileName);

    // Selects a font added before for the texts that follow.
    int SelectFont(int fontId);

    // The height of the texts that follow, in points (12 at the start).
    int SetTextSize(double size);

    // The width, in points, of a text in the selected font and text size;
    // 0 (and an error code) with no font selected.
    double GetTextWidth(const QString &text);

    // Draws one line of text with its baseline starting at (x, y). The empty
    // text draws nothing and succeeds.
    int DrawText(double x, double y, const QString &text);

    // Writes the current document. The file is replaced only once the whole
    // document has been written; on failure an existing file stays as it was.
    int SaveToFile(const QString &fileName);

    // The code of the last failed operation; reading it clears it.
    int LastErrorCode();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rovenzia
