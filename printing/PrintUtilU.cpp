/*
 * Builds raw label-printer jobs for a tyre set and routes them. StockLabels reads the template
 * chosen in the settings from the templates folder, runs the stock-label query for the set and
 * fills the placeholders through fillLabel. Each label is then sent with PrintRawData, or, when
 * DebugPrint reads "1", the job list so far is written to a debug file. The template name and
 * printer are read through callbacks at each label, so a settings change between labels is seen.
 * printLabelsOnSheetIfChosen hands the set to TdmStampaA4 instead when the A4 option is on.
 */
#include "printing/PrintUtilU.h"

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/widgets/WaitCursor.h"
#include "printing/DMStampaA4U.h"
#include "printing/LabelText.h"
#include "printing/PrintQuery.h"
#include "printing/RAWPrinting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// The job name the spooler gets for every raw label.
const QString DocumentName = u"Etichette Rovenzia"_s;

// Only a to z: accented letters stay as the customer typed them, as the
// label printers' fonts expect.
QString upperAscii(QString text)
{
    // Only the range a to z changes: "città" becomes "CITTà", not "CITTÀ".
    for (QChar &c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

} // namespace

QStringList stockLabelPositions()
{
    return {u"ANT_SX"_s, u"ANT_DX"_s, u"POST_SX"_s, u"POST_DX"_s};
}

QString GetLabelTemplateName(const rovenzia::AppContext &context)
{
    return context.labelTemplate();
}

QString GetStockLabelSql()
{
    return printing::stockLabelSql();
}

bool isLabelTemplateName(const QString &name)
{
    // Separators and ".." are rejected anywhere in the name, so "etichettaStock_..a.txt" fails
    // too.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
        return false;
    // Any control character below 0x20 also rejects the name.
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    const QString prefix = u"etichettaStock_"_s;
    const QString suffix = u".txt"_s;
    // The middle may be empty, so "etichettaStock_.txt" passes. Case is ignored, so
    // "ETICHETTASTOCK_A.TXT" passes as well.
    return name.size() >= prefix.size() + suffix.size() && name.startsWith(prefix, Qt::CaseInsensitive)
           && name.endsWith(suffix, Qt::CaseInsensitive);
}

// ---- StockLabels

StockLabels::StockLabels(db::Database &database, QString templatesFolder, TextSource templateName,
                         TextSource labelPrinter)
    : m_database(database)
    , m_templatesFolder(std::move(templatesFolder))
    , m_templateName(std::move(templateName))
    , m_labelPrinter(std::move(labelPrinter))
{
}

StockLabels StockLabels::fromContext(rovenzia::AppContext &context)
{
    // The lambdas capture the context by reference, so the returned object must not outlive it.
    // The free functions below use it only within their own call.
    return StockLabels(
        context.database(), TemplatesFolder(), [&context] { return GetLabelTemplateName(context); },
        [&context] { return context.labelPrinter(); });
}

QString StockLabels::debugFileName()
{
    return DocumentsFolder() + u"debug_spool.txt"_s;
}

QByteArray StockLabels::templateText() const
{
    // A missing callback counts as no name chosen.
    const QString name = m_templateName ? m_templateName() : QString();
    if (name.trimmed().isEmpty())
        throw rovenzia::Error(u"Nessun modello di etichetta scelto nella configurazione."_s);
    if (!isLabelTemplateName(name))
        throw rovenzia::Error(
            u"Il nome del modello di etichetta \"%1\" non è valido: deve essere della forma \"etichettaStock_*.txt\"."_s
                .arg(name));
    // The slash is added only when it is missing. An empty folder leaves the path relative to the
    // working directory.
    QString folder = m_templatesFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = folder + name;
    // An unreadable file and an empty file both come back empty and end in the same error.
    const QByteArray text = QFileInfo(path).isFile() ? LoadTextFile(path) : QByteArray();
    if (text.isEmpty())
        throw rovenzia::Error(u"Il modello di etichetta \"%1\" non esiste o è vuoto."_s.arg(name));
    return text;
}

QByteArray StockLabels::BuildStockLabel(int tyreSetId, const QString &position) const
{
    // The template is checked before the query runs, so a template fault is reported even for an
    // unknown set.
    const QByteArray label = templateText();

    // A fresh query for each label, so printing the four positions runs it four times.
    db::DataSet query(m_database);
    query.setReadOnly(true);
    query.setSql(GetStockLabelSql());
    query.setParam(u"idTreno"_s, tyreSetId);
    query.open();
    if (query.isEmpty())
        throw rovenzia::Error(u"Il treno gomme %1 non esiste."_s.arg(tyreSetId));

    const auto text = [&](const char *field) { return query.fieldByName(QString::fromLatin1(field)).asString(); };
    // fillLabel skips placeholders the template does not contain. Of these values, only the plate
    // keeps its case.
    QList<LabelField> fields{
        {"%TARGA%", text("TARGA")},
        {"%UBICAZIONE%", upperAscii(text("UBICAZIONE"))},
        {"%TIPO GOMMA%", upperAscii(text("COD_TIPO_GOMME"))},
        {"%MARCA%", upperAscii(text("DESCR_MARCA"))},
        {"%LARGH%", upperAscii(text("COD_LARGHEZZA"))},
        {"%SPALLA%", upperAscii(text("COD_ALTEZZA"))},
        {"%RAGGIO%", upperAscii(text("COD_RAGGIO"))},
        {"%CATEGORIA%", upperAscii(text("COD_CATEGORIA"))},
        {"%RAGIONE SOCIALE%", upperAscii(text("RAGIONE_SOCIALE") + u' ' + text("NOME"))},
        {"%MARCA VEICOLO%", upperAscii(text("MARCA_VEICOLO"))},
        {"%MODELLO VEICOLO%", upperAscii(text("MODELLO_VEICOLO"))},
        {"%DATA STOCK%", locale_it::formatDate(query.fieldByName(u"DATA_SMONTAGGIO"_s).asDate())},
    };

    struct Wheel
    {
        QString position;
        const char *axle;
        const char *side;
        const char *depthField;
    };
    static const Wheel wheels[] = {
        {u"ANT_SX"_s, "ANT.", "SX", "BATTI_SX_ANT"},
        {u"ANT_DX"_s, "ANT.", "DX", "BATTI_DX_ANT"},
        {u"POST_SX"_s, "POST.", "SX", "BATTI_SX_POST"},
        {u"POST_DX"_s, "POST.", "DX", "BATTI_DX_POST"},
    };
    // A position outside the table matches no entry, so the position, side and depth placeholders
    // stay as the template wrote them.
    for (const Wheel &wheel : wheels) {
        if (wheel.position != position)
            continue;
        const db::Field depth = query.fieldByName(QString::fromLatin1(wheel.depthField));
        fields.append({"%POSIZIONE GOMMA%", QString::fromLatin1(wheel.axle)});
        fields.append({"%LATO GOMMA%", QString::fromLatin1(wheel.side)});
        // A null depth leaves the placeholder empty. Otherwise the depth is written in its
        // shortest form with a comma as the separator.
        fields.append(
            {"%BATTISTRADA%", depth.isNull() ? QString() : locale_it::shortestDecimal(depth.asFloat(), u',')});
    }
    return fillLabel(label, fields);
}

void StockLabels::printLabel(int tyreSetId, const QString &position, QList<QByteArray> &jobList) const
{
    const QByteArray label = BuildStockLabel(tyreSetId, position);
    jobList.append(label);
    // Any value other than "1" sends the label to the printer.
    if (rovenzia::settings::read(rovenzia::settings::DebugPrint) != u"1"_s) {
        // An empty printer name makes PrintRawData use the default printer.
        PrintRawData(m_labelPrinter ? m_labelPrinter() : QString(), DocumentName, label);
        return;
    }

    const QString fileName = debugFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QByteArray spool;
    // The whole list is rewritten each time, so after the fourth label the file holds all four,
    // each followed by CR LF.
    for (const QByteArray &job : std::as_const(jobList))
        spool.append(job).append("\r\n");
    if (!rovenzia::writeFileWhole(fileName, spool))
        throw rovenzia::Error(u"Impossibile scrivere il file \"%1\"."_s.arg(QDir::toNativeSeparators(fileName)));
}

void StockLabels::printAll(int tyreSetId) const
{
    // Held until the function returns or throws.
    const rovenzia::WaitCursor hourglass; // however the labels end
    QList<QByteArray> jobList;
    // The job list is shared across the positions, so the debug file collects every label printed
    // so far. A throw stops at that position.
    for (const QString &position : stockLabelPositions())
        printLabel(tyreSetId, position, jobList);
}

// ---- over the configuration window

void printStockLabel(rovenzia::AppContext &context, int tyreSetId, const QString &position, QList<QByteArray> &jobList)
{
    StockLabels::fromContext(context).printLabel(tyreSetId, position, jobList);
}

void PrintStockLabels(rovenzia::AppContext &context, int tyreSetId)
{
    StockLabels::fromContext(context).printAll(tyreSetId);
}

bool printLabelsOnSheetIfChosen(rovenzia::AppContext &context, int tyreSetId, QWidget *owner)
{
    // Returning false leaves raw printing to the caller.
    if (!context.labelsOnA4())
        return false;
    // The sheet lives on the stack only for this call. PrintLabels returns once the preview is
    // closed.
    TdmStampaA4 sheet(context.database());
    sheet.PrintLabels(tyreSetId, owner);
    return true;
}
