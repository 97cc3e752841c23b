/*
 * Turns PdfLibrary error codes into Italian messages and failed results into EQVPDFError
 * exceptions. Callers pass each PdfLibrary result to CheckPDFResult. A result of 0 makes it read
 * and clear the library's error code, look up the text and throw, naming the file when one is
 * given.
 */
#include "platform/pdf/QVPDFUtils.h"

#include "platform/pdf/PdfLibrary.h"

namespace rovenzia {

// Covers the codes PdfLibrary sets and further codes as well; any code not listed, 0 among them,
// falls back to a generic message.
QString pdfErrorText(int errorCode)
{
    switch (errorCode) {
    case 101:
        return QStringLiteral("Il parametro \"Strength\" passato alla funzione Encrypt non è valido");
    case 102:
        return QStringLiteral("Il parametro \"Permissions\" passato alla funzione Encrypt non è valido");
    case 103:
        return QStringLiteral("La funzione di Encrypt è usata in un documento che è già stato crittato");
    case 104:
        return QStringLiteral("La funzione di Encrypt è fallita per una ragione sconosciuta");
    case 201:
        return QStringLiteral("La funzione SetInformation è fallita perché il documento è crittato");
    case 202:
        return QStringLiteral("Il valore \"Key\" passato alla funzione SetInformation è fuori dai limiti");
    case 301:
        return QStringLiteral(
            "Una combinazione non valida di barcode e opzioni è stata inviata alla funzione DrawBarcode");
    case 302:
        return QStringLiteral("Un carattere non numerico è stato inviato alla funzione DrawBarcode utilizzando EAN-13");
    case 303:
        return QStringLiteral("Il barcode EAN-13 ha un carattere di checksum non valido");
    case 401:
        return QStringLiteral("Impossibile aprire il file di input ");
    case 402:
        return QStringLiteral("Il file di salvataggio esiste già e non può essere cancellato");
    case 403:
        return QStringLiteral("Impossibile aprire il file di salvataggio");
    case 404:
        return QStringLiteral("Password non valita");
    case 405:
        return QStringLiteral("Il documento non è crittato");
    case 406:
        return QStringLiteral("Il documento è già crittato");
    case 407:
        return QStringLiteral("Valore \"strength\" di crittazione non validos");
    case 408:
        return QStringLiteral("Permessi non validi");
    case 409:
        return QStringLiteral("STruttura del file non valida, il file è danneggiato");
    case 410:
        return QStringLiteral("One dei file di input è crittato");
    case 411:
        return QStringLiteral("File non trovato");
    case 412:
        return QStringLiteral("Lista dei \"range\" di pagina non valida");
    case 501:
        return QStringLiteral("Lo specifico \"FileHandle\" non è valido");
    default:
        return QStringLiteral(
            "Errore della libreria Debenu Quick PDF Library (DebenuPDFLibraryLite1012.dll) sconosciuto");
    }
}

// A non-zero result returns at once. For a result of 0, the error code is read here, which also
// clears it.
void CheckPDFResult(int result, const QString &fileName, PdfLibrary &library)
{
    if (result != 0)
        return;
    const QString text = pdfErrorText(library.LastErrorCode());
    // With an empty file name, the message is the bare text.
    if (fileName.isEmpty())
        throw EQVPDFError(text);
    // For example, code 411 with file "a.pdf" gives: Errore file "a.pdf": File non trovato.
    throw EQVPDFError(QStringLiteral("Errore file \"%1\": %2").arg(fileName, text));
}

} // namespace rovenzia
