/*
 * Turns a parsed report layout and its bound datasets into pages of positioned items: text lines,
 * lines, shapes, pictures and barcode bars. prepare() reads every bound source, builds the
 * master/detail levels with their group headers and footers, then runs a measuring pass that
 * stores, for each page, the cursor into the band sequence and the running sums where that page
 * begins. page() replays from that stored start and lays out just that page, so the layout and
 * painting code runs identically whether measuring or painting. Setting a source, the date or the
 * page setup drops the prepared state, and the next call that needs pages prepares again; export,
 * printing and preview work from page().
 */
#include "platform/report/ReportEngine.h"

#include "platform/Errors.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {

// Layout units are 96 per inch and an inch is 25.4 mm, so 1 mm is about 3.78 units; a 210 mm wide
// sheet is about 793.7 units.
constexpr double kUnitsPerMm = 96.0 / 25.4;
// The largest picture file a layout's FileLink may name (templates/README.md).
constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;

// Wrapped text of one memo: lines and widths share an index, and height() is lineHeight times the
// line count, e.g. 3 lines of 15 units give 45.
struct TextBlock
{
    QStringList lines;
    std::vector<double> widths;
    double lineHeight = 0;
    double ascent = 0;
    double height() const { return lineHeight * double(lines.size()); }
};

// Every text is laid out against the 96 dpi reference device, whatever it is
// painted on, so that band heights (and so page breaks) never depend on the output.
const TextStyle &styleOf(const ReportObject &o)
{
    // Built on first use and cached on the object itself, so every later call for the same object
    // returns the same style.
    if (!o.style)
        o.style = std::make_shared<TextStyle>(o.font, o.fontColor, o.hAlign | o.vAlign);
    return *o.style;
}

const QFontMetricsF &metricsOf(const ReportObject &o)
{
    return styleOf(o).metrics();
}

// The most lines a text is laid out in: what the tallest paper holds (a
// band taller than its page is cut at the page anyway), and never more than
// a saved page may hold for one text.
qsizetype maxLines(double lineHeight)
{
    constexpr qsizetype kMaxTextLines = 100'000;
    const double fit = std::ceil(MaxPaperMm * kUnitsPerMm / lineHeight) + 1;
    return fit >= 1 && fit < double(kMaxTextLines) ? qsizetype(fit) : kMaxTextLines;
}

QString withoutTrailingBlanks(const QString &piece)
{
    // Only plain spaces are removed, not tabs: "ab  " gives "ab", and a piece of spaces only gives
    // an empty string.
    qsizetype end = piece.size();
    while (end > 0 && piece[end - 1] == u' ')
        --end;
    return piece.left(end);
}

