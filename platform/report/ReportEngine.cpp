#include "platform/report/ReportEngine.h"

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {

constexpr double kUnitsPerMm = 96.0 / 25.4;

// Every text is laid out against this 96 dpi device, whatever it is painted
// on, so that band heights (and so page breaks) never depend on the output.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(96.0 / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

struct TextBlock
{
    QStringList lines;
    std::vector<double> widths;
    double lineHeight = 0;
    double ascent = 0;
    double height() const { return lineHeight * double(lines.size()); }
};

const QFontMetricsF &metricsOf(const ReportObject &o)
{
    if (!o.metrics)
        o.metrics = std::make_shared<QFontMetricsF>(o.font, &referenceDevice());
    return *o.metrics;
}

// The object's font for a painter scaled to 96 dpi units on its device.
const QFont &deviceFontOf(const ReportObject &o, const QPainter &p)
{
    const int dpi = p.device()->logicalDpiY();
    if (o.deviceDpi != dpi) {
        o.deviceFont = o.font;
        o.deviceFont.setPointSizeF(o.font.pointSizeF() * 96.0 / dpi);
        o.deviceDpi = dpi;
    }
    return o.deviceFont;
}

TextBlock layoutText(const ReportObject &o, const QString &text, double width)
{
    const QFont &font = o.font;
    const bool wrap = o.wordWrap;
    TextBlock block;
    const QFontMetricsF &fm = metricsOf(o);
    block.lineHeight = fm.height();
    block.ascent = fm.ascent();
    if (text.isEmpty())
        return block;
    // Notes typed on Windows keep CR LF: a line break, not a glyph.
    const QStringList paragraphs = text.contains(u'\r')
                                       ? QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n')
                                       : text.split(u'\n');
    for (const QString &para : paragraphs) {
        const double w = fm.horizontalAdvance(para);
        if (!wrap || w <= width || para.isEmpty()) {
            block.lines << para;
            block.widths.push_back(w);
            continue;
        }
        QTextLayout layout(para, font, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            const QString piece = para.mid(line.textStart(), line.textLength());
            static const QRegularExpression trailingBlanks(u" +$"_s);
            const QString trimmed = piece.endsWith(u' ') ? QString(piece).remove(trailingBlanks) : piece;
            block.lines << trimmed;
            block.widths.push_back(fm.horizontalAdvance(trimmed));
        }
        layout.endLayout();
    }
    return block;
}

struct Source
{
    ReportDataSource *source = nullptr;
    int rows = 0;
};

struct Group
{
    const ReportBand *header = nullptr;
    const ReportBand *footer = nullptr;
    const Source *cond = nullptr;
    QString condField;
};

struct Level
{
    const ReportBand *band = nullptr;
    const Source *source = nullptr; // null: printed once
    int rows = 0;
    std::vector<Group> groups;
    int child = -1;
};

struct Context
{
    int level[2] = {-1, -1};
    int row[2] = {0, 0};
};

struct LevelPos
{
    enum Stage { Start, Headers, Band, Children, FootersStart, Footers };
    int row = 0;
    int stage = Start;
    int k = 0;
};

struct CursorState
{
    int master = 0;
    LevelPos pos[2];
    bool summaryDone = false;
};

struct Event
{
    const ReportBand *band = nullptr;
    Context ctx;
};

struct PageStart
{
    CursorState state;
    std::vector<double> accumulators;
};

} // namespace

struct ReportEngine::Impl
{
    ReportLayout layout;
    QHash<QString, ReportDataSource *> bound; // by lower-case name
    QDateTime fixedNow;

    // Valid after prepare()
    bool prepared = false;
    QDateTime now;
    QHash<QString, Source> sources; // by lower-case name
    std::vector<Level> levels;
    std::vector<int> masters;
    const ReportBand *title = nullptr, *pageHeader = nullptr, *pageFooter = nullptr, *summary = nullptr;
    std::vector<std::vector<int>> addOnBand; // band index -> accumulators it feeds
    std::vector<PageStart> pages;
    int totalPages = 0;
    QHash<QString, QImage> fileImages;

