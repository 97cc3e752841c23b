#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include "platform/report/ReportPage.h"

#include <memory>
#include <vector>

class QIODevice;

namespace rovenzia::report {

// One piece of a text: literal text, or an expression in square brackets.
struct TextPart
{
    enum class Kind { Literal, Field, Date, Time, Page, TotalPages, Sum };
    Kind kind = Kind::Literal;
    QString text;       // Literal: the text itself
    QString dataSet;    // Field, Sum
    QString field;      // Field, Sum
    QString band;       // Sum: the band whose printed rows are added up
    int aggregate = -1; // Sum: index of its accumulator
};

struct DisplayFormat
{
    enum class Kind { None, Numeric, DateTime };
    Kind kind = Kind::None;
    QString format; // "%2.2n", "%2.2m", "dd/mm/yyyy", ...
};

struct FrameStyle
{
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0;
    double width = 1.0; // points
    QColor color = Qt::black;
};

struct ReportObject
{
    enum class Type { Memo, Line, Shape, Picture, Barcode };
    enum class Stretch { None, ActualHeight, MaxHeight };
    enum class Shape { Rectangle, RoundRectangle, Ellipse };

    Type type = Type::Memo;
    QString name;
    QRectF rect; // px at 96 dpi, relative to the band

    // Memo
    std::vector<TextPart> text;
    QFont font; // point size as designed (not device adjusted)
    QColor fontColor = Qt::black;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignTop;
    bool wordWrap = true;
    // One line that does not fit its width is printed smaller, down to
    // `shrinkFloor` points (ShrinkToFit, with WordWrap off).
    bool shrinkToFit = false;
    double shrinkFloor = 7;
    Stretch stretch = Stretch::None;
    DisplayFormat displayFormat;
    double gapX = 2, gapY = 1;

    // Memo, shape: fill (invalid = transparent); frame / line pen
    QColor fill;
    FrameStyle frame;

    // Line
    bool diagonal = false;

    // Shape
    Shape shape = Shape::Rectangle;
    double curve = 0; // corner radius in px; 0 = a quarter of the shorter side

    // Picture, barcode: the value of DataSet."DataField"; picture also FileLink
    QString dataSet, dataField, fileLink;
    bool keepAspectRatio = true, center = false;

    // Barcode
    bool showText = true, checksum = false;
    bool barcodeSupported = true;

    // The look of its texts, shared by every text it prints; made on first use.
    mutable std::shared_ptr<const TextStyle> style;
};

struct ReportBand
{
    enum class Kind {
        ReportTitle,
        PageHeader,
        MasterData,
        DetailData,
        GroupHeader,
        GroupFooter,
        PageFooter,
        ReportSummary
    };
    Kind kind = Kind::MasterData;
    QString name;
    double top = 0, height = 0; // px; top only orders the bands
    bool stretched = false;
    QString dataSet;                // MasterData, DetailData
    QString condDataSet, condField; // GroupHeader: the value whose change starts a group
    std::vector<ReportObject> objects;
    std::vector<int> resetAggregates; // accumulators held by objects of this band
    std::vector<TextPart> outline;    // OutlineText: the band's entry in the report's outline
};

struct Aggregate
{
    QString dataSet, field, band;
};

// A parsed layout: one report page with its bands in print order.
class ReportLayout
{
public:
    // False (and an empty layout) when the data is not a layout we can read.
    bool parse(QIODevice &device, const QString &baseFolder, QString *error = nullptr);

    bool isEmpty() const { return !m_hasPage; }
    // ReportOptions.Name; empty when the file gives none.
    const QString &name() const { return m_name; }

    QSizeF paperSizeMm() const { return m_paperMm; }
    QMarginsF marginsMm() const { return m_marginsMm; }
    bool usesTotalPages() const { return m_usesTotalPages; }
    const std::vector<ReportBand> &bands() const { return m_bands; }
    const std::vector<Aggregate> &aggregates() const { return m_aggregates; }
    const QString &baseFolder() const { return m_baseFolder; }

private:
    bool m_hasPage = false;
    QString m_name;
    QSizeF m_paperMm{210, 297};
    QMarginsF m_marginsMm{10, 10, 10, 10};
    bool m_usesTotalPages = false;
    std::vector<ReportBand> m_bands;
    std::vector<Aggregate> m_aggregates;
    QString m_baseFolder;
};

// Splits a memo text into literals and [expressions]. Sum parts get their
// accumulator index from (and are added to) the aggregates list.
std::vector<TextPart> parseText(const QString &text, std::vector<Aggregate> &aggregates);

// Text of a value under a display format, Italian conventions.
QString formatValue(const QVariant &value, const DisplayFormat &format);

} // namespace rovenzia::report