// Wraps the text in lines no wider than `width`, stopping at maxLines(): the
// cost grows with the text, never with the square of its lines.
TextBlock layoutText(const TextStyle &style, bool wrap, const QString &text, double width)
{
    const QFont &font = style.font();
    TextBlock block;
    const QFontMetricsF &fm = style.metrics();
    block.lineHeight = fm.height();
    block.ascent = fm.ascent();
    if (text.isEmpty())
        return block;
    const qsizetype most = maxLines(block.lineHeight);
    // Returns false once the line count reaches the cap, so the callers stop; the line that
    // reaches it is still kept.
    auto add = [&](const QString &line, double w) {
        block.lines << line;
        block.widths.push_back(w);
        return block.lines.size() < most;
    };
    // Notes typed on Windows keep CR LF: a line break, not a glyph.
    const QStringList paragraphs = text.contains(u'\r')
                                       ? QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n')
                                       : text.split(u'\n');
    for (const QString &para : paragraphs) {
        const double w = fm.horizontalAdvance(para);
        // A paragraph that is not wrapped stays one line with its real width, which may exceed
        // `width`; addMemo() cuts it with an ellipsis when painting.
        if (!wrap || w <= width || para.isEmpty()) {
            if (!add(para, w))
                break;
            continue;
        }
        // Laid out on the reference device with design metrics, so the break points agree with the
        // widths measured by the same style's metrics.
        QTextLayout layout(para, font, referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        bool more = true;
        for (QTextLine line = layout.createLine(); more && line.isValid();) {
            // A gap wider than the object gives a zero or negative width; the line width is kept
            // at 1 at least.
            line.setLineWidth(std::max(1.0, width));
            // The width stored is that of the trimmed text, so blanks left at a break neither
            // widen the line nor shift right or centred alignment.
            const QString trimmed = withoutTrailingBlanks(para.mid(line.textStart(), line.textLength()));
            more = add(trimmed, fm.horizontalAdvance(trimmed));
            // No further line is created once the cap is reached, so the layout does no work past
            // it.
            if (more)
                line = layout.createLine();
        }
        layout.endLayout();
        // The cap ends the whole text, not only the current paragraph.
        if (!more)
            break;
    }
    return block;
}

// The start of a line that fits the width with "…" after it: a text cut
// short says so, and never stops halfway through a letter at the edge.
QString withEllipsis(const QFontMetricsF &fm, const QString &line, double width)
{
    const QString ellipsis = u"\u2026"_s;
    // The longest start that fits (widths grow with the length).
    qsizetype low = 0, high = line.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fm.horizontalAdvance(line.left(mid) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // A prefix ending on the first half of a surrogate pair is shortened by one, so the pair is
    // never split.
    if (low > 0 && low < line.size() && line[low - 1].isHighSurrogate())
        --low;
    QString start = line.left(low);
    // "Hello world" cut after "Hello " gives "Hello…": trailing spaces are dropped before the
    // ellipsis.
    while (start.endsWith(u' '))
        start.chop(1);
    return start + ellipsis;
}

TextBlock layoutText(const ReportObject &o, const QString &text, double width)
{
    return layoutText(styleOf(o), o.wordWrap, text, width);
}

// A memo that shrinks its text to fit: the style of the largest size, down
// to its floor, at which every line fits the width on one line. The text
// that does not fit even at the floor is cut at its end.
std::shared_ptr<const TextStyle> shrunkStyle(const ReportObject &o, const TextBlock &block, double width)
{
    double widest = 0;
    for (double w : block.widths)
        widest = std::max(widest, w);
    // No style when the widest line already fits (with half a unit of tolerance); the caller keeps
    // the object's own style then.
    if (widest <= width + 0.5)
        return nullptr;
    QFont font = o.font;
    const double designed = font.pointSizeF();
    double size = std::max(o.shrinkFloor, designed * width / widest);
    std::shared_ptr<const TextStyle> style;
    // From that estimate the size drops by 0.25 pt until every line fits or the floor is reached;
    // a start at the floor returns at once.
    for (;; size -= 0.25) {
        size = std::max(size, o.shrinkFloor);
        font.setPointSizeF(size);
        style = std::make_shared<TextStyle>(font, o.fontColor, o.hAlign | o.vAlign);
        double shrunk = 0;
        for (const QString &line : block.lines)
            shrunk = std::max(shrunk, style->metrics().horizontalAdvance(line));
        if (shrunk <= width + 0.5 || size <= o.shrinkFloor)
            return style;
    }
}

// A bound dataset with the row count read once in prepare(), clamped to 0 or more; every later
// range check uses this count.
struct Source
{
    ReportDataSource *source = nullptr;
    int rows = 0;
};

// One grouping of a data level: a new value of the condition field between two neighbouring rows
// closes the group with its footer and opens it again with its header. Without a condition source
// every row reads invalid values, which compare equal, so the group opens only on row 0.
struct Group
{
    const ReportBand *header = nullptr;
    const ReportBand *footer = nullptr;
    const Source *cond = nullptr;
    QString condField;
};

// A data band repeated once per row of its source; a band without a dataset has one row, a band
// naming an unbound dataset has none and never prints. groups run from outermost to innermost;
// child is the index of the detail level, or -1.
struct Level
{
    const ReportBand *band = nullptr;
    const Source *source = nullptr; // null: printed once
    int rows = 0;
    std::vector<Group> groups;
    int child = -1;
};

// The rows being printed at depth 0 (master) and depth 1 (detail); a level of -1 means nothing is
// iterated at that depth.
struct Context
{
    int level[2] = {-1, -1};
    int row[2] = {0, 0};
};

// Where one depth stands in its band sequence: the current row, the stage within that row, and k,
// the group being walked (upwards through headers, downwards through footers).
struct LevelPos
{
    enum Stage { Start, Headers, Band, Children, FootersStart, Footers };
    int row = 0;
    int stage = Start;
    int k = 0;
};

// The whole position in the band sequence, copied by value: run() stores a copy at each page start
// and page() resumes from it.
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

// What run() needs to resume at a page: the cursor and the running sums as they stood before the
// page's first band.
struct PageStart
{
    CursorState state;
    std::vector<double> accumulators;
};

} // namespace

struct ReportEngine::Impl
{
    ReportLayout layout;
    // Keys are lower-case so dataset names in the layout match whatever case setDataSource() was
    // given.
    QHash<QString, ReportDataSource *> bound; // by lower-case name
    QDateTime fixedNow;

    // Valid after prepare()
    bool prepared = false;
    QDateTime now;
    QHash<QString, Source> sources; // by lower-case name
    std::vector<Level> levels;
    std::vector<int> masters;
    const ReportBand *title = nullptr, *pageHeader = nullptr, *pageFooter = nullptr, *summary = nullptr;
    // For each band, the indices of the aggregates summed each time that band is placed.
    std::vector<std::vector<int>> addOnBand; // band index -> accumulators it feeds
    std::vector<PageStart> pages;
    int totalPages = 0;
    struct FileImage
    {
        QByteArray data;
        QImage image;
    };
    // Pictures read from files, keyed by resolved path; a file that failed to load is cached too,
    // as empty data, until clear().
    QHash<QString, FileImage> fileImages;
    QString fileName; // of the layout, when read from a file
    // Page setup chosen in the preview; the layout's own until then.
    std::optional<QSizeF> paperMm;
    std::optional<QMarginsF> marginsMm;
    // Filled only by the measuring pass in prepare().
    std::vector<OutlineEntry> outline;
    std::vector<int> outlineLevel; // band index -> level of its outline entries

    // --- data ---
    const Source *sourceFor(const QString &name) const
    {
        const auto it = sources.constFind(name.toLower());
        return it == sources.constEnd() ? nullptr : &*it;
    }
    int rowOf(const Source *src, const Context &c) const
    {
        // The row of the level iterating this source at either depth; a dataset not being iterated
        // reads its row 0, so a title or summary band showing a field sees the first row.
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
        // Out-of-range rows, including any row of an empty source, read as an invalid value.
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
        // Row 0 opens every group. Otherwise the outermost group whose value differs from the
        // previous row is returned, and it and every group inside it print headers; groups.size()
        // means none. Example: groups (country, city) with rows (IT, Rome), (IT, Milan) give 1:
        // only the city header repeats.
        if (row == 0)
            return 0;
        for (size_t g = 0; g < l.groups.size(); ++g)
            if (groupValue(l.groups[g], row) != groupValue(l.groups[g], row - 1))
                return int(g);
        return int(l.groups.size());
    }
    int firstChangedFooter(const Level &l, int row) const
    {
        // The last row closes every group; otherwise the outermost group whose value differs from
        // the next row, down to which the footers print from the innermost.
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
    void addBand(const ReportBand &band, const Context &c, double x, double y, double height, int page,
                 const std::vector<double> &acc, ReportPage &out);
    void addMemo(const ReportObject &o, const QRectF &r, const QString &text, ReportPage &out) const;
    void addPicture(const ReportObject &o, const QRectF &r, const Context &c, ReportPage &out);
    void addBarcode(const ReportObject &o, const QRectF &r, const QString &text, ReportPage &out) const;
    void run(int first, int last, bool record, ReportPage *out);
    void ensurePrepared(ReportEngine &e)
    {
        if (!prepared)
            e.prepare();
    }
    QSizeF paper() const { return paperMm.value_or(layout.paperSizeMm()); }
    QMarginsF margins() const { return marginsMm.value_or(layout.marginsMm()); }
    QSizeF paperPx() const { return paper() * kUnitsPerMm; }
    // A paper narrower than the layout was designed for (a landscape list
    // set up on portrait paper) takes the whole layout scaled to its width:
    // pages are laid out on the paper enlarged by the inverse, then shrunk,
    // so every column and the page footer stay on the page.
    double scale() const
    {
        const QSizeF design = layout.paperSizeMm();
        const QMarginsF designMargins = layout.marginsMm(), m = margins();
        const double designWidth = design.width() - designMargins.left() - designMargins.right();
        const double width = paper().width() - m.left() - m.right();
        return designWidth > 0 && width > 0 ? std::min(1.0, width / designWidth) : 1.0;
    }
};

// Rebuilds the levels from the bands in layout order; it needs the sources of prepare(), since
// each level's row count is read here.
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
            // Only the first band of each page-level kind is used; later ones are ignored.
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
            // Group headers wait for the next data band and become its groups in the order they
            // appear, the first one outermost.
            pendingHeaders.push_back(&band);
            break;
        case ReportBand::Kind::MasterData:
            // A new master drops the groups still open, so a footer after it can never close a
            // group of an earlier master.
            openGroups.clear();
            currentMaster = newLevel(band);
            masters.push_back(currentMaster);
            break;
        case ReportBand::Kind::DetailData:
            // A detail band before any master is printed as a master of its own.
            if (currentMaster < 0) {
                currentMaster = newLevel(band);
                masters.push_back(currentMaster);
            } else if (levels[size_t(currentMaster)].child < 0) {
                const int child = newLevel(band);
                levels[size_t(currentMaster)].child = child;
            }
            break;
        case ReportBand::Kind::GroupFooter:
            // A footer closes the most recently opened group still without a footer. With headers
            // A, B before a data band and footers F1, F2 after it, F1 goes to B and F2 to A.
            for (auto it = openGroups.rbegin(); it != openGroups.rend(); ++it) {
                Group &g = levels[size_t(it->first)].groups[size_t(it->second)];
                if (!g.footer) {
                    g.footer = &band;
                    // std::prev(it.base()) is the forward iterator of the matched entry; it and
                    // the entries after it, which already have footers, are removed, so the next
                    // footer goes one group further out.
                    openGroups.erase(std::prev(it.base()), openGroups.end());
                    break;
                }
            }
            break;
        }
    }

    const auto &bands = layout.bands();
    // Outline levels: a level's group headers nest from the outermost, its
    // rows come under them, a detail band's rows under its master's row.
    // Page headers and footers repeat on every page and make no entries.
    outlineLevel.assign(bands.size(), -1);
    // The band pointers point into this same vector, so subtracting its start gives the band's
    // index.
    auto indexOf = [&](const ReportBand *band) { return size_t(band - bands.data()); };
    for (const ReportBand *band : {title, summary})
        if (band)
            outlineLevel[indexOf(band)] = 0;
    // Returns the outline level of the level's rows. Example: a master with two groups gets
    // headers at 0 and 1 and rows at 2; its detail with one group starts at 3, header 3 and rows
    // 4.
    auto setLevels = [&](const Level &l, int base) {
        for (size_t g = 0; g < l.groups.size(); ++g)
            if (l.groups[g].header)
                outlineLevel[indexOf(l.groups[g].header)] = base + int(g);
        outlineLevel[indexOf(l.band)] = base + int(l.groups.size());
        return base + int(l.groups.size());
    };
    for (int m : masters) {
        const int rowLevel = setLevels(levels[size_t(m)], 0);
        if (levels[size_t(m)].child >= 0)
            setLevels(levels[size_t(levels[size_t(m)].child)], rowLevel + 1);
    }

    addOnBand.assign(bands.size(), {});
    const auto &aggs = layout.aggregates();
    // The band is matched by name without regard to case; an aggregate whose name matches several
    // bands is fed by each of them.
    for (size_t a = 0; a < aggs.size(); ++a)
        for (size_t b = 0; b < bands.size(); ++b)
            if (bands[b].name.compare(aggs[a].band, Qt::CaseInsensitive) == 0)
                addOnBand[b].push_back(int(a));
}