    // --- data ---
    const Source *sourceFor(const QString &name) const
    {
        const auto it = sources.constFind(name.toLower());
        return it == sources.constEnd() ? nullptr : &*it;
    }
    int rowOf(const Source *src, const Context &c) const
    {
        for (int i = 0; i < 2; ++i)
            if (c.level[i] >= 0 && levels[size_t(c.level[i])].source == src)
                return c.row[i];
        return 0;
    }
    QVariant value(const QString &dataSet, const QString &field, const Context &c) const
    {
        const Source *src = sourceFor(dataSet);
        if (!src || !src->source)
            return {};
        const int row = rowOf(src, c);
        if (row < 0 || row >= src->rows)
            return {};
        return src->source->value(row, field);
    }
    QVariant groupValue(const Group &g, int row) const
    {
        if (!g.cond || !g.cond->source || row < 0 || row >= g.cond->rows)
            return {};
        return g.cond->source->value(row, g.condField);
    }

    void build();

    // --- the band sequence ---
    int firstChangedHeader(const Level &l, int row) const
    {
        if (row == 0)
            return 0;
        for (size_t g = 0; g < l.groups.size(); ++g)
            if (groupValue(l.groups[g], row) != groupValue(l.groups[g], row - 1))
                return int(g);
        return int(l.groups.size());
    }
    int firstChangedFooter(const Level &l, int row) const
    {
        if (row >= l.rows - 1)
            return 0;
        for (size_t g = 0; g < l.groups.size(); ++g)
            if (groupValue(l.groups[g], row) != groupValue(l.groups[g], row + 1))
                return int(g);
        return int(l.groups.size());
    }
    std::optional<Event> step(int levelIndex, int depth, CursorState &s, const Context &parent) const;
    std::optional<Event> next(CursorState &s) const;

    // --- layout and painting ---
    QString expand(const std::vector<TextPart> &parts, const DisplayFormat &fmt, const Context &c, int page,
                   const std::vector<double> &acc) const;
    double bandHeight(const ReportBand &band, const Context &c, int page, const std::vector<double> &acc) const;
    void drawBand(const ReportBand &band, const Context &c, double x, double y, double height, int page,
                  const std::vector<double> &acc, QPainter *painter, std::vector<TextItem> *texts);
    void drawMemo(const ReportObject &o, const QRectF &r, const QString &text, QPainter &p) const;
    void drawPicture(const ReportObject &o, const QRectF &r, const Context &c, QPainter &p);
    void drawBarcode(const ReportObject &o, const QRectF &r, const QString &text, QPainter &p) const;
    void run(int first, int last, bool record, QPainter *painter, std::vector<TextItem> *texts);
    void ensurePrepared(ReportEngine &e)
    {
        if (!prepared)
            e.prepare();
    }
    QSizeF paperPx() const { return layout.paperSizeMm() * kUnitsPerMm; }
};

