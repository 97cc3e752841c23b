#include "platform/report/ReportPage.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

TextStyle::TextStyle(const QFont &font, const QColor &color, Qt::Alignment alignment)
    : m_font(font)
    , m_color(color)
    , m_alignment(alignment)
{
}

void scalePage(ReportPage &page, double factor)
{
    std::map<const TextStyle *, std::shared_ptr<const TextStyle>> styles;
    const auto scaled = [factor](const QRectF &r) { return QRectF(r.topLeft() * factor, r.size() * factor); };
    for (PageItem &item : page.items) {
        item.rect = scaled(item.rect);
        item.line = QLineF(item.line.p1() * factor, item.line.p2() * factor);
        item.penWidth *= factor;
        item.radius *= factor;
        for (QRectF &bar : item.bars)
            bar = scaled(bar);
        for (PageLine &line : item.lines) {
            line.origin *= factor;
            line.width *= factor;
        }
        if (item.style) {
            std::shared_ptr<const TextStyle> &style = styles[item.style.get()];
            if (!style) {
                QFont font = item.style->font();
                if (font.pointSizeF() > 0)
                    font.setPointSizeF(font.pointSizeF() * factor);
                else
                    font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
                style = std::make_shared<const TextStyle>(font, item.style->color(), item.style->alignment());
            }
            item.style = style;
        }
    }
}

const QFontMetricsF &TextStyle::metrics() const
{
    if (!m_metrics)
        m_metrics = std::make_unique<QFontMetricsF>(m_font, referenceDevice());
    return *m_metrics;
}

const QFont &TextStyle::deviceFont(const QPainter &painter) const
{
    const int dpi = painter.device()->logicalDpiY();
    if (m_deviceDpi != dpi) {
        m_deviceFont = m_font;
        m_deviceFont.setPointSizeF(m_font.pointSizeF() * 96.0 / dpi);
        m_deviceDpi = dpi;
    }
    return m_deviceFont;
}

const QPaintDevice *referenceDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(96.0 / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &image;
}

namespace {

// False when `inTime` said stop before the item was done.
bool paintItem(const PageItem &item, QPainter &p, const std::function<bool()> &inTime)
{
    switch (item.kind) {
    case PageItem::Kind::Text: {
        if (!item.style)
            return true;
        p.save();
        if (item.clip)
            p.setClipRect(item.rect, Qt::IntersectClip);
        p.setFont(item.style->deviceFont(p));
        p.setPen(item.style->color());
        bool whole = true;
        for (const PageLine &line : item.lines) {
            if (!inTime()) {
                whole = false;
                break;
            }
            p.drawText(line.origin, line.text);
        }
        p.restore();
        return whole;
    }
    case PageItem::Kind::Line:
        p.setPen(QPen(item.pen, item.penWidth));
        p.drawLine(item.line);
        return true;
    case PageItem::Kind::Rect:
    case PageItem::Kind::RoundRect:
    case PageItem::Kind::Ellipse:
        p.setPen(item.penWidth > 0 ? QPen(item.pen, item.penWidth) : QPen(Qt::NoPen));
        p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        if (item.kind == PageItem::Kind::Ellipse)
            p.drawEllipse(item.rect);
        else if (item.kind == PageItem::Kind::RoundRect)
            p.drawRoundedRect(item.rect, item.radius, item.radius);
        else
            p.drawRect(item.rect);
        return true;
    case PageItem::Kind::Picture:
        if (!item.image.isNull())
            p.drawImage(item.rect, item.image);
        return true;
    case PageItem::Kind::Bars:
        for (const QRectF &bar : item.bars)
            p.fillRect(bar, Qt::black);
        return true;
    }
    return true;
}

} // namespace

bool isPaperSize(const QSizeF &mm)
{
    // Written so that NaN fails every test.
    return mm.width() > 0 && mm.height() > 0 && mm.width() <= MaxPaperMm && mm.height() <= MaxPaperMm;
}

QPageLayout paperLayout(const QSizeF &mm, const QMarginsF &marginsMm)
{
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, marginsMm,
                       QPageLayout::Millimeter);
}