// Gives the next band at this depth and advances the saved stage, so each call returns one event
// and the next call continues from there; nullopt once every row is done.
std::optional<Event> ReportEngine::Impl::step(int levelIndex, int depth, CursorState &s, const Context &parent) const
{
    const Level &l = levels[size_t(levelIndex)];
    LevelPos &p = s.pos[depth];
    auto event = [&](const ReportBand *band) {
        Event e;
        e.band = band;
        // The event carries the parent's context with this depth's level and row set, so fields of
        // the master still resolve inside the detail.
        e.ctx = parent;
        e.ctx.level[depth] = levelIndex;
        e.ctx.row[depth] = p.row;
        return e;
    };
    for (;;) {
        switch (p.stage) {
        case LevelPos::Start:
            // A level with no rows, an unbound dataset, prints nothing, not even group bands.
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
            // The detail cursor is reset at each master row, so the detail starts from its row 0
            // below every master row.
            if (depth == 0)
                s.pos[1] = LevelPos();
            return event(l.band);
        case LevelPos::Children:
            if (depth == 0 && l.child >= 0) {
                Context here = parent;
                here.level[0] = levelIndex;
                here.row[0] = p.row;
                // The detail's events are returned one at a time while it has any; the master's
                // footers follow only once the detail is exhausted.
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
            // Recomputed on every pass through this stage, but with the same row it gives the same
            // limit, so the footers printed so far are not repeated.
            const int limit = firstChangedFooter(l, p.row);
            while (p.k > limit) {
                const Group &g = l.groups[size_t(--p.k)];
                if (g.footer)
                    return event(g.footer);
            }
            // All footers for the row are out; the next call starts the following row with its
            // headers.
            ++p.row;
            p.stage = LevelPos::Start;
            break;
        }
        }
    }
}

