#include "printing/PrintUtilU.h"

#include "core/AppContext.h"
#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/widgets/WaitCursor.h"
#include "printing/DMStampaA4U.h"
#include "printing/RAWPrinting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

const QString DocumentName = u"Etichette Rovenzia"_s;

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Only a to z: accented letters stay as the customer typed them, as the
// label printers' fonts expect.
QString upperAscii(QString text)
{
    for (QChar &c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

// A raw label is in the printer's own command language: ZPL (labels start
// with ^XA) or EPL2, whose text fields are quoted.
enum class LabelLanguage { Epl2, Zpl };

LabelLanguage labelLanguage(const QByteArray &label)
{
    return label.toUpper().contains("^XA") ? LabelLanguage::Zpl : LabelLanguage::Epl2;
}

// A line break in a value would start a command line of its own: line
// breaks and other control characters become blanks.
QString withoutLineBreaks(QString value)
{
    value.replace(u"\r\n"_s, u" "_s);
    for (QChar &c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return value;
}

// The ^FH indicator of the ZPL field that the text at `at` belongs to, or 0
// when that field takes no hex escapes.
char zplHexIndicator(const QByteArray &label, qsizetype at)
{
    const QByteArray before = label.left(at).toUpper();
    const qsizetype fieldStart = before.lastIndexOf("^FS");
    const qsizetype hex = before.lastIndexOf("^FH");
    if (hex < 0 || hex < fieldStart)
        return 0;
    // "^FHx" chooses x; anything that is no character of its own means "_".
    const char chosen = hex + 3 < label.size() ? label.at(hex + 3) : '\0';
    return chosen == '^' || chosen == '~' || static_cast<unsigned char>(chosen) <= ' ' ? '_' : chosen;
}

// A value as the printer language takes it literally. EPL2: a quote or a
// backslash inside a quoted field is escaped with a backslash. ZPL: "^" and
// "~" start commands; in a field with ^FH they (and the indicator itself)
// become hex escapes, elsewhere they are left out.
QByteArray escapeLabelValue(const QByteArray &value, LabelLanguage language, const QByteArray &label, qsizetype at)
{
    QByteArray escaped;
    escaped.reserve(value.size() + 8);
    if (language == LabelLanguage::Epl2) {
        for (const char c : value) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }
    const char indicator = zplHexIndicator(label, at);
    for (const char c : value) {
        if (c != '^' && c != '~' && (indicator == 0 || c != indicator))
            escaped += c;
        else if (indicator != 0)
            escaped += indicator + QByteArray(1, c).toHex().toUpper();
    }
    return escaped;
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

QByteArray LoadTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);

    QByteArray text;
    text.reserve(data.size() + data.size() / 8);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        text.append(data.constData() + lineStart, i - lineStart).append("\r\n");
        i += (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n') ? 2 : 1;
        lineStart = i;
    }
    if (lineStart < data.size())
        text.append(data.constData() + lineStart, data.size() - lineStart).append("\r\n");
    return text;
}

QString GetStockLabelSql()
{
    return QStringList{
        u"select G.* , M.DESCRIZIONE as DESCR_MARCA, C.RAGIONE_SOCIALE, C.NOME, V.MARCA as MARCA_VEICOLO, V.MODELLO as MODELLO_VEICOLO,"_s,
        u"(select max(CG.DATA_SMONTAGGIO) from CAMBIO_GOMME CG"_s,
        u"where CG.ID_TRENO_GOMMA = G.ID_TRENO_GOMMA and CG.TARGA = G.TARGA and COALESCE(CG.SMALTITE, 'N') = 'N') as DATA_SMONTAGGIO"_s,
        u"from GOMME G"_s,
        u"left outer join MARCHE M on(M.COD_MARCA = G.COD_MARCA)"_s,
        u"left outer join VEICOLI V on(V.TARGA = G.TARGA)"_s,
        u"left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s,
        u"where G.ID_TRENO_GOMMA = :idTreno"_s,
    }
        .join(u"\r\n"_s);
}

bool isLabelTemplateName(const QString &name)
{
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    const QString prefix = u"etichettaStock_"_s;
    const QString suffix = u".txt"_s;
    return name.size() >= prefix.size() + suffix.size() && name.startsWith(prefix, Qt::CaseInsensitive)
           && name.endsWith(suffix, Qt::CaseInsensitive);
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] != 0 && Cp1252High[i] == code) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        bytes.append(byte);
    }
    return bytes;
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
    return StockLabels(
        context.database(), TemplatesFolder(), [&context] { return context.labelTemplate(); },
        [&context] { return context.labelPrinter(); });
}

QString StockLabels::debugFileName()
{
    return DocumentsFolder() + u"debug_spool.txt"_s;
}