void ReportEngine::Impl::build()
{
    levels.clear();
    masters.clear();
    title = pageHeader = pageFooter = summary = nullptr;
    std::vector<const ReportBand *> pendingHeaders;
    std::vector<std::pair<int, int>> openGroups; // (level, group) awaiting a footer
    int currentMaster = -1;

    auto newLevel = [&](const ReportBand &band) {
        Level l;
        l.band = &band;
        if (band.dataSet.isEmpty()) {
            l.rows = 1;
        } else {
            l.source = sourceFor(band.dataSet);
            l.rows = l.source ? l.source->rows : 0;
        }
        for (const ReportBand *h : pendingHeaders)
            l.groups.push_back({h, nullptr, sourceFor(h->condDataSet), h->condField});
        pendingHeaders.clear();
        levels.push_back(std::move(l));
        const int index = int(levels.size()) - 1;
        for (size_t g = 0; g < levels.back().groups.size(); ++g)
            openGroups.emplace_back(index, int(g));
        return index;
    };

    for (const ReportBand &band : layout.bands()) {
        switch (band.kind) {
        case ReportBand::Kind::ReportTitle:
            if (!title)
                title = &band;
            break;
        case ReportBand::Kind::PageHeader:
            if (!pageHeader)
                pageHeader = &band;
            break;
        case ReportBand::Kind::PageFooter:
            if (!pageFooter)
                pageFooter = &band;
            break;
        case ReportBand::Kind::ReportSummary:
            if (!summary)
                summary = &band;
            break;
        case ReportBand::Kind::GroupHeader:
            pendingHeaders.push_back(&band);
            break;
        case ReportBand::Kind::MasterData:
            openGroups.clear();
            currentMaster = newLevel(band);
            masters.push_back(currentMaster);
            break;
        case ReportBand::Kind::DetailData:
            if (currentMaster < 0) {
                currentMaster = newLevel(band);
                masters.push_back(currentMaster);
            } else if (levels[size_t(currentMaster)].child < 0) {
                const int child = newLevel(band);
                levels[size_t(currentMaster)].child = child;
            }
            break;
        case ReportBand::Kind::GroupFooter:
            for (auto it = openGroups.rbegin(); it != openGroups.rend(); ++it) {
                Group &g = levels[size_t(it->first)].groups[size_t(it->second)];
                if (!g.footer) {
                    g.footer = &band;
                    openGroups.erase(std::prev(it.base()), openGroups.end());
                    break;
                }
            }
            break;
        }
    }

    const auto &bands = layout.bands();
    addOnBand.assign(bands.size(), {});
    const auto &aggs = layout.aggregates();
    for (size_t a = 0; a < aggs.size(); ++a)
        for (size_t b = 0; b < bands.size(); ++b)
            if (bands[b].name.compare(aggs[a].band, Qt::CaseInsensitive) == 0)
                addOnBand[b].push_back(int(a));
}

std::optional<Event> ReportEngine::Impl::step(int levelIndex, int depth, CursorState &s, const Context &parent) const
{
    const Level &l = levels[size_t(levelIndex)];
    LevelPos &p = s.pos[depth];
    auto event = [&](const ReportBand *band) {
        Event e;
        e.band = band;
        e.ctx = parent;
        e.ctx.level[depth] = levelIndex;
        e.ctx.row[depth] = p.row;
        return e;
    };
    for (;;) {
        switch (p.stage) {
        case LevelPos::Start:
            if (p.row >= l.rows)
                return std::nullopt;
            p.k = firstChangedHeader(l, p.row);
            p.stage = LevelPos::Headers;
            break;
        case LevelPos::Headers:
            while (p.k < int(l.groups.size())) {
                const Group &g = l.groups[size_t(p.k++)];
                if (g.header)
                    return event(g.header);
            }
            p.stage = LevelPos::Band;
            break;
        case LevelPos::Band:
            p.stage = LevelPos::Children;
            if (depth == 0)
                s.pos[1] = LevelPos();
            return event(l.band);
        case LevelPos::Children:
            if (depth == 0 && l.child >= 0) {
                Context here = parent;
                here.level[0] = levelIndex;
                here.row[0] = p.row;
                if (auto e = step(l.child, 1, s, here))
                    return e;
            }
            p.stage = LevelPos::FootersStart;
            break;
        case LevelPos::FootersStart:
            p.k = int(l.groups.size());
            p.stage = LevelPos::Footers;
            break;
        case LevelPos::Footers: {
            const int limit = firstChangedFooter(l, p.row);
            while (p.k > limit) {
                const Group &g = l.groups[size_t(--p.k)];
                if (g.footer)
                    return event(g.footer);
            }
            ++p.row;
            p.stage = LevelPos::Start;
            break;
        }
        }
    }
}

std::optional<Event> ReportEngine::Impl::next(CursorState &s) const
{
    while (s.master < int(masters.size())) {
        if (auto e = step(masters[size_t(s.master)], 0, s, Context()))
            return e;
        ++s.master;
        s.pos[0] = LevelPos();
    }
    if (summary && !s.summaryDone) {
        s.summaryDone = true;
        Event e;
        e.band = summary;
        return e;
    }
    return std::nullopt;
}