std::optional<Event> ReportEngine::Impl::next(CursorState &s) const
{
    // Masters print one after another; each starts from its first row.
    while (s.master < int(masters.size())) {
        if (auto e = step(masters[size_t(s.master)], 0, s, Context()))
            return e;
        ++s.master;
        s.pos[0] = LevelPos();
    }
    if (summary && !s.summaryDone) {
        // The summary comes once after every master, with an empty context, so its fields read row
        // 0.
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
            // Field values are formatted with the object's display format; unknown datasets,
            // fields or rows give an invalid value to formatValue().
            out += formatValue(value(part.dataSet, part.field, c), fmt);
            break;
        case TextPart::Kind::Date:
            out += formatValue(now.date(), fmt);
            break;
        case TextPart::Kind::Time:
            // The time always uses hh:mm:ss, whatever the display format.
            out += now.time().toString(u"hh:mm:ss"_s);
            break;
        case TextPart::Kind::Page:
            out += QString::number(page);
            break;
        case TextPart::Kind::TotalPages:
            out += QString::number(totalPages);
            break;
        case TextPart::Kind::Sum:
            // acc holds one sum per aggregate of the layout, indexed as in layout.aggregates().
            out += formatValue(acc[size_t(part.aggregate)], fmt);
            break;
        }
    }
    return out;
}

// The height a band takes when placed; run() uses it both to break pages and to place, so
// measuring and painting agree.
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
        // Only memos that grow to their text count, and the band never gets shorter than designed:
        // a memo at top 5 with 3 lines of 14 and gapY 2 needs 5 + 42 + 4 = 51 units, so a 30 unit
        // band becomes 51.
        height = std::max(height, o.rect.top() + block.height() + 2 * o.gapY);
    }
    return height;
}

namespace {

void addFrame(const FrameStyle &frame, const QRectF &r, ReportPage &out)
{
    auto side = [&](QPointF a, QPointF b) {
        PageItem line;
        line.kind = PageItem::Kind::Line;
        line.line = QLineF(a, b);
        line.pen = frame.color;
        // Frame widths are in points; 96/72 turns them into layout units, so 1 pt becomes about
        // 1.33 units.
        line.penWidth = frame.width * 96.0 / 72.0;
        out.items.push_back(std::move(line));
    };
    if (frame.sides & FrameStyle::Left)
        side(r.topLeft(), r.bottomLeft());
    if (frame.sides & FrameStyle::Right)
        side(r.topRight(), r.bottomRight());
    if (frame.sides & FrameStyle::Top)
        side(r.topLeft(), r.topRight());
    if (frame.sides & FrameStyle::Bottom)
        side(r.bottomLeft(), r.bottomRight());
}

} // namespace

