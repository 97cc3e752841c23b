#pragma once

#include "printing/LabelText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace db {
class Database;
}

namespace rovenzia {
class AppContext;
}

// Raw storage labels: one label per wheel position, built from a template in
// the label printer's own language (8-bit, Windows-1252) whose %PLACEHOLDER%
// fields are filled from the tyre set, and sent as one raw job per label, or
// written to "debug_spool.txt" when the setting "DEBUG STAMPA" is "1".
//
// The free functions work over the application context: its connection and
// the label template and printer chosen in the settings. They throw rovenzia::Error (print failures:
// ERAWPrintError) with the message for the user.

// "ANT_SX", "ANT_DX", "POST_SX", "POST_DX": the order labels always print in.
QStringList stockLabelPositions();

// The label template chosen in the settings.
QString GetLabelTemplateName(const rovenzia::AppContext &context);

// The label query: one row with every column of the set (GOMME), the brand's
// description, the customer, the vehicle and the set's latest removal date
// from its plate. Parameter :idTreno.
QString GetStockLabelSql();

// One label: builds it, appends it to `jobList` and prints it, or, with
// "DEBUG STAMPA" = "1", writes the whole job list to "debug_spool.txt" in the
// documents folder instead. For callers that print chosen positions.
void printStockLabel(rovenzia::AppContext &context, int tyreSetId, const QString &position, QList<QByteArray> &jobList);

// The four labels of a set, in wheel order, with the hourglass cursor up.
// A failure stops at that label: the labels before it stay printed.
void PrintStockLabels(rovenzia::AppContext &context, int tyreSetId);

// When the settings ask for labels on an A4 sheet, shows the set's sheet in
// the preview and returns true; otherwise returns false and the caller prints
// raw labels its own way.
bool printLabelsOnSheetIfChosen(rovenzia::AppContext &context, int tyreSetId, QWidget *owner);

// True for a bare file name of the form "etichettaStock_*.txt" (any case):
// no folder, no "..", so a setting cannot lead outside the templates folder.
bool isLabelTemplateName(const QString &name);

// The same work over given services, for the functions above and for tests.
class StockLabels
{
public:
    using TextSource = std::function<QString()>;

    // `templateName` and `labelPrinter` are asked afresh for every label.
    StockLabels(db::Database &database, QString templatesFolder, TextSource templateName, TextSource labelPrinter);

    // Over the context's connection and settings and TemplatesFolder().
    static StockLabels fromContext(rovenzia::AppContext &context);

    // The chosen template's text; throws when it is unusable (see above).
    QByteArray templateText() const;
    // The text of one label of the set: the template with every placeholder
    // of the set and position filled in. Throws rovenzia::Error when no usable
    // template is chosen, the template is missing or empty, or there is no
    // such set.
    QByteArray BuildStockLabel(int tyreSetId, const QString &position) const;
    void printLabel(int tyreSetId, const QString &position, QList<QByteArray> &jobList) const;
    void printAll(int tyreSetId) const;

    // The name of the debug file in the documents folder.
    static QString debugFileName();

private:
    db::Database &m_database;
    QString m_templatesFolder;
    TextSource m_templateName;
    TextSource m_labelPrinter;
};
