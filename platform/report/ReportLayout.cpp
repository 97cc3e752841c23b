/*
 * Reads the band layout XML into a ReportLayout and turns data values into printed text. parse()
 * walks the XML stream once: the report tag gives the name, the first report page gives paper and
 * margins, and each band tag appends a ReportBand. Object tags inside the current band become
 * ReportObject items, and parseText() splits their texts into literal and expression parts,
 * recording each SUM as an aggregate. Afterwards bands are stably sorted by top and each band
 * lists the aggregates its texts show. formatValue() and its helpers apply Delphi-style number and
 * date formats in Italian; a failed parse leaves the layout empty.
 */
#include "platform/report/ReportLayout.h"
#include "platform/Locale.h"

#include "platform/Locale.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {

// Built once on first use and shared; it gives the day and month names and the 'e' and 'g' number
// renderings.
const QLocale &italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

// Empty text gives the fallback. Otherwise only "True" in any letter case or "1" count as true, so
// "yes" or "0" are false.
bool toBool(const QString &text, bool fallback)
{
    if (text.isEmpty())
        return fallback;
    return text.compare(u"True"_s, Qt::CaseInsensitive) == 0 || text == u"1"_s;
}

// Text is trimmed first. Anything that is not a number, or converts to infinity or NaN, gives the
// fallback: " 12.5 " gives 12.5, "abc" gives the fallback.
double toDouble(const QString &text, double fallback = 0)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Colours as the format writes them: a Delphi TColor number ($00BBGGRR),
// a few clXxx names, or #RRGGBB. clNone and garbage give an invalid colour.
QColor toColor(const QString &text, const QColor &fallback)
{
    // A missing attribute keeps the caller's default, whereas clNone gives an invalid colour
    // whatever the default is.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    static const QHash<QString, QColor> names = {
        {u"clblack"_s, QColor(0, 0, 0)},         {u"clwhite"_s, QColor(255, 255, 255)},
        {u"clgray"_s, QColor(128, 128, 128)},    {u"clgrey"_s, QColor(128, 128, 128)},
        {u"clsilver"_s, QColor(192, 192, 192)},  {u"clred"_s, QColor(255, 0, 0)},
        {u"clgreen"_s, QColor(0, 128, 0)},       {u"cllime"_s, QColor(0, 255, 0)},
        {u"clblue"_s, QColor(0, 0, 255)},        {u"clnavy"_s, QColor(0, 0, 128)},
        {u"clmaroon"_s, QColor(128, 0, 0)},      {u"clyellow"_s, QColor(255, 255, 0)},
        {u"clskyblue"_s, QColor(166, 202, 240)}, {u"clcream"_s, QColor(255, 251, 240)},
    };
    const QString lower = t.toLower();
    if (lower == u"clnone"_s)
        return QColor();
    // Names are looked up lowercased, so "clRed" and "CLRED" both match.
    if (const auto it = names.constFind(lower); it != names.constEnd())
        return *it;
    if (t.startsWith(u'#'))
        return QColor(t);
    bool ok = false;
    // A leading '$' means hexadecimal, otherwise decimal; text that does not convert, and any
    // negative number, gives an invalid colour.
    qlonglong v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok || v < 0)
        return QColor();
    // The low byte is red, then green, then blue; anything above is dropped. Example: $00FF8000
    // gives red 0x00, green 0x80, blue 0xFF, that is QColor(0, 128, 255).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// An empty name and the four listed sans families become Liberation Sans, Times New Roman becomes
// Liberation Serif, Courier New becomes Liberation Mono. Any other family passes through trimmed.
QString mapFontFamily(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.compare(u"Arial"_s, Qt::CaseInsensitive) == 0
        || n.compare(u"Helvetica"_s, Qt::CaseInsensitive) == 0 || n.compare(u"Tahoma"_s, Qt::CaseInsensitive) == 0
        || n.compare(u"Verdana"_s, Qt::CaseInsensitive) == 0)
        return u"Liberation Sans"_s;
    if (n.compare(u"Times New Roman"_s, Qt::CaseInsensitive) == 0)
        return u"Liberation Serif"_s;
    if (n.compare(u"Courier New"_s, Qt::CaseInsensitive) == 0)
        return u"Liberation Mono"_s;
    return n;
}

