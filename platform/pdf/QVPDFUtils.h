#pragma once

#include "platform/Errors.h"

namespace rovenzia {

class PdfLibrary;

// A failed call of the PDF library, with the Italian message for its error.
class EQVPDFError : public Error
{
public:
    using Error::Error;
};

// Does nothing for a non-zero result; otherwise throws EQVPDFError with the
// text of the library's last error code, prefixed by the file name when one
// is given.
void CheckPDFResult(int result, const QString &fileName, PdfLibrary &library);

// The text for one of the library's error codes.
QString pdfErrorText(int errorCode);

} // namespace rovenzia