void ReportEngine::Impl::addMemo(const ReportObject &o, const QRectF &r, const QString &text, ReportPage &out) const
{
    // The fill goes in first so the text and the frame are painted over it.
    if (o.fill.isValid()) {
        PageItem fill;
        fill.kind = PageItem::Kind::Rect;
        fill.rect = r;
        fill.fill = o.fill;
        out.items.push_back(std::move(fill));
    }
    if (!text.isEmpty()) {
        TextBlock block = layoutText(o, text, r.width() - 2 * o.gapX);
        // Makes sure the cached style exists before it is read directly from the object.
        styleOf(o);
        std::shared_ptr<const TextStyle> style = o.style;
        // Shrinking applies only to memos that do not wrap; wrapped text keeps its size and is cut
        // instead.
        if (o.shrinkToFit && !o.wordWrap)
            if (auto shrunk = shrunkStyle(o, block, r.width() - 2 * o.gapX)) {
                style = shrunk;
                block = layoutText(*style, false, text, r.width() - 2 * o.gapX);
                // Too long even at the floor: the characters that fit, so
                // that what is read from the page is what it shows.
                const double room = r.width() - 2 * o.gapX;
                for (size_t i = 0; i < block.widths.size(); ++i) {
                    QString &line = block.lines[qsizetype(i)];
                    // Characters are dropped from the end until the line fits, re-measuring with
                    // the shrunk style each time.
                    while (!line.isEmpty() && block.widths[i] > room + 0.5) {
                        line.chop(1);
                        block.widths[i] = style->metrics().horizontalAdvance(line);
                    }
                }
            }
        const QRectF inner = r.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY);
        // Clipping is costly in PDF output: only when the text overflows.
        bool fits = block.height() <= inner.height() + 0.5;
        for (double w : block.widths)
            fits = fits && w <= inner.width() + 0.5;
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.rect = r;
        // The item keeps the whole expanded text even where the lines shown are cut; pageTexts()
        // reports this text.
        item.text = text;
        item.clip = !fits;
        item.style = style;
        // Text that does not fit is cut at its end, never at its beginning:
        // too many lines start at the top and only whole lines are printed
        // (the first one always), a line too wide starts at the left. Where
        // it is cut, the last line printed ends with "…".
        const bool tooTall = block.height() > inner.height() + 0.5;
        qsizetype lines = block.lines.size();
        if (tooTall)
            lines = std::max<qsizetype>(1, qsizetype((inner.height() + 0.5) / block.lineHeight));
        const QFontMetricsF &fm = metricsOf(o);
        double y = inner.top();
        // Bottom or centred alignment applies only when every line fits; overflowing text starts
        // at the top so its beginning stays visible.
        if (!tooTall && o.vAlign == Qt::AlignBottom)
            y = inner.bottom() - block.height();
        else if (!tooTall && o.vAlign == Qt::AlignVCenter)
            y = inner.top() + (inner.height() - block.height()) / 2;
        for (qsizetype i = 0; i < lines; ++i, y += block.lineHeight) {
            QString shown = block.lines[i];
            double w = block.widths[size_t(i)];
            const bool tooWide = w > inner.width() + 0.5;
            if (tooWide || (tooTall && i == lines - 1)) {
                shown = withEllipsis(fm, shown, inner.width());
                w = fm.horizontalAdvance(shown);
            }
            double x = inner.left();
            // A line cut for width starts at the left edge whatever the alignment, so its start is
            // always shown.
            if (!tooWide && o.hAlign == Qt::AlignRight)
                x = inner.right() - w;
            else if (!tooWide && o.hAlign == Qt::AlignHCenter)
                x = inner.left() + (inner.width() - w) / 2;
            // Each line is placed by its baseline: the top of the line plus the font's ascent.
            item.lines.push_back({shown, QPointF(x, y + block.ascent), w});
        }
        out.items.push_back(std::move(item));
    }
    if (o.frame.sides)
        addFrame(o.frame, r, out);
}