QString ReportEngine::Impl::expand(const std::vector<TextPart> &parts, const DisplayFormat &fmt, const Context &c,
                                   int page, const std::vector<double> &acc) const
{
    QString out;
    for (const TextPart &part : parts) {
        switch (part.kind) {
        case TextPart::Kind::Literal:
            out += part.text;
            break;
        case TextPart::Kind::Field:
            out += formatValue(value(part.dataSet, part.field, c), fmt);
            break;
        case TextPart::Kind::Date:
            out += formatValue(now.date(), fmt);
            break;
        case TextPart::Kind::Time:
            out += now.time().toString(u"hh:mm:ss"_s);
            break;
        case TextPart::Kind::Page:
            out += QString::number(page);
            break;
        case TextPart::Kind::TotalPages:
            out += QString::number(totalPages);
            break;
        case TextPart::Kind::Sum:
            out += formatValue(acc[size_t(part.aggregate)], fmt);
            break;
        }
    }
    return out;
}

double ReportEngine::Impl::bandHeight(const ReportBand &band, const Context &c, int page,
                                      const std::vector<double> &acc) const
{
    if (!band.stretched)
        return band.height;
    double height = band.height;
    for (const ReportObject &o : band.objects) {
        if (o.type != ReportObject::Type::Memo || o.stretch != ReportObject::Stretch::ActualHeight)
            continue;
        const QString text = expand(o.text, o.displayFormat, c, page, acc);
        const TextBlock block = layoutText(o, text, o.rect.width() - 2 * o.gapX);
        height = std::max(height, o.rect.top() + block.height() + 2 * o.gapY);
    }
    return height;
}

void ReportEngine::Impl::drawMemo(const ReportObject &o, const QRectF &r, const QString &text, QPainter &p) const
{
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (!text.isEmpty()) {
        const TextBlock block = layoutText(o, text, r.width() - 2 * o.gapX);
        const QRectF inner = r.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY);
        // Clipping is costly in PDF output: only when the text overflows.
        bool fits = block.height() <= inner.height() + 0.5;
        for (double w : block.widths)
            fits = fits && w <= inner.width() + 0.5;
        p.save();
        if (!fits)
            p.setClipRect(r, Qt::IntersectClip);
        p.setFont(deviceFontOf(o, p));
        p.setPen(o.fontColor);
        // Text that does not fit is cut at its end, never at its beginning:
        // too many lines start at the top and only whole lines are printed
        // (the first one always), a line too wide starts at the left.
        const bool tooTall = block.height() > inner.height() + 0.5;
        qsizetype lines = block.lines.size();
        if (tooTall)
            lines = std::max<qsizetype>(1, qsizetype((inner.height() + 0.5) / block.lineHeight));
        double y = inner.top();
        if (!tooTall && o.vAlign == Qt::AlignBottom)
            y = inner.bottom() - block.height();
        else if (!tooTall && o.vAlign == Qt::AlignVCenter)
            y = inner.top() + (inner.height() - block.height()) / 2;
        for (qsizetype i = 0; i < lines; ++i) {
            const double w = block.widths[size_t(i)];
            const bool tooWide = w > inner.width() + 0.5;
            double x = inner.left();
            if (!tooWide && o.hAlign == Qt::AlignRight)
                x = inner.right() - w;
            else if (!tooWide && o.hAlign == Qt::AlignHCenter)
                x = inner.left() + (inner.width() - w) / 2;
            p.drawText(QPointF(x, y + block.ascent), block.lines[i]);
            y += block.lineHeight;
        }
        p.restore();
    }
    if (o.frame.sides) {
        p.save();
        QPen pen(o.frame.color, o.frame.width * 96.0 / 72.0);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        if (o.frame.sides & FrameStyle::Left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frame.sides & FrameStyle::Right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frame.sides & FrameStyle::Top)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frame.sides & FrameStyle::Bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
    }
}

