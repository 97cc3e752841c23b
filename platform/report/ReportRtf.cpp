// RTF export: one section per page, everything placed on the page with
// drawing shapes (text boxes, pictures, lines, rectangles) anchored to the
// section's one paragraph and kept out of the text flow, so a word processor
// shows each text where the report prints it and never adds pages.
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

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
        write("\\sectd\\sbkpage" + m_paper + "\n\\pard\\plain ");
        for (const PageItem &item : page.items) {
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
        write("\\par\n");
    }

    void footer() { write("}\n"); }

private:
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
        run += "\\cf" + QByteArray::number(m_colors.indexOf(style.color().rgb()) + 1);
        write("{\\shptxt\\pard\\plain" + align + "\\sb0\\sa0\\sl-" + twips(fm.height()) + "\\slmult0{" + run + ' ');
        for (size_t i = 0; i < item.lines.size(); ++i) {
            if (i > 0)
                write("\\line ");
            write(escaped(item.lines[i].text));
        }
        write("}\\par}\n");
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
    int m_z = 0;
};

} // namespace

bool writeRtf(PreparedReport &report, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int pages = report.pageCount();
    RtfWriter rtf(file);
    // The font and colour tables come first: a pass to collect them, then
    // the pages, each built again, so no more than one page is held.
    for (int page = 0; page < pages; ++page)
        rtf.collect(report.page(page));
    const QPageLayout paper = report.pageLayout();
    rtf.header(paper.fullRect(QPageLayout::Millimeter).size() / 25.4 * 96.0,
               paper.orientation() == QPageLayout::Landscape);
    for (int page = 0; page < pages; ++page)
        rtf.page(report.page(page), page == 0);
    rtf.footer();
    return file.commit();
}

} // namespace rovenzia::report