namespace {

// What drawing a page may cost, in characters times points (templates/
// README.md, "Limits"): 4,000 characters of the largest font take about half
// a second to draw at 96 dpi, 400,000 of 10 points much less.
constexpr double kPaintBudget = 4'000'000;
// A character smaller than this costs as much as one of this size: each
// glyph has its price whatever its size.
constexpr double kCheapestPoints = 5;
// Qt draws a glyph larger than this from its outline, at about the price of
// the largest: 40,000 characters of 100 points took seconds.
constexpr double kOutlinePoints = 36;
// A line, a shape, a picture or a bar costs as much as a few characters,
// plus its area in px (shapes are filled).
constexpr double kItemCost = 50;
constexpr double kAreaPerCost = 100;

double fontPoints(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

double glyphCost(const QFont &font)
{
    const double points = fontPoints(font);
    return points > kOutlinePoints ? MaxFontPoints : std::max(kCheapestPoints, points);
}

double itemCost(const PageItem &item)
{
    const double area = std::abs(item.rect.width() * item.rect.height());
    switch (item.kind) {
    case PageItem::Kind::Text:
        return 0; // by its lines
    case PageItem::Kind::Line:
        return kItemCost + item.line.length() * std::max(1.0, item.penWidth) / kAreaPerCost;
    case PageItem::Kind::Bars:
        return kItemCost * double(item.bars.size() + 1);
    default:
        return kItemCost + area / kAreaPerCost;
    }
}

} // namespace

void fitPaintBudget(ReportPage &page)
{
    double cost = 0;
    for (size_t i = 0; i < page.items.size(); ++i) {
        PageItem &item = page.items[i];
        if (item.kind == PageItem::Kind::Text) {
            const double points = item.style ? glyphCost(item.style->font()) : 0;
            for (size_t l = 0; l < item.lines.size(); ++l) {
                cost += double(item.lines[l].text.size() + 1) * points;
                // Written so that a cost that is not a number is over the budget.
                if (!(cost <= kPaintBudget)) {
                    item.lines.resize(l);
                    page.items.resize(item.lines.empty() ? i : i + 1);
                    page.cut = true;
                    return;
                }
            }
        } else {
            cost += itemCost(item);
            if (!(cost <= kPaintBudget)) {
                page.items.resize(i);
                page.cut = true;
                return;
            }
        }
    }
}

bool paintPage(const ReportPage &page, QPainter &painter, qint64 timeLimitMs)
{
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(device->logicalDpiX() / 96.0, device->logicalDpiY() / 96.0);
    QElapsedTimer timer;
    timer.start();
    const std::function<bool()> inTime = [&] { return timeLimitMs < 0 || timer.elapsed() <= timeLimitMs; };
    bool whole = true;
    for (const PageItem &item : page.items)
        if (!inTime() || !paintItem(item, painter, inTime)) {
            whole = false;
            break;
        }
    painter.restore();
    return whole;
}

QImage pageImage(const ReportPage &page, const QPageLayout &paper, double dpi, qint64 timeLimitMs, bool *whole)
{
    const QSizeF mm = paper.fullRect(QPageLayout::Millimeter).size();
    QImage image((mm * (dpi / 25.4)).toSize(), QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool painted = paintPage(page, painter, timeLimitMs);
    painter.end();
    if (whole)
        *whole = painted;
    return image;
}

QImage pageImage(PreparedReport &report, int page, double dpi)
{
    return pageImage(report.page(page), report.pageLayout(), dpi);
}

std::vector<TextMatch> findOnPage(const ReportPage &page, const QString &text)
{
    std::vector<TextMatch> matches;
    if (text.isEmpty())
        return matches;
    for (size_t i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items[i];
        if (item.kind != PageItem::Kind::Text || !item.style || item.lines.empty())
            continue;
        // A text wrapped over several lines is searched as one: a name broken
        // at a blank is still found.
        QString joined;
        std::vector<qsizetype> starts;
        for (const PageLine &line : item.lines) {
            if (!starts.empty())
                joined += u' ';
            starts.push_back(joined.size());
            joined += line.text;
        }
        const QFontMetricsF &fm = item.style->metrics();
        for (qsizetype at = joined.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
             at = joined.indexOf(text, at + text.size(), Qt::CaseInsensitive)) {
            TextMatch match;
            match.item = int(i);
            match.start = int(at);
            const qsizetype end = at + text.size();
            for (size_t l = 0; l < item.lines.size(); ++l) {
                const PageLine &line = item.lines[l];
                const qsizetype from = std::max(at, starts[l]) - starts[l];
                const qsizetype to = std::min(end, starts[l] + line.text.size()) - starts[l];
                if (to <= from)
                    continue;
                const double x1 = line.origin.x() + fm.horizontalAdvance(line.text.left(from));
                const double x2 = line.origin.x() + fm.horizontalAdvance(line.text.left(to));
                QRectF r(x1, line.origin.y() - fm.ascent(), x2 - x1, fm.height());
                if (item.clip)
                    r = r.intersected(item.rect);
                if (!r.isEmpty())
                    match.rects.push_back(r);
            }
            if (!match.rects.empty())
                matches.push_back(std::move(match));
        }
    }
    return matches;
}

// --- the page in a file ---

namespace {

// What one page of a prepared report may hold (templates/README.md): a
// page beyond them is not a page this program wrote.
constexpr quint32 kMaxStyles = 10'000;
constexpr quint32 kMaxItems = 200'000;
constexpr quint32 kMaxLines = 100'000;
constexpr quint32 kMaxBars = 10'000;
// The page's pictures together, decoded (4 bytes a pixel).
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;

// A font's families.
constexpr quint32 kMaxFontFamilies = 16;

// Qt reads a font's list of families by first reserving room for as many
// as the stream says: a count of four billion asks for tens of gigabytes
// before a single family is read. The stream's version (Qt 6.0) fixes how a
// font is written, so its fields are walked here first and the count
// checked; the device is left where it was.
bool fontFamiliesInBounds(QDataStream &in)
{
    QIODevice *device = in.device();
    const qint64 start = device->pos();
    QDataStream peek(device);
    peek.setVersion(in.version());
    peek.setByteOrder(in.byteOrder());
    peek.setFloatingPointPrecision(in.floatingPointPrecision());
    QString family, styleName;
    double pointSize = 0;
    qint32 pixelSize = 0, letterSpacing = 0, wordSpacing = 0;
    quint8 styleHint = 0, bits = 0, extendedBits = 0, hinting = 0, capital = 0;
    quint16 styleStrategy = 0, weight = 0, stretch = 0;
    quint32 families = 0;
    peek >> family >> styleName >> pointSize >> pixelSize >> styleHint >> styleStrategy >> weight >> bits >> stretch
        >> extendedBits >> letterSpacing >> wordSpacing >> hinting >> capital >> families;
    const bool ok = peek.status() == QDataStream::Ok && families <= kMaxFontFamilies;
    device->seek(start);
    return ok;
}

// QColor takes the kind of colour (its Spec) from a byte of the stream as
// it stands: a byte of no kind would be read as an enum value that does not
// exist. The byte is looked at first, the device left where it was.
bool readColor(QDataStream &in, QColor &color)
{
    char spec = 0;
    if (!in.device() || in.device()->peek(&spec, 1) != 1 || spec < QColor::Invalid || spec > QColor::ExtendedRgb)
        return false;
    in >> color;
    return true;
}

// A size text can be painted in: glyphs of a huge font are huge pictures.
bool isFontSizeInBounds(const QFont &font)
{
    const double points = fontPoints(font);
    return points > 0 && points <= MaxFontPoints;
}

// The picture, unless it would take more than `budget` bytes decoded; the
// size comes from its header, before any pixel is decoded.
QImage decodedPicture(const QByteArray &data, qint64 &budget)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (bytes > budget)
        return {};
    budget -= bytes;
    return reader.read();
}

} // namespace

void writePage(QDataStream &out, const ReportPage &page)
{
    QHash<const TextStyle *, quint32> styleIndex;
    std::vector<const TextStyle *> styles;
    for (const PageItem &item : page.items)
        if (item.style && !styleIndex.contains(item.style.get())) {
            styleIndex.insert(item.style.get(), quint32(styles.size()));
            styles.push_back(item.style.get());
        }
    out << quint32(styles.size());
    for (const TextStyle *style : styles)
        out << style->font() << style->color() << quint32(style->alignment().toInt());

    out << quint32(page.items.size());
    for (const PageItem &item : page.items) {
        out << quint8(item.kind);
        switch (item.kind) {
        case PageItem::Kind::Text:
            out << (item.style ? styleIndex.value(item.style.get()) : quint32(0xFFFFFFFF)) << item.rect << item.text
                << item.clip << quint32(item.lines.size());
            for (const PageLine &line : item.lines)
                out << line.text << line.origin << line.width;
            break;
        case PageItem::Kind::Line:
            out << item.line << item.pen << item.penWidth;
            break;
        case PageItem::Kind::Rect:
        case PageItem::Kind::RoundRect:
        case PageItem::Kind::Ellipse:
            out << item.rect << item.pen << item.penWidth << item.fill << item.radius;
            break;
        case PageItem::Kind::Picture:
            out << item.rect << item.data;
            break;
        case PageItem::Kind::Bars:
            out << item.rect << quint32(item.bars.size());
            for (const QRectF &bar : item.bars)
                out << bar;
            break;
        }
    }
}

bool readPage(QDataStream &in, ReportPage &page)
{
    page.items.clear();
    auto failed = [&in] {
        if (in.status() == QDataStream::Ok)
            in.setStatus(QDataStream::ReadCorruptData);
        return false;
    };
    quint32 styleCount = 0;
    in >> styleCount;
    if (in.status() != QDataStream::Ok || styleCount > kMaxStyles)
        return failed();
    std::vector<std::shared_ptr<const TextStyle>> styles;
    for (quint32 i = 0; i < styleCount; ++i) {
        QFont font;
        QColor color;
        quint32 alignment = 0;
        if (!fontFamiliesInBounds(in))
            return failed();
        in >> font;
        if (!readColor(in, color))
            return failed();
        in >> alignment;
        if (in.status() != QDataStream::Ok || !isFontSizeInBounds(font))
            return failed();
        styles.push_back(std::make_shared<TextStyle>(font, color, Qt::Alignment::fromInt(int(alignment))));
    }

    quint32 itemCount = 0;
    in >> itemCount;
    if (in.status() != QDataStream::Ok || itemCount > kMaxItems)
        return failed();
    qint64 pictureBudget = kMaxPictureBytes;
    for (quint32 i = 0; i < itemCount; ++i) {
        quint8 kind = 0;
        in >> kind;
        PageItem item;
        item.kind = PageItem::Kind(kind);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            quint32 style = 0, lines = 0;
            in >> style >> item.rect >> item.text >> item.clip >> lines;
            if (style >= styles.size() || lines > kMaxLines)
                return failed();
            item.style = styles[style];
            for (quint32 l = 0; l < lines && in.status() == QDataStream::Ok; ++l) {
                PageLine line;
                in >> line.text >> line.origin >> line.width;
                item.lines.push_back(std::move(line));
            }
            break;
        }
        case PageItem::Kind::Line:
            in >> item.line;
            if (!readColor(in, item.pen))
                return failed();
            in >> item.penWidth;
            break;
        case PageItem::Kind::Rect:
        case PageItem::Kind::RoundRect:
        case PageItem::Kind::Ellipse:
            in >> item.rect;
            if (!readColor(in, item.pen))
                return failed();
            in >> item.penWidth;
            if (!readColor(in, item.fill))
                return failed();
            in >> item.radius;
            break;
        case PageItem::Kind::Picture:
            in >> item.rect >> item.data;
            item.image = decodedPicture(item.data, pictureBudget);
            break;
        case PageItem::Kind::Bars: {
            quint32 bars = 0;
            in >> item.rect >> bars;
            if (bars > kMaxBars)
                return failed();
            for (quint32 b = 0; b < bars && in.status() == QDataStream::Ok; ++b) {
                QRectF bar;
                in >> bar;
                item.bars.push_back(bar);
            }
            break;
        }
        default:
            return failed();
        }
        if (in.status() != QDataStream::Ok)
            return failed();
        page.items.push_back(std::move(item));
    }
    return true;
}

} // namespace rovenzia::report