QFont readFont(const QXmlStreamAttributes &a)
{
    QFont font(mapFontFamily(a.value(u"Font.Name"_s).toString()));
    // Font.Size in points wins. Otherwise Font.Height, in pixels at 96 dpi, is converted, e.g. -13
    // gives 13 * 72 / 96 = 9.75 pt.
    double points = 10;
    if (a.hasAttribute(u"Font.Size"_s))
        points = toDouble(a.value(u"Font.Size"_s).toString(), 10);
    else if (a.hasAttribute(u"Font.Height"_s))
        points = std::abs(toDouble(a.value(u"Font.Height"_s).toString(), -13)) * 72.0 / 96.0;
    // A size that is zero, negative or above MaxFontPoints falls back to 10 pt.
    font.setPointSizeF(points > 0 && points <= MaxFontPoints ? points : 10);
    // Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out, so 3 is bold italic.
    const int style = a.value(u"Font.Style"_s).toInt();
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    // Widths must not depend on the device's hinting: page breaks are measured
    // once and must hold on the screen, the PDF and the printer alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QString unquoteName(QString s)
{
    // Only one pair of surrounding double quotes is removed, and only when both ends have one; a
    // lone quote stays.
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    return s;
}

// dataset."FIELD", optionally in <...>
bool parseFieldRef(const QString &text, QString &dataSet, QString &field)
{
    // The whole text must be one reference: a dataset identifier, a dot, and a field that is
    // either an identifier or a quoted name (spaces allowed), optionally in angle brackets.
    // Example: <frDtsStock."QTY ORD"> gives dataSet frDtsStock and field QTY ORD. On no match the
    // outputs are left as they were.
    static const QRegularExpression re(
        uR"(^\s*<?\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*("[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s*>?\s*$)"_s);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    dataSet = m.captured(1);
    field = unquoteName(m.captured(2));
    return true;
}

// For a tag that is not a band, ok is false and the kind returned means nothing; callers must
// check ok.
ReportBand::Kind bandKind(QStringView tag, bool &ok)
{
    ok = true;
    if (tag == u"TfrxReportTitle")
        return ReportBand::Kind::ReportTitle;
    if (tag == u"TfrxPageHeader")
        return ReportBand::Kind::PageHeader;
    if (tag == u"TfrxMasterData")
        return ReportBand::Kind::MasterData;
    if (tag == u"TfrxDetailData")
        return ReportBand::Kind::DetailData;
    if (tag == u"TfrxGroupHeader")
        return ReportBand::Kind::GroupHeader;
    if (tag == u"TfrxGroupFooter")
        return ReportBand::Kind::GroupFooter;
    if (tag == u"TfrxPageFooter")
        return ReportBand::Kind::PageFooter;
    if (tag == u"TfrxReportSummary")
        return ReportBand::Kind::ReportSummary;
    ok = false;
    return ReportBand::Kind::MasterData;
}

QString dataSetAttribute(const QXmlStreamAttributes &a)
{
    // DataSetName is preferred; DataSet is read only when it is empty.
    QString ds = a.value(u"DataSetName"_s).toString();
    if (ds.isEmpty())
        ds = a.value(u"DataSet"_s).toString();
    return unquoteName(ds);
}

void readCommon(ReportObject &o, const QXmlStreamAttributes &a)
{
    // Geometry stays in the layout's own units; a missing or unreadable value becomes 0. Frame
    // width defaults to 1, frame colour to black, and the fill to an invalid colour.
    o.name = a.value(u"Name"_s).toString();
    o.rect = QRectF(toDouble(a.value(u"Left"_s).toString()), toDouble(a.value(u"Top"_s).toString()),
                    toDouble(a.value(u"Width"_s).toString()), toDouble(a.value(u"Height"_s).toString()));
    o.frame.sides = a.value(u"Frame.Typ"_s).toInt();
    o.frame.width = toDouble(a.value(u"Frame.Width"_s).toString(), 1.0);
    o.frame.color = toColor(a.value(u"Frame.Color"_s).toString(), Qt::black);
    o.fill = toColor(a.value(u"Color"_s).toString(), QColor());
    o.dataSet = dataSetAttribute(a);
    o.dataField = unquoteName(a.value(u"DataField"_s).toString());
}

} // namespace

std::vector<TextPart> parseText(const QString &input, std::vector<Aggregate> &aggregates)
{
    // The optional third numeric SUM argument is accepted but not kept.
    static const QRegularExpression
        sumRe(uR"(^\s*SUM\s*\(\s*(<?[^,]+>?)\s*,\s*([A-Za-z_][A-Za-z0-9_]*)\s*(,\s*\d+\s*)?\)\s*$)"_s,
              QRegularExpression::CaseInsensitiveOption);
    QString text = input;
    // Both CR LF and a lone CR become LF, so texts written on any platform split alike.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');

    std::vector<TextPart> parts;
    auto addLiteral = [&parts](const QString &s) {
        if (s.isEmpty())
            return;
        // Adjacent literal pieces are merged, so an unknown "[x]" after plain text joins it into
        // one part.
        if (!parts.empty() && parts.back().kind == TextPart::Kind::Literal)
            parts.back().text += s;
        else
            parts.push_back({TextPart::Kind::Literal, s, {}, {}, {}, -1});
    };

    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            addLiteral(text.mid(pos));
            break;
        }
        addLiteral(text.mid(pos, open - pos));
        // The first ']' after '[' closes the expression. "[a[b]]" gives the expression "a[b",
        // which is unknown and stays as "[a[b]", followed by the literal "]".
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            // A '[' with no ']' after it keeps the rest of the text as written.
            addLiteral(text.mid(open));
            break;
        }
        const QString expr = text.mid(open + 1, close - open - 1).trimmed();
        pos = close + 1;

        TextPart part;
        // The expression is trimmed and keywords are compared lowercased, so "[ Date ]" and
        // "[PAGE#]" both work.
        const QString lower = expr.toLower();
        if (lower == u"date"_s) {
            part.kind = TextPart::Kind::Date;
        } else if (lower == u"time"_s) {
            part.kind = TextPart::Kind::Time;
        } else if (lower == u"page#"_s) {
            part.kind = TextPart::Kind::Page;
        } else if (lower == u"totalpages#"_s) {
            part.kind = TextPart::Kind::TotalPages;
        } else if (parseFieldRef(expr, part.dataSet, part.field)) {
            part.kind = TextPart::Kind::Field;
        } else if (const auto m = sumRe.match(expr);
                   m.hasMatch() && parseFieldRef(m.captured(1), part.dataSet, part.field)) {
            part.kind = TextPart::Kind::Sum;
            part.band = m.captured(2);
            // parse() passes the layout's one aggregate list to every call, so indices keep
            // growing across all the texts of the layout.
            part.aggregate = int(aggregates.size());
            aggregates.push_back({part.dataSet, part.field, part.band});
        } else {
            // Not an expression we know: shown as written, so the author sees it.
            addLiteral(text.mid(open, close - open + 1));
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

namespace {

// Pads with spaces up to the width and never cuts a longer text.
QString applyWidth(const QString &s, int width, bool leftJustify)
{
    if (width <= s.size())
        return s;
    return leftJustify ? s.leftJustified(width) : s.rightJustified(width);
}

// A fixed-point number without its sign, rounded half away from zero as
// amounts are: "1234,50".
QString unsignedFixed(double v, int decimals)
{
    return locale_it::fixed(std::abs(v), decimals, u',');
}

// A minus sign only for a value that does not print as zero.
QString withSign(double v, const QString &text, const QString &prefix = QString())
{
    // Only a value that prints with a non-zero digit gets the minus sign: -0.004 with 2 decimals
    // prints "0,00", not "-0,00".
    const bool negative = v < 0 && text.contains(QRegularExpression(u"[1-9]"_s));
    return (negative ? u"-"_s : QString()) + prefix + text;
}

// Delphi Format() with one numeric specifier: %[-][width][.prec](d|f|n|m|g|e|s)
const QRegularExpression &numberSpec()
{
    // Groups: 1 the '-' for left justification, 2 the width, 3 the precision, 4 the type letter.
    // Only the first specifier in a format is used.
    static const QRegularExpression re(uR"(%(-?)(\d*)(?:\.(\d+))?([dDfFnNmMgGeEsS]))"_s);
    return re;
}

// The widest number and the most decimals a numeric format may ask for.
constexpr int kMaxFormatWidth = 255;
constexpr int kMaxFormatDecimals = 30;

// A format with no specifier passes. A width above 255 or more than 30 decimals is refused, as is
// a number too long for int, which fails toInt. Example: "%300.2f" is refused.
bool isNumberFormatInBounds(const QString &spec)
{
    const auto m = numberSpec().match(spec);
    if (!m.hasMatch())
        return true;
    bool ok = true;
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(&ok);
    if (!ok || width > kMaxFormatWidth)
        return false;
    const int decimals = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt(&ok);
    return ok && decimals <= kMaxFormatDecimals;
}

// Only the specifier is replaced and the text around it is kept: "Tot. %10.2n €" gives "Tot. " and
// the grouped number padded to 10 characters, then " €". A format with no specifier is returned as
// the printed text.
QString formatNumber(double v, bool isInteger, const QString &spec)
{
    const auto m = numberSpec().match(spec);
    if (!m.hasMatch())
        return spec;
    const bool left = !m.captured(1).isEmpty();
    const int width = m.captured(2).toInt();
    const bool hasPrec = !m.captured(3).isEmpty();
    const int prec = m.captured(3).toInt();
    const QChar type = m.captured(4).at(0).toLower();
    const QLocale &loc = italian();
    QString out;
    switch (type.unicode()) {
    case 'd': {
        // For 'd' the precision is the minimum number of digits: -7.6 with "%.3d" rounds to -8,
        // pads to "008", then gives "-008".
        const qlonglong n = std::llround(v);
        out = QString::number(std::llabs(n));
        if (hasPrec && out.size() < prec)
            out = out.rightJustified(prec, u'0');
        if (n < 0)
            out.prepend(u'-');
        break;
    }
    case 'f':
        // 'f', 'n' and 'm' default to 2 decimals when no precision is given.
        out = withSign(v, unsignedFixed(v, hasPrec ? prec : 2));
        break;
    case 'n':
        out = locale_it::grouped(v, hasPrec ? prec : 2);
        break;
    case 'm':
        // The Italian currency format, as the windows show amounts: "€ 1.234,56".
        out = locale_it::money(v, hasPrec ? prec : 2);
        break;
    case 'e':
        // 'e', 's' and 'g' use 15 significant digits by default; 's' and 'g' drop group separators
        // so large numbers print as one run of digits.
        out = loc.toString(v, 'e', hasPrec ? prec : 15);
        break;
    case 's':
        out = isInteger ? QString::number(qlonglong(v)) : loc.toString(v, 'g', 15);
        out.remove(loc.groupSeparator());
        break;
    default: // g
        out = loc.toString(v, 'g', hasPrec ? prec : 15);
        out.remove(loc.groupSeparator());
        break;
    }
    // Width is applied after the sign and any currency text, so they count towards it.
    out = applyWidth(out, width, left);
    return spec.left(m.capturedStart()) + out + spec.mid(m.capturedEnd());
}

// Delphi date-time format: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss,
// 'quoted' and "quoted" literals; m right after h means minutes.
QString formatDateTime(const QDateTime &dt, const QString &fmt)
{
    const QLocale &loc = italian();
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = fmt.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? fmt.size() : end;
            out += fmt.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype n = 1;
        while (i + n < fmt.size() && fmt.at(i + n).toLower() == lc)
            ++n;
        const QDate d = dt.date();
        const QTime t = dt.time();
        switch (lc.unicode()) {
        case 'd':
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QString::number(d.day()).rightJustified(2, u'0');
            else if (n == 3)
                out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
            break;
        case 'm':
        case 'n':
            // 'n' always means minutes; 'm' or 'mm' means minutes right after an hour token. In
            // "hh:mm" the ':' goes through the default case, which leaves lastWasHour set, so mm
            // still gives minutes. "mmm" after an hour still gives a month name.
            if (lc == u'n' || (lastWasHour && n <= 2)) {
                out += n >= 2 ? QString::number(t.minute()).rightJustified(2, u'0') : QString::number(t.minute());
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += QString::number(d.month()).rightJustified(2, u'0');
            } else if (n == 3) {
                out += loc.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += loc.monthName(d.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
            break;
        case 'y':
            // One or two y's give the year modulo 100 with two digits (2024 gives "24"); three or
            // more give the full year padded to four.
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0')
                          : QString::number(d.year()).rightJustified(4, u'0');
            lastWasHour = false;
            break;
        case 'h':
            out += n >= 2 ? QString::number(t.hour()).rightJustified(2, u'0') : QString::number(t.hour());
            lastWasHour = true;
            break;
        case 's':
            out += n >= 2 ? QString::number(t.second()).rightJustified(2, u'0') : QString::number(t.second());
            lastWasHour = false;
            break;
        default:
            // Any other character run is copied as it stands and does not change lastWasHour.
            out += fmt.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

bool isNumeric(const QVariant &v)
{
    // Booleans, strings and other types are not numeric, so a numeric display format never applies
    // to them.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant &v)
{
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

} // namespace

QString formatValue(const QVariant &value, const DisplayFormat &format)
{
    // An invalid or null value always prints as nothing, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    // A numeric format applies only to a numeric value; other values fall through to the plain
    // renderings below.
    if (format.kind == DisplayFormat::Kind::Numeric && isNumeric(value))
        return formatNumber(value.toDouble(), isInteger(value), format.format);
    if (format.kind == DisplayFormat::Kind::DateTime) {
        if (type == QMetaType::QDate)
            return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format.format);
        if (type == QMetaType::QDateTime)
            return formatDateTime(value.toDateTime(), format.format);
        // A time alone is paired with 30 December 1899, so any date tokens in the format print
        // that day.
        if (type == QMetaType::QTime)
            return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()), format.format);
    }
    // Without a matching format: dates and times use the Italian helpers, a date-time at exactly
    // midnight prints as a date only, doubles use 15 significant digits without grouping, and byte
    // arrays print nothing.
    switch (type) {
    case QMetaType::QDate:
        return locale_it::formatDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return locale_it::formatDate(dt.date());
        return locale_it::formatDateTime(dt);
    }
    case QMetaType::QTime:
        return locale_it::formatTime(value.toTime());
    case QMetaType::Double:
    case QMetaType::Float: {
        QString s = italian().toString(value.toDouble(), 'g', 15);
        return s.remove(italian().groupSeparator());
    }
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

bool ReportLayout::parse(QIODevice &device, const QString &baseFolder, QString *error)
{
    *this = ReportLayout();
    m_baseFolder = baseFolder;
    QXmlStreamReader xml(&device);

    // Only the first report page is read: pageDone turns on at its end. `band` points at the band
    // whose objects are being read, and nullptr outside one.
    bool inPage = false, pageDone = false;
    ReportBand *band = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == u"TfrxReportPage" && inPage) {
                inPage = false;
                pageDone = true;
            } else {
                bool isBand = false;
                // Closing a band stops further objects from going into it; objects outside any
                // band are ignored below.
                bandKind(xml.name(), isBand);
                if (isBand)
                    band = nullptr;
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView tag = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (tag == u"TfrxReport") {
            m_name = a.value(u"ReportOptions.Name"_s).toString().trimmed();
            continue;
        }
        if (tag == u"TfrxReportPage") {
            // skipCurrentElement() drops every band and object of the later page along with it.
            if (pageDone) {
                // Only the first report page is printed.
                xml.skipCurrentElement();
                continue;
            }
            inPage = true;
            m_hasPage = true;
            m_paperMm = QSizeF(toDouble(a.value(u"PaperWidth"_s).toString(), 210),
                               toDouble(a.value(u"PaperHeight"_s).toString(), 297));
            if (a.hasAttribute(u"Orientation"_s)) {
                // The sizes are swapped when the stated orientation disagrees with them:
                // PaperWidth 210, PaperHeight 297 and poLandscape give 297 by 210.
                const bool landscape = a.value(u"Orientation"_s) == u"poLandscape";
                if (landscape != (m_paperMm.width() > m_paperMm.height()))
                    m_paperMm.transpose();
            }
            if (!isPaperSize(m_paperMm)) {
                xml.raiseError(u"PaperWidth e PaperHeight devono essere tra 0 e %1 mm"_s.arg(MaxPaperMm));
                // Leaving the loop with a raised error reaches the failure path after it.
                break;
            }
            // A missing margin is 10 mm.
            m_marginsMm = QMarginsF(toDouble(a.value(u"LeftMargin"_s).toString(), 10),
                                    toDouble(a.value(u"TopMargin"_s).toString(), 10),
                                    toDouble(a.value(u"RightMargin"_s).toString(), 10),
                                    toDouble(a.value(u"BottomMargin"_s).toString(), 10));
            continue;
        }
        // Elements before the first page, or after its end, are ignored.
        if (!inPage)
            continue;
        bool isBand = false;
        const ReportBand::Kind kind = bandKind(tag, isBand);
        if (isBand) {
            ReportBand b;
            b.kind = kind;
            b.name = a.value(u"Name"_s).toString();
            b.top = toDouble(a.value(u"Top"_s).toString());
            b.height = toDouble(a.value(u"Height"_s).toString());
            b.stretched = toBool(a.value(u"Stretched"_s).toString(), false);
            b.dataSet = dataSetAttribute(a);
            // OutlineText goes through parseText() like a memo's text and may add aggregates too.
            b.outline = parseText(a.value(u"OutlineText"_s).toString(), m_aggregates);
            if (kind == ReportBand::Kind::GroupHeader) {
                // Brackets around the condition are stripped. A condition that is not a field
                // reference leaves condDataSet and condField empty.
                QString cond = a.value(u"Condition"_s).toString().trimmed();
                if (cond.startsWith(u'[') && cond.endsWith(u']'))
                    cond = cond.mid(1, cond.size() - 2);
                parseFieldRef(cond, b.condDataSet, b.condField);
            }
            m_bands.push_back(std::move(b));
            band = &m_bands.back();
            continue;
        }
        if (!band)
            continue;
        ReportObject o;
        readCommon(o, a);
        if (tag == u"TfrxMemoView") {
            o.type = ReportObject::Type::Memo;
            QString text = a.value(u"Text"_s).toString();
            // A memo with no Text but with DataSet and DataField prints that field, as if it had
            // [dataset."field"] as its text.
            if (text.isEmpty() && !o.dataSet.isEmpty() && !o.dataField.isEmpty())
                text = u"[%1.\"%2\"]"_s.arg(o.dataSet, o.dataField);
            o.text = parseText(text, m_aggregates);
            o.font = readFont(a);
            o.fontColor = toColor(a.value(u"Font.Color"_s).toString(), Qt::black);
            const auto h = a.value(u"HAlign"_s);
            o.hAlign = h == u"haRight" ? Qt::AlignRight : h == u"haCenter" ? Qt::AlignHCenter : Qt::AlignLeft;
            const auto v = a.value(u"VAlign"_s);
            o.vAlign = v == u"vaBottom" ? Qt::AlignBottom : v == u"vaCenter" ? Qt::AlignVCenter : Qt::AlignTop;
            // Word wrap is on unless the attribute says otherwise.
            o.wordWrap = toBool(a.value(u"WordWrap"_s).toString(), true);
            o.shrinkToFit = toBool(a.value(u"ShrinkToFit"_s).toString(), false);
            // ShrinkFloor is kept only between 4 and 72 points; any other value leaves the
            // object's default.
            if (bool ok = false; a.hasAttribute(u"ShrinkFloor"_s)) {
                const double floor = a.value(u"ShrinkFloor"_s).toDouble(&ok);
                if (ok && floor >= 4 && floor <= 72)
                    o.shrinkFloor = floor;
            }
            const auto s = a.value(u"StretchMode"_s);
            o.stretch = s == u"smActualHeight" ? ReportObject::Stretch::ActualHeight
                        : s == u"smMaxHeight"  ? ReportObject::Stretch::MaxHeight
                                               : ReportObject::Stretch::None;
            const auto k = a.value(u"DisplayFormat.Kind"_s);
            o.displayFormat.format = a.value(u"DisplayFormat.FormatStr"_s).toString();
            // An explicit kind wins. Otherwise a non-empty format with '%' counts as numeric
            // ("%2.2n") and any other counts as a date-time format ("dd/mm/yyyy").
            if (k == u"fkNumeric")
                o.displayFormat.kind = DisplayFormat::Kind::Numeric;
            else if (k == u"fkDateTime")
                o.displayFormat.kind = DisplayFormat::Kind::DateTime;
            else if (!o.displayFormat.format.isEmpty())
                o.displayFormat.kind = o.displayFormat.format.contains(u'%') ? DisplayFormat::Kind::Numeric
                                                                             : DisplayFormat::Kind::DateTime;
            // A numeric format beyond the bounds fails the whole layout, not only this object.
            if (o.displayFormat.kind == DisplayFormat::Kind::Numeric
                && !isNumberFormatInBounds(o.displayFormat.format)) {
                xml.raiseError(u"DisplayFormat.FormatStr \"%1\": al massimo %2 caratteri e %3 decimali"_s
                                   .arg(o.displayFormat.format, QString::number(kMaxFormatWidth),
                                        QString::number(kMaxFormatDecimals)));
                break;
            }
            if (a.hasAttribute(u"GapX"_s))
                o.gapX = toDouble(a.value(u"GapX"_s).toString(), 2);
            if (a.hasAttribute(u"GapY"_s))
                o.gapY = toDouble(a.value(u"GapY"_s).toString(), 1);
            // Any [TotalPages#] in a memo text marks the layout, so preparation counts pages
            // before painting.
            for (const TextPart &p : o.text)
                if (p.kind == TextPart::Kind::TotalPages)
                    m_usesTotalPages = true;
        } else if (tag == u"TfrxLineView") {
            o.type = ReportObject::Type::Line;
            o.diagonal = toBool(a.value(u"Diagonal"_s).toString(), false);
        } else if (tag == u"TfrxShapeView") {
            o.type = ReportObject::Type::Shape;
            const auto s = a.value(u"Shape"_s);
            o.shape = s == u"skRoundRectangle" ? ReportObject::Shape::RoundRectangle
                      : s == u"skEllipse"      ? ReportObject::Shape::Ellipse
                                               : ReportObject::Shape::Rectangle;
            o.curve = toDouble(a.value(u"Curve"_s).toString(), 0);
        } else if (tag == u"TfrxPictureView") {
            o.type = ReportObject::Type::Picture;
            o.fileLink = a.value(u"FileLink"_s).toString();
            o.keepAspectRatio = toBool(a.value(u"KeepAspectRatio"_s).toString(), true);
            o.center = toBool(a.value(u"Center"_s).toString(), false);
        } else if (tag == u"TfrxBarCodeView") {
            o.type = ReportObject::Type::Barcode;
            const QString barType = a.value(u"BarType"_s).toString();
            // Only an empty BarType or bcCode39 is marked supported; other types are still kept as
            // objects.
            o.barcodeSupported = barType.isEmpty() || barType == u"bcCode39"_s;
            o.showText = toBool(a.value(u"ShowText"_s).toString(), true);
            o.checksum = toBool(a.value(u"CalcCheckSum"_s).toString(), false);
            o.font = readFont(a);
            QString expr = a.value(u"Expression"_s).toString();
            QString text = a.value(u"Text"_s).toString();
            // Expression is read only when DataField gave no field, and the static Text is parsed
            // only when neither gave one.
            if (o.dataField.isEmpty() && !expr.isEmpty())
                parseFieldRef(expr, o.dataSet, o.dataField);
            if (o.dataField.isEmpty())
                o.text = parseText(text, m_aggregates);
        } else {
            // Unknown object tags are skipped along with everything inside them.
            xml.skipCurrentElement();
            continue;
        }
        band->objects.push_back(std::move(o));
        // The object's child elements are skipped, so they never reach the band or page checks.
        xml.skipCurrentElement();
    }
    // Any XML error, or one raised above, clears the layout and reports the reader's message when
    // the caller asks for it.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        *this = ReportLayout();
        return false;
    }
    // A stable sort keeps bands with the same top in file order.
    std::stable_sort(m_bands.begin(), m_bands.end(),
                     [](const ReportBand &l, const ReportBand &r) { return l.top < r.top; });
    // An accumulator is reset each time the band that shows it is printed.
    for (ReportBand &b : m_bands)
        for (const ReportObject &o : b.objects)
            for (const TextPart &p : o.text)
                if (p.kind == TextPart::Kind::Sum)
                    b.resetAggregates.push_back(p.aggregate);
    return true;
}

} // namespace rovenzia::report