void ReportEngine::Impl::addPicture(const ReportObject &o, const QRectF &r, const Context &c, ReportPage &out)
{
    PageItem item;
    item.kind = PageItem::Kind::Picture;
    if (!o.dataField.isEmpty()) {
        const QVariant v = value(o.dataSet, o.dataField, c);
        // Only a byte array is read as a picture; any other value type leaves the image null and
        // nothing is drawn.
        if (v.typeId() == QMetaType::QByteArray) {
            item.data = v.toByteArray();
            item.image.loadFromData(item.data);
        }
    } else if (!o.fileLink.isEmpty()) {
        std::vector<Aggregate> none;
        // The file link may hold fields; it is expanded like text, then a relative path is
        // resolved against the layout's base folder.
        QString path = expand(parseText(o.fileLink, none), DisplayFormat(), c, 0, {});
        if (QFileInfo(path).isRelative())
            path = QDir(layout.baseFolder()).filePath(path);
        auto it = fileImages.find(path);
        if (it == fileImages.end()) {
            FileImage loaded;
            QFile file(path);
            // A plain file of a picture's size: a layout may name a device.
            const QFileInfo info(path);
            // A path that is not a regular file, is larger than the limit or cannot be opened
            // keeps empty data, and the null image is cached so it is not tried again.
            if (info.isFile() && info.size() <= kMaxPictureFileBytes && file.open(QIODevice::ReadOnly))
                loaded.data = file.readAll();
            loaded.image.loadFromData(loaded.data);
            it = fileImages.insert(path, loaded);
        }
        item.data = it->data;
        item.image = it->image;
    }
    // A picture that could not be loaded adds nothing, not even its frame.
    if (item.image.isNull())
        return;
    item.rect = r;
    if (o.keepAspectRatio) {
        QSizeF size = item.image.size();
        // The image is scaled into the rectangle keeping its proportions: 200×100 in a 50×50
        // object becomes 50×25, at the top left or, when centred, 12.5 units down.
        size.scale(r.size(), Qt::KeepAspectRatio);
        item.rect = QRectF(r.topLeft(), size);
        if (o.center)
            item.rect.moveCenter(r.center());
    }
    out.items.push_back(std::move(item));
    // Any frame side draws the whole rectangle, with no fill, around the object's full area rather
    // than the scaled picture.
    if (o.frame.sides) {
        PageItem frame;
        frame.kind = PageItem::Kind::Rect;
        frame.rect = r;
        frame.pen = o.frame.color;
        frame.penWidth = o.frame.width * 96.0 / 72.0;
        out.items.push_back(std::move(frame));
    }
}

void ReportEngine::Impl::addBarcode(const ReportObject &o, const QRectF &r, const QString &value, ReportPage &out) const
{
    // Code 39 has capital letters only; the printed text shows what is encoded.
    const QString text = value.toUpper();
    // An unsupported object or an empty value adds nothing.
    if (!o.barcodeSupported || text.isEmpty())
        return;
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return;
    symbol->symbology = BARCODE_CODE39;
    symbol->option_2 = o.checksum ? 1 : 0;
    symbol->show_hrt = 0;
    // Ten modules of blank space on each side, counted in the symbol's width and so scaled into
    // the object.
    symbol->whitespace_width = 10; // the quiet zone scanners need, inside the object
    // Characters outside Latin-1 become '?' in this conversion.
    const QByteArray data = text.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    // Warnings below ZINT_ERROR still produce bars; an error or an empty symbol adds nothing, and
    // the symbol is freed either way.
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0) {
        PageItem bars;
        bars.kind = PageItem::Kind::Bars;
        bars.rect = r;
        QRectF area = r;
        PageItem caption;
        if (o.showText) {
            const QFontMetricsF &fm = metricsOf(o);
            // The caption takes one text line at the bottom of the object; the bars fill the rest
            // of its height.
            area.setBottom(r.bottom() - fm.height());
            caption.kind = PageItem::Kind::Text;
            caption.rect = QRectF(r.left(), area.bottom(), r.width(), fm.height());
            caption.text = text;
            caption.style = o.style;
            const double w = fm.horizontalAdvance(text);
            caption.lines.push_back({text, QPointF(r.left() + (r.width() - w) / 2, area.bottom() + fm.ascent()), w});
        }
        // The symbol's width is stretched to the object: a symbol 200 wide in a 100 unit object
        // draws every module half a unit wide.
        const double scale = r.width() / double(symbol->vector->width);
        for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
            bars.bars.emplace_back(r.left() + rect->x * scale, area.top(), rect->width * scale, area.height());
        out.items.push_back(std::move(bars));
        if (o.showText)
            out.items.push_back(std::move(caption));
    }
    ZBarcode_Delete(symbol);
}

