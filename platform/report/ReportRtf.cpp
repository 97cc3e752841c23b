// RTF export: one section per page. The texts of a page flow from the top as
// a word processor expects them: texts side by side make a table row (one
// cell each, the row as high as the band they print in, a rule right below
// them as the row's bottom border), a text alone makes a paragraph. Only what
// cannot flow (pictures, barcodes, shapes, other lines, texts that overlap)
// is placed on the page as a drawing shape. Every height is exact, so the
// document keeps the report's pages.
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {

constexpr double kTwipsPerPx = 1440.0 / 96.0;
constexpr double kEmuPerPx = 914400.0 / 96.0;
constexpr double kBarcodeDpi = 300;

QByteArray twips(double px)
{
    return QByteArray::number(std::lround(px * kTwipsPerPx));
}

QByteArray emu(double px)
{
    return QByteArray::number(std::lround(px * kEmuPerPx));
}

QByteArray bgr(const QColor &c)
{
    return QByteArray::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Text in RTF: 7-bit characters as they are, the rest as \uN with "?" for
// readers without Unicode.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray property(const char *name, const QByteArray &value)
{
    return "{\\sp{\\sn " + QByteArray(name) + "}{\\sv " + value + "}}";
}

class RtfWriter
{
public:
    explicit RtfWriter(QIODevice &out)
        : m_out(out)
    {
    }

    void collect(const ReportPage &page)
    {
        for (const PageItem &item : page.items) {
            if (item.kind == PageItem::Kind::Line && !m_colors.contains(item.pen.rgb()))
                m_colors << item.pen.rgb();
            if (item.kind != PageItem::Kind::Text || !item.style)
                continue;
            if (!m_fonts.contains(item.style->font().family()))
                m_fonts << item.style->font().family();
            if (!m_colors.contains(item.style->color().rgb()))
                m_colors << item.style->color().rgb();
        }
    }

    void header(const QSizeF &paperPx, bool landscape)
    {
        m_pageWidth = std::lround(paperPx.width() * kTwipsPerPx);
        m_paper = "\\pgwsxn" + twips(paperPx.width()) + "\\pghsxn" + twips(paperPx.height())
                  + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" + (landscape ? "\\lndscpsxn" : "");
        write("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
        if (m_fonts.isEmpty())
            m_fonts << u"Liberation Sans"_s;
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            write("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escaped(m_fonts[i]) + ";}");
        write("}\n{\\colortbl;");
        for (const QRgb rgb : std::as_const(m_colors))
            write("\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                  + QByteArray::number(qBlue(rgb)) + ";");
        write("}\n\\paperw" + twips(paperPx.width()) + "\\paperh" + twips(paperPx.height())
              + "\\margl0\\margr0\\margt0\\margb0" + (landscape ? "\\landscape" : "") + "\n");
    }

    void page(const ReportPage &page, bool first)
    {
        if (!first)
            write("\\sect");
        write("\\sectd\\sbkpage" + m_paper + "\n");
        const Flow flow = arrange(page);

        // An anchor for what is placed on the page, as thin as the room above
        // the first text allows.
        const double firstTop = flow.rows.empty() ? 1 : flow.rows.front().top;
        m_cursor = std::clamp<long>(std::lround(firstTop * kTwipsPerPx), 1, 20);
        write("\\pard\\plain\\nowidctlpar\\sb0\\sa0\\sl-" + QByteArray::number(m_cursor) + "\\slmult0\\fs2 ");
        for (const PageItem *item : flow.placed)
            placed(*item);
        write("\\par\n");

        bool lastWasTable = false;
        for (const Row &row : flow.rows) {
            if (row.table)
                tableRow(row);
            else
                paragraph(row);
            lastWasTable = row.table;
        }
        // A table is closed by a paragraph; a thin one, so the page still fits.
        if (lastWasTable)
            write("\\pard\\plain\\nowidctlpar\\sb0\\sa0\\sl-1\\slmult0\\fs2\\par\n");
    }

    void footer() { write("}\n"); }

private:
    // Texts printed side by side, from the end of what comes before them.
    struct Row
    {
        double top = 0, bottom = 0;          // the band the texts print in
        std::vector<const PageItem *> texts; // left to right, none overlapping
        const PageItem *rule = nullptr;      // a line right below them
        bool table = false;
    };
    struct Flow
    {
        std::vector<Row> rows;
        std::vector<const PageItem *> placed;
    };

    static bool flowingText(const PageItem &item)
    {
        return item.kind == PageItem::Kind::Text && item.style && !item.lines.empty();
    }

    // Texts whose boxes share height make one row; a text that overlaps
    // another of its row, and everything that is no text, is placed.
    static Flow arrange(const ReportPage &page)
    {
        Flow flow;
        std::vector<const PageItem *> texts, rules;
        for (const PageItem &item : page.items) {
            if (flowingText(item))
                texts.push_back(&item);
            else if (item.kind == PageItem::Kind::Line && std::abs(item.line.dy()) < 0.01 && item.line.dx() != 0)
                rules.push_back(&item);
            else if (item.kind != PageItem::Kind::Text)
                flow.placed.push_back(&item);
        }
        std::stable_sort(texts.begin(), texts.end(),
                         [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
        for (const PageItem *text : texts) {
            const QRectF r = text->rect.normalized();
            if (flow.rows.empty() || r.top() >= flow.rows.back().bottom - 0.01) {
                Row row;
                row.top = r.top();
                row.bottom = r.bottom();
                flow.rows.push_back(row);
            }
            Row &row = flow.rows.back();
            row.bottom = std::max(row.bottom, r.bottom());
            row.texts.push_back(text);
        }
        for (Row &row : flow.rows) {
            std::stable_sort(row.texts.begin(), row.texts.end(), [](const PageItem *a, const PageItem *b) {
                return a->rect.normalized().left() < b->rect.normalized().left();
            });
            std::vector<const PageItem *> kept;
            for (const PageItem *text : row.texts) {
                if (!kept.empty() && text->rect.normalized().left() < kept.back()->rect.normalized().right() - 0.5)
                    flow.placed.push_back(text);
                else
                    kept.push_back(text);
            }
            row.texts = std::move(kept);
        }
        // A rule in the gap below a row, as wide as the row at least, is its
        // bottom border.
        for (const PageItem *rule : rules) {
            const QLineF l = rule->line;
            const double y = l.y1(), x1 = std::min(l.x1(), l.x2()), x2 = std::max(l.x1(), l.x2());
            bool attached = false;
            for (size_t i = 0; i < flow.rows.size() && !attached; ++i) {
                Row &row = flow.rows[i];
                const double next = i + 1 < flow.rows.size() ? flow.rows[i + 1].top : 1e9;
                if (row.rule || y < row.bottom - 1 || y > next)
                    continue;
                if (x1 > row.texts.front()->rect.normalized().left() + 0.5
                    || x2 < row.texts.back()->rect.normalized().right() - 0.5)
                    continue;
                row.rule = rule;
                row.bottom = std::max(row.bottom, y);
                attached = true;
            }
            if (!attached)
                flow.placed.push_back(rule);
        }
        for (Row &row : flow.rows)
            row.table = row.texts.size() > 1 || row.rule;
        return flow;
    }

    // The run of a text: font, size, style and colour.
    QByteArray run(const TextStyle &style) const
    {
        const QFont &font = style.font();
        QByteArray run = "\\f" + QByteArray::number(m_fonts.indexOf(font.family())) + "\\fs"
                         + QByteArray::number(std::lround(font.pointSizeF() * 2));
        if (font.bold())
            run += "\\b";
        if (font.italic())
            run += "\\i";
        if (font.underline())
            run += "\\ul";
        if (font.strikeOut())
            run += "\\strike";
        return run + "\\cf" + QByteArray::number(m_colors.indexOf(style.color().rgb()) + 1);
    }

    // A line wider than its box prints cut at the box's edge: the document
    // holds the characters that show whole, so that the word processor has
    // nothing to wrap under the row below. A pixel is left for its own measure.
    static QString shownPart(const PageItem &item, const PageLine &line)
    {
        const double room = item.rect.normalized().right() - line.origin.x() - 1;
        if (line.width <= room + 1)
            return line.text;
        const QFontMetricsF &fm = item.style->metrics();
        qsizetype low = 0, high = line.text.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (fm.horizontalAdvance(line.text.left(mid)) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        return line.text.left(low);
    }

    static QByteArray lines(const PageItem &item)
    {
        QByteArray out;
        for (size_t i = 0; i < item.lines.size(); ++i) {
            if (i > 0)
                out += "\\line ";
            out += escaped(shownPart(item, item.lines[i]));
        }
        return out;
    }

    // The paragraph of a text whose room runs from `left` to `right` and
    // whose flow starts at `top` (twips): alignment, indents to where its
    // lines print, space before its first line, exact line height.
    QByteArray textParagraph(const PageItem &item, long left, long right, long top, long after = 0) const
    {
        const TextStyle &style = *item.style;
        const Qt::Alignment h = style.alignment() & Qt::AlignHorizontal_Mask;
        const QRectF box = item.rect.normalized();
        const PageLine &first = item.lines.front();
        long indentLeft = 0, indentRight = 0;
        QByteArray align = "\\ql";
        if (h == Qt::AlignRight) {
            align = "\\qr";
            indentRight = right - std::lround((first.origin.x() + first.width) * kTwipsPerPx);
        } else if (h == Qt::AlignHCenter) {
            align = "\\qc";
            indentLeft = std::lround(box.left() * kTwipsPerPx) - left;
            indentRight = right - std::lround(box.right() * kTwipsPerPx);
        } else {
            indentLeft = std::lround(first.origin.x() * kTwipsPerPx) - left;
        }
        return "\\pard\\plain\\nowidctlpar" + align + "\\li" + QByteArray::number(std::max(0L, indentLeft)) + "\\ri"
               + QByteArray::number(std::max(0L, indentRight)) + "\\sb"
               + QByteArray::number(std::max(0L, firstLineTop(item) - top)) + "\\sa" + QByteArray::number(after)
               + "\\sl-" + QByteArray::number(lineHeight(item)) + "\\slmult0";
    }

    static long firstLineTop(const PageItem &item)
    {
        return std::lround((item.lines.front().origin.y() - item.style->metrics().ascent()) * kTwipsPerPx);
    }
    static long lineHeight(const PageItem &item) { return std::lround(item.style->metrics().height() * kTwipsPerPx); }

    void paragraph(const Row &row)
    {
        const PageItem &item = *row.texts.front();
        const long top = std::max(m_cursor, firstLineTop(item));
        const long height = lineHeight(item) * long(item.lines.size());
        // The space after takes the flow to the bottom of the band.
        const long after = std::max(0L, std::lround(row.bottom * kTwipsPerPx) - top - height);
        write(textParagraph(item, 0, m_pageWidth, m_cursor, after) + "{" + run(*item.style) + ' ' + lines(item)
              + "}\\par\n");
        m_cursor = top + height + after;
    }

    void tableRow(const Row &row)
    {
        // Cells from the left of the row's first text (or its rule) to the
        // right of the last; each text's cell reaches to the next one on
        // the side its text is not aligned to, so the word processor's
        // measure never wraps it.
        const size_t n = row.texts.size();
        std::vector<long> edges(n + 1);
        auto boxOf = [&](size_t i) { return row.texts[i]->rect.normalized(); };
        auto leftAligned = [&](size_t i) {
            const Qt::Alignment h = row.texts[i]->style->alignment() & Qt::AlignHorizontal_Mask;
            return h != Qt::AlignRight && h != Qt::AlignHCenter;
        };
        double first = boxOf(0).left(), last = boxOf(n - 1).right();
        if (row.rule) {
            first = std::min({first, row.rule->line.x1(), row.rule->line.x2()});
            last = std::max({last, row.rule->line.x1(), row.rule->line.x2()});
        }
        edges[0] = std::lround(first * kTwipsPerPx);
        edges[n] = std::lround(last * kTwipsPerPx);
        for (size_t i = 1; i < n; ++i)
            edges[i] = std::lround((leftAligned(i - 1) ? boxOf(i).left() : boxOf(i - 1).right()) * kTwipsPerPx);
        for (size_t i = 1; i <= n; ++i)
            edges[i] = std::max(edges[i], edges[i - 1] + 1);

        const long bottom = std::max(m_cursor + 1, std::lround(row.bottom * kTwipsPerPx));
        QByteArray border;
        if (row.rule)
            border = "\\clbrdrb\\brdrs\\brdrw"
                     + QByteArray::number(std::clamp(std::lround(row.rule->penWidth * kTwipsPerPx), 1L, 75L))
                     + "\\brdrcf" + QByteArray::number(m_colors.indexOf(row.rule->pen.rgb()) + 1);
        QByteArray
            definition = "\\trowd\\trgaph0\\trleft" + QByteArray::number(edges[0]) + "\\trrh-"
                         + QByteArray::number(bottom - m_cursor)
                         + "\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
        for (size_t i = 1; i <= n; ++i)
            definition += border + "\\clvertalt\\cellx" + QByteArray::number(edges[i]);
        write(definition + "\n");
        for (size_t i = 0; i < n; ++i) {
            const PageItem &item = *row.texts[i];
            write(textParagraph(item, edges[i], edges[i + 1], m_cursor) + "\\intbl{" + run(*item.style) + ' '
                  + lines(item) + "}\\cell\n");
        }
        write("\\row\n");
        m_cursor = bottom;
    }

    void placed(const PageItem &item)
    {
        switch (item.kind) {
        case PageItem::Kind::Text:
            text(item);
            break;
        case PageItem::Kind::Line:
            line(item);
            break;
        case PageItem::Kind::Rect:
        case PageItem::Kind::RoundRect:
        case PageItem::Kind::Ellipse:
            shape(item);
            break;
        case PageItem::Kind::Picture:
            picture(item.rect, item.data, item.image);
            break;
        case PageItem::Kind::Bars:
            picture(item.rect, QByteArray(), barsImage(item));
            break;
        }
    }

    void write(const QByteArray &bytes) { m_out.write(bytes); }

    void shapeStart(QRectF r)
    {
        r = r.normalized();
        write("{\\shp{\\*\\shpinst\\shpleft" + twips(r.left()) + "\\shptop" + twips(r.top()) + "\\shpright"
              + twips(r.right()) + "\\shpbottom" + twips(r.bottom())
              + "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz"
              + QByteArray::number(m_z) + "\\shplid" + QByteArray::number(1025 + m_z) + "\n");
        ++m_z;
    }
    void shapeEnd() { write("}}\n"); }

    void text(const PageItem &item)
    {
        if (!item.style || item.lines.empty())
            return;
        const TextStyle &style = *item.style;
        const QFontMetricsF &fm = style.metrics();
        const PageLine &first = item.lines.front();
        // The box is the object's; insets put the first line where it prints.
        double left = 0, right = 0;
        const Qt::Alignment h = style.alignment() & Qt::AlignHorizontal_Mask;
        QByteArray align = "\\ql";
        if (h == Qt::AlignRight) {
            align = "\\qr";
            right = std::max(0.0, item.rect.right() - (first.origin.x() + first.width));
        } else if (h == Qt::AlignHCenter) {
            align = "\\qc";
        } else {
            left = std::max(0.0, first.origin.x() - item.rect.left());
        }
        const double top = std::max(0.0, first.origin.y() - fm.ascent() - item.rect.top());
        shapeStart(item.rect);
        write(property("shapeType", "202") + property("fFilled", "0") + property("fLine", "0")
              + property("dxTextLeft", emu(left)) + property("dxTextRight", emu(right))
              + property("dyTextTop", emu(top)) + property("dyTextBottom", "0") + property("anchorText", "0")
              + property("WrapText", "2") + property("fFitShapeToText", "1") + "\n");

        write("{\\shptxt\\pard\\plain" + align + "\\sb0\\sa0\\sl-" + twips(fm.height()) + "\\slmult0{" + run(style)
              + ' ' + lines(item) + "}\\par}\n");
        shapeEnd();
    }

    void line(const PageItem &item)
    {
        const QLineF &l = item.line;
        shapeStart(QRectF(l.p1(), l.p2()));
        // The shape runs from its top left to its bottom right corner unless flipped.
        const bool flip = (l.dx() < 0) != (l.dy() < 0) && l.dx() != 0 && l.dy() != 0;
        write(property("shapeType", "20") + property("fFlipH", flip ? "1" : "0") + property("lineColor", bgr(item.pen))
              + property("lineWidth", emu(item.penWidth)) + "\n");
        shapeEnd();
    }

    void shape(const PageItem &item)
    {
        shapeStart(item.rect);
        const char *type = item.kind == PageItem::Kind::Ellipse     ? "3"
                           : item.kind == PageItem::Kind::RoundRect ? "2"
                                                                    : "1";
        QByteArray props = property("shapeType", type);
        if (item.kind == PageItem::Kind::RoundRect) {
            const double shorter = std::min(item.rect.width(), item.rect.height());
            const double ratio = shorter > 0 ? std::min(0.5, item.radius / shorter) : 0;
            props += property("adjustValue", QByteArray::number(std::lround(ratio * 21600)));
        }
        props += property("fFilled", item.fill.isValid() ? "1" : "0");
        if (item.fill.isValid())
            props += property("fillColor", bgr(item.fill));
        props += property("fLine", item.penWidth > 0 ? "1" : "0");
        if (item.penWidth > 0)
            props += property("lineColor", bgr(item.pen)) + property("lineWidth", emu(item.penWidth));
        write(props + "\n");
        shapeEnd();
    }

    // A picture in its own shape: JPEG and PNG as they came, anything else as PNG.
    void picture(const QRectF &rect, const QByteArray &data, const QImage &image)
    {
        if (image.isNull())
            return;
        QByteArray bytes = data;
        QByteArray kind;
        if (bytes.startsWith("\xFF\xD8\xFF")) {
            kind = "\\jpegblip";
        } else if (bytes.startsWith("\x89PNG")) {
            kind = "\\pngblip";
        } else {
            kind = "\\pngblip";
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        shapeStart(rect);
        write(property("shapeType", "75") + property("fLine", "0") + "{\\sp{\\sn pib}{\\sv {\\pict" + kind + "\\picw"
              + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height()) + "\\picwgoal"
              + twips(rect.width()) + "\\pichgoal" + twips(rect.height()) + "\n");
        const QByteArray hex = bytes.toHex();
        for (qsizetype at = 0; at < hex.size(); at += 128)
            write(hex.mid(at, 128) + '\n');
        write("}}}\n");
        shapeEnd();
    }

    static QImage barsImage(const PageItem &item)
    {
        const double scale = kBarcodeDpi / 96.0;
        const QSize size(int(std::ceil(item.rect.width() * scale)), int(std::ceil(item.rect.height() * scale)));
        if (size.isEmpty())
            return {};
        QImage image(size, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(scale, scale);
        p.translate(-item.rect.topLeft());
        for (const QRectF &bar : item.bars)
            p.fillRect(bar, Qt::black);
        p.end();
        return image;
    }

    QIODevice &m_out;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    QByteArray m_paper;
    long m_pageWidth = 0;
    long m_cursor = 0; // where the flow of the page has got to, in twips
    int m_z = 0;
};

} // namespace

bool writeRtf(PreparedReport &report, const QString &fileName, const Progress &progress)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int pages = report.pageCount();
    RtfWriter rtf(file);
    // The font and colour tables come first: a pass to collect them, then
    // the pages, each built again, so no more than one page is held.
    // Each page is built twice: the progress counts both passes.
    const auto goOn = [&](int done) { return !progress || progress(done, 2 * pages); };
    for (int page = 0; page < pages; ++page) {
        if (!goOn(page))
            return false;
        rtf.collect(report.page(page));
    }
    const QPageLayout paper = report.pageLayout();
    rtf.header(paper.fullRect(QPageLayout::Millimeter).size() / 25.4 * 96.0,
               paper.orientation() == QPageLayout::Landscape);
    for (int page = 0; page < pages; ++page) {
        if (!goOn(pages + page))
            return false;
        rtf.page(report.page(page), page == 0);
    }
    rtf.footer();
    return file.commit();
}

} // namespace rovenzia::report