void ReportEngine::Impl::drawPicture(const ReportObject &o, const QRectF &r, const Context &c, QPainter &p)
{
    QImage image;
    if (!o.dataField.isEmpty()) {
        const QVariant v = value(o.dataSet, o.dataField, c);
        if (v.typeId() == QMetaType::QByteArray)
            image.loadFromData(v.toByteArray());
    } else if (!o.fileLink.isEmpty()) {
        std::vector<Aggregate> none;
        QString path = expand(parseText(o.fileLink, none), DisplayFormat(), c, 0, {});
        if (QFileInfo(path).isRelative())
            path = QDir(layout.baseFolder()).filePath(path);
        auto it = fileImages.find(path);
        if (it == fileImages.end())
            it = fileImages.insert(path, QImage(path));
        image = *it;
    }
    if (image.isNull())
        return;
    QRectF target = r;
    if (o.keepAspectRatio) {
        QSizeF size = image.size();
        size.scale(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.topLeft(), size);
        if (o.center)
            target.moveCenter(r.center());
    }
    p.drawImage(target, image);
    if (o.frame.sides) {
        p.save();
        p.setPen(QPen(o.frame.color, o.frame.width * 96.0 / 72.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.restore();
    }
}

void ReportEngine::Impl::drawBarcode(const ReportObject &o, const QRectF &r, const QString &value, QPainter &p) const
{
    // Code 39 has capital letters only; the printed text shows what is encoded.
    const QString text = value.toUpper();
    if (!o.barcodeSupported || text.isEmpty())
        return;
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return;
    symbol->symbology = BARCODE_CODE39;
    symbol->option_2 = o.checksum ? 1 : 0;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 10; // the quiet zone scanners need, inside the object
    const QByteArray data = text.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0) {
        QRectF bars = r;
        if (o.showText) {
            const QFontMetricsF &fm = metricsOf(o);
            bars.setBottom(r.bottom() - fm.height());
            p.save();
            p.setFont(deviceFontOf(o, p));
            p.setPen(Qt::black);
            const double w = fm.horizontalAdvance(text);
            p.drawText(QPointF(r.left() + (r.width() - w) / 2, bars.bottom() + fm.ascent()), text);
            p.restore();
        }
        const double scale = r.width() / double(symbol->vector->width);
        for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
            p.fillRect(QRectF(r.left() + rect->x * scale, bars.top(), rect->width * scale, bars.height()), Qt::black);
    }
    ZBarcode_Delete(symbol);
}

void ReportEngine::Impl::drawBand(const ReportBand &band, const Context &c, double x, double y, double height, int page,
                                  const std::vector<double> &acc, QPainter *painter, std::vector<TextItem> *texts)
{
    for (const ReportObject &o : band.objects) {
        QRectF r = o.rect.translated(x, y);
        if (o.type == ReportObject::Type::Memo) {
            const QString text = expand(o.text, o.displayFormat, c, page, acc);
            if (o.stretch == ReportObject::Stretch::MaxHeight) {
                r.setBottom(y + height);
            } else if (o.stretch == ReportObject::Stretch::ActualHeight && band.stretched) {
                const TextBlock block = layoutText(o, text, o.rect.width() - 2 * o.gapX);
                r.setHeight(std::max(r.height(), block.height() + 2 * o.gapY));
            }
            if (texts && !text.isEmpty())
                texts->push_back({text, r});
            if (painter)
                drawMemo(o, r, text, *painter);
            continue;
        }
        if (!painter)
            continue;
        QPainter &p = *painter;
        switch (o.type) {
        case ReportObject::Type::Line: {
            p.save();
            QPen pen(o.frame.color, o.frame.width * 96.0 / 72.0);
            p.setPen(pen);
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + o.rect.width(), r.top() + o.rect.height()));
            p.restore();
            break;
        }
        case ReportObject::Type::Shape: {
            p.save();
            p.setPen(o.frame.width > 0 ? QPen(o.frame.color, o.frame.width * 96.0 / 72.0) : QPen(Qt::NoPen));
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            if (o.shape == ReportObject::Shape::Ellipse) {
                p.drawEllipse(r);
            } else if (o.shape == ReportObject::Shape::RoundRectangle) {
                const double radius = o.curve > 0 ? o.curve : std::min(r.width(), r.height()) / 4;
                p.drawRoundedRect(r, radius, radius);
            } else {
                p.drawRect(r);
            }
            p.restore();
            break;
        }
        case ReportObject::Type::Picture:
            drawPicture(o, r, c, p);
            break;
        case ReportObject::Type::Barcode: {
            const QString text = o.dataField.isEmpty() ? expand(o.text, DisplayFormat(), c, page, acc)
                                                       : formatValue(value(o.dataSet, o.dataField, c), DisplayFormat());
            drawBarcode(o, r, text, p);
            break;
        }
        case ReportObject::Type::Memo:
            break;
        }
    }
}