void ReportEngine::Impl::addBand(const ReportBand &band, const Context &c, double x, double y, double height, int page,
                                 const std::vector<double> &acc, ReportPage &out)
{
    for (const ReportObject &o : band.objects) {
        // Object rectangles are relative to their band; the band's origin places them on the page.
        QRectF r = o.rect.translated(x, y);
        switch (o.type) {
        case ReportObject::Type::Memo: {
            const QString text = expand(o.text, o.displayFormat, c, page, acc);
            if (o.stretch == ReportObject::Stretch::MaxHeight) {
                // A memo set to the band's maximum height reaches the bottom of the band as
                // placed, which may have grown.
                r.setBottom(y + height);
            } else if (o.stretch == ReportObject::Stretch::ActualHeight && band.stretched) {
                const TextBlock block = layoutText(o, text, o.rect.width() - 2 * o.gapX);
                r.setHeight(std::max(r.height(), block.height() + 2 * o.gapY));
            }
            addMemo(o, r, text, out);
            break;
        }
        case ReportObject::Type::Line: {
            PageItem line;
            line.kind = PageItem::Kind::Line;
            // The line runs from the top-left corner by the rectangle's width and height, so a
            // zero height draws a horizontal line.
            line.line = QLineF(r.left(), r.top(), r.left() + o.rect.width(), r.top() + o.rect.height());
            line.pen = o.frame.color;
            line.penWidth = o.frame.width * 96.0 / 72.0;
            out.items.push_back(std::move(line));
            break;
        }
        case ReportObject::Type::Shape: {
            PageItem shape;
            shape.kind = o.shape == ReportObject::Shape::Ellipse          ? PageItem::Kind::Ellipse
                         : o.shape == ReportObject::Shape::RoundRectangle ? PageItem::Kind::RoundRect
                                                                          : PageItem::Kind::Rect;
            shape.rect = r;
            shape.pen = o.frame.color;
            shape.penWidth = o.frame.width > 0 ? o.frame.width * 96.0 / 72.0 : 0;
            shape.fill = o.fill;
            // Without a set curve, rounded corners take a quarter of the shorter side: a 40×20
            // shape gets radius 5.
            shape.radius = o.curve > 0 ? o.curve : std::min(r.width(), r.height()) / 4;
            out.items.push_back(std::move(shape));
            break;
        }
        case ReportObject::Type::Picture:
            addPicture(o, r, c, out);
            break;
        case ReportObject::Type::Barcode: {
            // A barcode bound to a field encodes that field's value; otherwise it encodes its
            // expanded text.
            const QString text = o.dataField.isEmpty() ? expand(o.text, DisplayFormat(), c, page, acc)
                                                       : formatValue(value(o.dataSet, o.dataField, c), DisplayFormat());
            addBarcode(o, r, text, out);
            break;
        }
        }
    }
}

