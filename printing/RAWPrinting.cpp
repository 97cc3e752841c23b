/*
 * Sends bytes unchanged to a printer as one raw spooler job. It opens the printer, starts the job
 * and the document, writes, finishes and closes. A failure after the job starts cancels the job
 * before throwing. Printer entries of the form "name,driver,port" are cut down to the name.
 */
#include "printing/RAWPrinting.h"

#include "platform/spool/RawSpooler.h"

using namespace Qt::StringLiterals;

QString ExtractPrinterName(const QString &entry)
{
    qsizetype start = 0;
    // Example: "  Labels,drv,USB001" becomes "Labels".
    while (start < entry.size() && entry.at(start).unicode() <= u' ')
        ++start;
    const QString rest = entry.mid(start);
    const qsizetype comma = rest.indexOf(u',');
    return comma < 0 ? rest : rest.left(comma);
}

QString GetDefaultPrinterName()
{
    const QString name = ExtractPrinterName(rovenzia::RawSpooler::defaultPrinterName());
    if (name.isEmpty())
        throw ERAWPrintErrorPrinterName(u"Nessuna stampante predefinita trovata!"_s);
    return name;
}

void PrintRawData(const QString &printerName, const QString &documentName, const QByteArray &data)
{
    const QString printError = u"Errore in fase di stampa del documento \"%1\"."_s.arg(documentName);
    // A label with nothing in it is a fault of its template, not a job.
    if (data.isEmpty())
        throw ERAWPrintError(printError);

    // GetDefaultPrinterName throws when there is no default printer, so an empty name never
    // reaches openPrinter.
    const QString name = printerName.isEmpty() ? GetDefaultPrinterName() : printerName;
    rovenzia::RawSpooler spooler;
    if (!spooler.openPrinter(name))
        throw ERAWPrintErrorPrinterName(u"La stampante \"%1\" non è disponibile."_s.arg(name));
    if (!spooler.startJob(documentName))
        throw ERAWPrintError(printError);
    // The || short-circuits, so the first failing step skips the ones after it.
    if (!spooler.startDocument() || !spooler.write(data) || !spooler.finishDocument()) {
        // Half a job must not print: take it back before closing.
        spooler.cancelJob();
        throw ERAWPrintError(printError);
    }
    spooler.closePrinter();
}
