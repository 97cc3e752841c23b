#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QDataStream;
class QPainter;

namespace rovenzia::report {

// The look of a text: shared by every text one layout object prints.
class TextStyle
{
public:
    TextStyle(const QFont &font, const QColor &color, Qt::Alignment alignment);

    const QFont &font() const { return m_font; } // point size as designed
    const QColor &color() const { return m_color; }
    Qt::Alignment alignment() const { return m_alignment; }

    // Metrics at the 96 dpi reference every text is laid out against, so
    // that positions never depend on the output device.
    const QFontMetricsF &metrics() const;
    // The font for a painter scaled to 96 dpi units on its device.
    const QFont &deviceFont(const QPainter &painter) const;

private:
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
    mutable std::unique_ptr<QFontMetricsF> m_metrics;
    mutable QFont m_deviceFont;
    mutable int m_deviceDpi = 0;
};

// A 1x1 image at 96 dpi: the device texts are measured on.
const QPaintDevice *referenceDevice();

// One line of a text as printed: its text and the left end of its baseline.
struct PageLine
{
    QString text;
    QPointF origin;
    double width = 0;
};

// One thing printed on a prepared page. Coordinates are px at 96 dpi from the
// top left corner of the paper.
struct PageItem
{
    enum class Kind : quint8 { Text = 1, Line, Rect, RoundRect, Ellipse, Picture, Bars };
    Kind kind = Kind::Text;

    QRectF rect; // Text: the object's box; shapes: the shape; Picture: where the picture goes; Bars: the barcode
    QLineF line; // Line
    QColor pen;  // Line and shapes: outline colour
    double penWidth = 0; // px; 0: no outline
    QColor fill;         // shapes: invalid for none
    double radius = 0;   // RoundRect

    // Text
    std::shared_ptr<const TextStyle> style;
    QString text;                // the whole text of the object
    std::vector<PageLine> lines; // the lines that show
    bool clip = false;           // the text overflows its box and is cut at it

    // Picture: the file's bytes as they came (JPEG, PNG, ...) and the decoded picture.
    QByteArray data;
    QImage image;

    // Bars: the dark bars of a barcode.
    std::vector<QRectF> bars;
};

struct ReportPage
{
    std::vector<PageItem> items;
    // Some of the page was left out: drawing all of it would have cost more
    // than a page may (fitPaintBudget()).
    bool cut = false;
};

// An entry of a report's outline: a text that leads to a place of a page.
struct OutlineEntry
{
    QString text;
    int page = 0;  // from 0
    double y = 0;  // px at 96 dpi from the top of the page
    int level = 0; // 0 for the outermost entries, at most MaxOutlineLevel
};

// The deepest an outline nests: deeper entries of a report are put at this
// level, a saved report with deeper ones is damaged.
constexpr int MaxOutlineLevel = 32;

// A report whose pages are ready for the preview and every output: the
// engine's, laid out from a layout and its data, or one loaded from a file.
class PreparedReport
{
public:
    virtual ~PreparedReport() = default;

    // The report's name: the default name of the files it is saved to.
    virtual QString reportName() const = 0;
    virtual int pageCount() = 0;
    // The paper of every page, without margins (pages are printed whole).
    virtual QPageLayout pageLayout() const = 0;
    // The page (from 0), built or decoded on demand; empty when out of range.
    virtual ReportPage page(int index) = 0;
    virtual std::vector<OutlineEntry> outline() = 0;
};

// The longest side of paper a layout or a prepared report may ask for, in
// mm: A0 fits. Any longer one is refused.
constexpr double MaxPaperMm = 1500;
// The largest text a layout or a prepared report may print, in points.
constexpr double MaxFontPoints = 1000;
// True for a paper both of whose sides are above 0 and at most MaxPaperMm.
bool isPaperSize(const QSizeF &mm);

// Paper of the size given in mm, landscape when wider than tall.
QPageLayout paperLayout(const QSizeF &mm, const QMarginsF &marginsMm = QMarginsF());

// Shrinks everything on the page by `factor` towards its top left corner,
// fonts included.
void scalePage(ReportPage &page, double factor);

// Drawing a page costs about its characters times their size: a few
// thousand characters of the largest font take as long as a page full of
// small print. Keeps the items (and the lines of a text) in order while their
// cost stays within what one page may cost, drops the rest and marks the page
// cut. Every page the preview and the outputs get has been through it.
void fitPaintBudget(ReportPage &page);

// Paints a page with the painter, whose device's logical dpi gives the scale;
// the origin is the top left corner of the paper. With a time limit (the
// preview's at a large zoom) it stops between two items once the time is
// spent, and gives false: part of the page was left out.
bool paintPage(const ReportPage &page, QPainter &painter, qint64 timeLimitMs = -1);

// The page as a white picture at the resolution given; `whole` as paintPage() gives it.
QImage pageImage(PreparedReport &report, int page, double dpi);
QImage pageImage(const ReportPage &page, const QPageLayout &paper, double dpi, qint64 timeLimitMs = -1,
                 bool *whole = nullptr);

// A place where a searched text occurs: one rectangle per line it spans.
struct TextMatch
{
    int item = -1; // index of the text item in the page
    int start = 0; // in the item's shown lines, joined by one blank
    std::vector<QRectF> rects;
};

// Every occurrence of `text` (any case) on the page, in print order.
std::vector<TextMatch> findOnPage(const ReportPage &page, const QString &text);

// The page in the prepared-report file: written and read back exactly.
void writePage(QDataStream &out, const ReportPage &page);
// False when the data is not a page (the stream's status tells how it failed).
bool readPage(QDataStream &in, ReportPage &page);

} // namespace rovenzia::report