// Lays pages out from the start of page `first` (from 0) to the end of page
// `last`. Measuring only (record) stores where each page starts; painting and
// text collection are for one page at a time.
void ReportEngine::Impl::run(int first, int last, bool record, ReportPage *out)
{
    // Layout is done on the paper enlarged by the inverse scale: at scale 0.8 paper and margins
    // grow by 1.25, and page() shrinks the result back.
    const QMarginsF margins = this->margins() * kUnitsPerMm / scale();
    const QSizeF paper = paperPx() / scale();
    const double left = margins.left();
    const double footerHeight = pageFooter ? pageFooter->height : 0;
    // Bands may extend down to where the page footer begins, above the bottom margin.
    const double limit = paper.height() - margins.bottom() - footerHeight;

    // pages[first] must exist: prepare() stores page 0, and the measuring pass stores every later
    // page start.
    CursorState state = pages[size_t(first)].state;
    std::vector<double> acc = pages[size_t(first)].accumulators;
    int page = first + 1;
    double y = 0;
    bool open = false, firstOnPage = true;
    Context last_ctx;

    auto place = [&](const ReportBand &band, const Context &c, double height) {
        const size_t index = size_t(&band - layout.bands().data());
        // Sums are added before the band is painted, so a band shows totals that include its own
        // row.
        for (int a : addOnBand[index]) {
            const Aggregate &agg = layout.aggregates()[size_t(a)];
            const QVariant v = value(agg.dataSet, agg.field, c);
            if (v.isValid() && !v.isNull())
                acc[size_t(a)] += v.toDouble();
        }
        if (out)
            addBand(band, c, left, y, height, page, acc, *out);
        // A layout of many nested groups: the deepest entries share the last level.
        if (record && outlineLevel[index] >= 0 && !band.outline.empty())
            outline.push_back({expand(band.outline, DisplayFormat(), c, page, acc), page - 1, y * scale(),
                               std::min(outlineLevel[index], MaxOutlineLevel)});
        // Resets come after painting, so a group footer shows its total and then starts the next
        // group from zero.
        for (int a : band.resetAggregates)
            acc[size_t(a)] = 0;
        y += height;
    };
    auto openPage = [&](const Context &c) {
        y = margins.top();
        open = true;
        firstOnPage = true;
        // The title appears only on page 1, above the page header; both are placed with the
        // context of the band that opens the page.
        if (page == 1 && title)
            place(*title, c, bandHeight(*title, c, page, acc));
        if (pageHeader)
            place(*pageHeader, c, bandHeight(*pageHeader, c, page, acc));
    };
    auto closePage = [&]() {
        if (pageFooter) {
            // The footer goes at the fixed limit with its design height, whatever space the last
            // band left, and with the context of the last band placed.
            y = limit;
            place(*pageFooter, last_ctx, pageFooter->height);
        }
        open = false;
    };

    for (;;) {
        // The cursor is copied before advancing, so a page start recorded on a break replays the
        // band that did not fit.
        const CursorState before = state;
        const std::optional<Event> event = next(state);
        if (!event)
            break;
        const double height = bandHeight(*event->band, event->ctx, page, acc);
        if (!open) {
            openPage(event->ctx);
        } else if (!firstOnPage && y + height > limit) {
            closePage();
            // Painting one page stops at its end; measuring has no real last page and goes on to
            // the end.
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
    // A report with no bands to place still gets one page with its title, header and footer.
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

// Bound data sources stay; the layout, picture cache, file name and page setup go.
void ReportEngine::clear()
{
    d->layout = ReportLayout();
    d->prepared = false;
    d->fileImages.clear();
    d->fileName.clear();
    d->paperMm.reset();
    d->marginsMm.reset();
}

bool ReportEngine::loadFromFile(const QString &fileName)
{
    clear();
    // The file name is kept even when the file cannot be read, so reportName() can still use it.
    d->fileName = fileName;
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

void ReportEngine::loadRequiredFile(const QString &fileName)
{
    // A layout that reads but holds nothing counts as missing too; the error names only the file,
    // not its folder.
    if (!loadFromFile(fileName) || isEmpty())
        throw rovenzia::Error(
            u"Il modello di stampa \"%1\" non esiste o non è leggibile."_s.arg(QFileInfo(fileName).fileName()));
}

bool ReportEngine::loadFromData(const QByteArray &data, const QString &baseFolder)
{
    clear();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Relative picture links of this layout are resolved against baseFolder.
    return d->layout.parse(buffer, baseFolder);
}

bool ReportEngine::isEmpty() const
{
    return d->layout.isEmpty();
}

QString ReportEngine::reportName() const
{
    if (!d->layout.name().isEmpty())
        return d->layout.name();
    if (!d->fileName.isEmpty())
        return QFileInfo(d->fileName).completeBaseName();
    return u"report"_s;
}

void ReportEngine::setDataSource(const QString &name, ReportDataSource *source)
{
    // A null source unbinds the name; the key is lower-case like every lookup.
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
    // Set first, so an empty layout also counts as prepared, with no pages.
    d->prepared = true;
    d->pages.clear();
    d->outline.clear();
    d->totalPages = 0;
    d->sources.clear();
    if (d->layout.isEmpty())
        return 0;
    // A fixed date and time, when set, makes the printed date and time repeatable.
    d->now = d->fixedNow.isValid() ? d->fixedNow : QDateTime::currentDateTime();
    for (auto it = d->bound.constBegin(); it != d->bound.constEnd(); ++it) {
        it.value()->fetchAll();
        // Each source reads its rows before they are counted; a negative count is taken as 0.
        d->sources.insert(it.key(), Source{it.value(), std::max(0, it.value()->rowCount())});
    }
    d->build();
    // Page 0 starts at the beginning of the sequence with every sum at zero.
    d->pages.push_back({CursorState(), std::vector<double>(d->layout.aggregates().size(), 0.0)});
    d->run(0, std::numeric_limits<int>::max(), true, nullptr);
    return d->totalPages;
}

int ReportEngine::pageCount()
{
    d->ensurePrepared(*this);
    return d->totalPages;
}

QPageLayout ReportEngine::pageLayout() const
{
    // The paper with no margins; pageSetup() gives the same paper with the margins in use.
    return paperLayout(d->paper(), QMarginsF());
}

QPageLayout ReportEngine::pageSetup() const
{
    return paperLayout(d->paper(), d->margins());
}

void ReportEngine::setPageSetup(const QPageLayout &layout)
{
    // The sizes are kept in millimetres, and pages are measured again on next use.
    d->paperMm = layout.fullRect(QPageLayout::Millimeter).size();
    d->marginsMm = layout.margins(QPageLayout::Millimeter);
    d->prepared = false;
}

ReportPage ReportEngine::page(int index)
{
    d->ensurePrepared(*this);
    ReportPage page;
    // An index out of range gives an empty page.
    if (index >= 0 && index < d->totalPages)
        d->run(index, index, false, &page);
    // Scaling follows layout, which was done on the enlarged paper of run().
    if (const double scale = d->scale(); scale < 1)
        scalePage(page, scale);
    fitPaintBudget(page);
    return page;
}

std::vector<OutlineEntry> ReportEngine::outline()
{
    d->ensurePrepared(*this);
    return d->outline;
}

QImage ReportEngine::pageImage(int page, double dpi)
{
    return report::pageImage(*this, page, dpi);
}

std::vector<ReportEngine::TextItem> ReportEngine::pageTexts(int page)
{
    std::vector<TextItem> texts;
    // Only text items are reported, each with its whole expanded text and the rectangle of its
    // object.
    for (const PageItem &item : this->page(page).items)
        if (item.kind == PageItem::Kind::Text)
            texts.push_back({item.text, item.rect});
    return texts;
}

bool ReportEngine::exportToPdf(const QString &fileName)
{
    return writePdf(*this, fileName);
}

QStringList ReportEngine::exportToJpeg(const QString &fileName, double dpi)
{
    return writeJpeg(*this, fileName, dpi);
}

bool ReportEngine::exportToRtf(const QString &fileName)
{
    return writeRtf(*this, fileName);
}

bool ReportEngine::print(QPrinter &printer)
{
    return printReport(*this, printer);
}

namespace {
ReportEngine::PreviewHook &previewHook()
{
    // One hook for every engine in the process, held in a function-local static.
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
    // Pages are measured afresh each time the preview opens, whatever was prepared before.
    prepare();
    if (previewHook()) {
        previewHook()(*this);
        return;
    }
    // In scripted runs no dialog opens unless a hook is set.
    if (Dialogs::isScripted())
        return;
    ReportPreview preview(*this, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

} // namespace rovenzia::report