QByteArray StockLabels::templateText() const
{
    const QString name = m_templateName ? m_templateName() : QString();
    if (name.trimmed().isEmpty())
        throw rovenzia::Error(u"Nessun modello di etichetta scelto nella configurazione."_s);
    if (!isLabelTemplateName(name))
        throw rovenzia::Error(
            u"Il nome del modello di etichetta \"%1\" non è valido: deve essere della forma \"etichettaStock_*.txt\"."_s
                .arg(name));
    QString folder = m_templatesFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = folder + name;
    const QByteArray text = QFileInfo(path).isFile() ? LoadTextFile(path) : QByteArray();
    if (text.isEmpty())
        throw rovenzia::Error(u"Il modello di etichetta \"%1\" non esiste o è vuoto."_s.arg(name));
    return text;
}

QByteArray StockLabels::build(int tyreSetId, const QString &position) const
{
    QByteArray label = templateText();

    db::DataSet query(m_database);
    query.setReadOnly(true);
    query.setSql(GetStockLabelSql());
    query.setParam(u"idTreno"_s, tyreSetId);
    query.open();
    if (query.isEmpty())
        throw rovenzia::Error(u"Il treno gomme %1 non esiste."_s.arg(tyreSetId));

    const auto text = [&](const char *field) { return query.fieldByName(QString::fromLatin1(field)).asString(); };
    const LabelLanguage language = labelLanguage(label);
    const auto put = [&](const char *placeholder, const QString &value) {
        const QByteArray bytes = toWindows1252(withoutLineBreaks(value));
        const QByteArray key(placeholder);
        // Each place on its own: a ZPL field may or may not take hex escapes.
        for (qsizetype at = label.indexOf(key); at >= 0; at = label.indexOf(key, at)) {
            const QByteArray escaped = escapeLabelValue(bytes, language, label, at);
            label.replace(at, key.size(), escaped);
            at += escaped.size();
        }
    };

    put("%TARGA%", text("TARGA"));
    put("%UBICAZIONE%", upperAscii(text("UBICAZIONE")));
    put("%TIPO GOMMA%", upperAscii(text("COD_TIPO_GOMME")));
    put("%MARCA%", upperAscii(text("DESCR_MARCA")));
    put("%LARGH%", upperAscii(text("COD_LARGHEZZA")));
    put("%SPALLA%", upperAscii(text("COD_ALTEZZA")));
    put("%RAGGIO%", upperAscii(text("COD_RAGGIO")));
    put("%CATEGORIA%", upperAscii(text("COD_CATEGORIA")));
    put("%RAGIONE SOCIALE%", upperAscii(text("RAGIONE_SOCIALE") + u' ' + text("NOME")));
    put("%MARCA VEICOLO%", upperAscii(text("MARCA_VEICOLO")));
    put("%MODELLO VEICOLO%", upperAscii(text("MODELLO_VEICOLO")));
    put("%DATA STOCK%", locale_it::formatDate(query.fieldByName(u"DATA_SMONTAGGIO"_s).asDate()));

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
    for (const Wheel &wheel : wheels) {
        if (wheel.position != position)
            continue;
        const db::Field depth = query.fieldByName(QString::fromLatin1(wheel.depthField));
        put("%POSIZIONE GOMMA%", QString::fromLatin1(wheel.axle));
        put("%LATO GOMMA%", QString::fromLatin1(wheel.side));
        put("%BATTISTRADA%", depth.isNull() ? QString() : locale_it::shortestDecimal(depth.asFloat(), u','));
    }
    return label;
}

void StockLabels::printLabel(int tyreSetId, const QString &position, QList<QByteArray> &jobList) const
{
    const QByteArray label = build(tyreSetId, position);
    jobList.append(label);
    if (ReadSetting(u"DEBUG STAMPA"_s, u"0"_s) != u"1"_s) {
        PrintRawData(m_labelPrinter ? m_labelPrinter() : QString(), DocumentName, label);
        return;
    }

    const QString fileName = debugFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QByteArray spool;
    for (const QByteArray &job : std::as_const(jobList))
        spool.append(job).append("\r\n");
    if (!rovenzia::writeFileWhole(fileName, spool))
        throw rovenzia::Error(u"Impossibile scrivere il file \"%1\"."_s.arg(QDir::toNativeSeparators(fileName)));
}

void StockLabels::printAll(int tyreSetId) const
{
    const rovenzia::WaitCursor hourglass; // however the labels end
    QList<QByteArray> jobList;
    for (const QString &position : stockLabelPositions())
        printLabel(tyreSetId, position, jobList);
}

// ---- over the configuration window

QByteArray BuildStockLabel(rovenzia::AppContext &context, int tyreSetId, const QString &position)
{
    return StockLabels::fromContext(context).build(tyreSetId, position);
}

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
    if (!context.labelsOnA4())
        return false;
    TdmStampaA4 sheet(context.database());
    sheet.PrintLabels(tyreSetId, owner);
    return true;
}
