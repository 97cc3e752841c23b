#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

// A spooler step failed after the printer was opened, or there was nothing to print.
class ERAWPrintError : public rovenzia::Error
{
public:
    using rovenzia::Error::Error;
};

// No default printer, or the named printer cannot be opened.
class ERAWPrintErrorPrinterName : public ERAWPrintError
{
public:
    using ERAWPrintError::ERAWPrintError;
};

// Sends `data` unchanged as one raw job named `documentName` to the printer
// (the default printer when `printerName` is empty). Returns once the spooler
// has accepted the job. Throws ERAWPrintErrorPrinterName or ERAWPrintError.
void PrintRawData(const QString &printerName, const QString &documentName, const QByteArray &data);

// The default printer's name; throws ERAWPrintErrorPrinterName when there is none.
QString GetDefaultPrinterName();

// The printer name out of a "name,driver,port" entry: leading blanks and
// control characters dropped, everything from the first comma on dropped.
QString ExtractPrinterName(const QString &entry);