// Lays pages out from the start of page `first` (from 0) to the end of page
// `last`. Measuring only (record) stores where each page starts; painting and
// text collection are for one page at a time.
void ReportEngine::Impl::run(int first, int last, bool record, QPainter *painter, std::vector<TextItem> *texts)
{
    const QMarginsF margins = layout.marginsMm() * kUnitsPerMm;
    const QSizeF paper = paperPx();
    const double left = margins.left();
    const double footerHeight = pageFooter ? pageFooter->height : 0;
    const double limit = paper.height() - margins.bottom() - footerHeight;

    CursorState state = pages[size_t(first)].state;
    std::vector<double> acc = pages[size_t(first)].accumulators;
    int page = first + 1;
    double y = 0;
    bool open = false, firstOnPage = true;
    Context last_ctx;
    const bool draw = painter || texts;

    auto place = [&](const ReportBand &band, const Context &c, double height) {
        const size_t index = size_t(&band - layout.bands().data());
        for (int a : addOnBand[index]) {
            const Aggregate &agg = layout.aggregates()[size_t(a)];
            const QVariant v = value(agg.dataSet, agg.field, c);
            if (v.isValid() && !v.isNull())
                acc[size_t(a)] += v.toDouble();
        }
        if (draw)
            drawBand(band, c, left, y, height, page, acc, painter, texts);
        for (int a : band.resetAggregates)
            acc[size_t(a)] = 0;
        y += height;
    };
    auto openPage = [&](const Context &c) {
        y = margins.top();
        open = true;
        firstOnPage = true;
        if (page == 1 && title)
            place(*title, c, bandHeight(*title, c, page, acc));
        if (pageHeader)
            place(*pageHeader, c, bandHeight(*pageHeader, c, page, acc));
    };
    auto closePage = [&]() {
        if (pageFooter) {
            y = limit;
            place(*pageFooter, last_ctx, pageFooter->height);
        }
        open = false;
    };

    for (;;) {
        const CursorState before = state;
        const std::optional<Event> event = next(state);
        if (!event)
            break;
        const double height = bandHeight(*event->band, event->ctx, page, acc);
        if (!open) {
            openPage(event->ctx);
        } else if (!firstOnPage && y + height > limit) {
            closePage();
            if (page - 1 >= last)
                return;
            ++page;
            if (record)
                pages.push_back({before, acc});
            openPage(event->ctx);
        }
        place(*event->band, event->ctx, height);
        firstOnPage = false;
        last_ctx = event->ctx;
    }
    if (!open)
        openPage(Context());
    closePage();
    if (record)
        totalPages = page;
}

ReportEngine::ReportEngine()
    : d(std::make_unique<Impl>())
{
}

ReportEngine::~ReportEngine() = default;

void ReportEngine::clear()
{
    d->layout = ReportLayout();
    d->prepared = false;
    d->fileImages.clear();
}

bool ReportEngine::loadFromFile(const QString &fileName)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString error;
    if (!d->layout.parse(file, QFileInfo(fileName).absolutePath(), &error)) {
        qWarning("Report layout %s not readable: %s", qPrintable(fileName), qPrintable(error));
        return false;
    }
    return true;
}

bool ReportEngine::loadFromData(const QByteArray &data, const QString &baseFolder)
{
    clear();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return d->layout.parse(buffer, baseFolder);
}

bool ReportEngine::isEmpty() const
{
    return d->layout.isEmpty();
}

void ReportEngine::setDataSource(const QString &name, ReportDataSource *source)
{
    if (source)
        d->bound.insert(name.toLower(), source);
    else
        d->bound.remove(name.toLower());
    d->prepared = false;
}

void ReportEngine::setDateTime(const QDateTime &now)
{
    d->fixedNow = now;
    d->prepared = false;
}

int ReportEngine::prepare()
{
    d->prepared = true;
    d->pages.clear();
    d->totalPages = 0;
    d->sources.clear();
    if (d->layout.isEmpty())
        return 0;
    d->now = d->fixedNow.isValid() ? d->fixedNow : QDateTime::currentDateTime();
    for (auto it = d->bound.constBegin(); it != d->bound.constEnd(); ++it) {
        it.value()->fetchAll();
        d->sources.insert(it.key(), Source{it.value(), std::max(0, it.value()->rowCount())});
    }
    d->build();
    d->pages.push_back({CursorState(), std::vector<double>(d->layout.aggregates().size(), 0.0)});
    d->run(0, std::numeric_limits<int>::max(), true, nullptr, nullptr);
    return d->totalPages;
}

int ReportEngine::pageCount()
{
    d->ensurePrepared(*this);
    return d->totalPages;
}

QPageLayout ReportEngine::pageLayout() const
{
    const QSizeF mm = d->layout.paperSizeMm();
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void ReportEngine::renderPage(int page, QPainter &painter)
{
    d->ensurePrepared(*this);
    if (page < 0 || page >= d->totalPages)
        return;
    QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(device->logicalDpiX() / 96.0, device->logicalDpiY() / 96.0);
    d->run(page, page, false, &painter, nullptr);
    painter.restore();
}

QImage ReportEngine::pageImage(int page, double dpi)
{
    const QSizeF px = d->layout.paperSizeMm() * (dpi / 25.4);
    QImage image(px.toSize(), QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(page, painter);
    return image;
}

std::vector<ReportEngine::TextItem> ReportEngine::pageTexts(int page)
{
    d->ensurePrepared(*this);
    std::vector<TextItem> texts;
    if (page >= 0 && page < d->totalPages)
        d->run(page, page, false, nullptr, &texts);
    return texts;
}

bool ReportEngine::exportToPdf(const QString &fileName)
{
    d->ensurePrepared(*this);
    QPdfWriter writer(fileName);
    writer.setCreator(u"Rovenzia"_s);
    writer.setResolution(600);
    writer.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < d->totalPages; ++page) {
        if (page > 0 && !writer.newPage())
            return false;
        renderPage(page, painter);
    }
    return painter.end();
}

QStringList ReportEngine::exportToJpeg(const QString &fileName, double dpi)
{
    d->ensurePrepared(*this);
    QStringList written;
    const QFileInfo info(fileName);
    const QString base = info.dir().filePath(info.completeBaseName());
    QString suffix = info.suffix();
    if (suffix.isEmpty())
        suffix = u"jpg"_s;
    for (int page = 0; page < d->totalPages; ++page) {
        const QString name = d->totalPages == 1 ? base + u'.' + suffix : u"%1_%2.%3"_s.arg(base).arg(page + 1).arg(suffix);
        if (!pageImage(page, dpi).save(name, "JPEG", 90))
            break;
        written << name;
    }
    return written;
}

bool ReportEngine::print(QPrinter &printer)
{
    d->ensurePrepared(*this);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    int from = 1, to = d->totalPages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(d->totalPages, printer.toPage() > 0 ? printer.toPage() : d->totalPages);
    }
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage())
            return false;
        renderPage(page - 1, painter);
    }
    return painter.end();
}

namespace {
ReportEngine::PreviewHook &previewHook()
{
    static ReportEngine::PreviewHook hook;
    return hook;
}
} // namespace

void ReportEngine::setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

void ReportEngine::showPreview(QWidget *parent)
{
    prepare();
    if (previewHook()) {
        previewHook()(*this);
        return;
    }
    if (Dialogs::isScripted())
        return;
    ReportPreview preview(*this, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace rovenzia::report
