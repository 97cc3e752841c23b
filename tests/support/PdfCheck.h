#pragma once

#include <QFileDevice>
#include <QImage>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads PDFs back through poppler's command-line tools, as a viewer would.
namespace pdfcheck {

struct Word
{
    double xMin, yMin, xMax, yMax; // points from the top-left corner
    QString text;
};

// Runs a tool and gives its standard output; fails the test on a time-out
// or a non-zero exit.
QByteArray run(const QString &program, const QStringList &arguments);

// Every word of a page (from 1) with its box (pdftotext -bbox).
QVector<Word> words(const QString &pdf, int page = 1);

// Whether the word's box lies within the area (points from the top-left),
// give or take half a point.
bool inside(const Word &word, const QRectF &area);

// An area given in a report layout's pixels at 96 dpi, in points.
QRectF pointsFromPixels(const QRectF &pixels);

// The line of 12-point text whose first word starts at x with its baseline at
// y (both in points from the top-left, within 2 points), up to the first gap
// wider than a few blanks. The empty text when nothing starts there.
QString textAt(const QVector<Word> &words, double x, double y);

// pdfinfo's "Key: value" lines.
QMap<QString, QString> info(const QString &pdf);

// Makes a file or folder unwritable for this process while it lives: by its
// permissions, or for root, whom permissions do not stop, by the immutable
// attribute. ok() is false where neither works.
class Unwritable
{
public:
    explicit Unwritable(const QString &path);
    ~Unwritable();
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

// The first page rendered at 72 dots per inch, one pixel per point.
QImage render(const QString &pdf);

} // namespace pdfcheck
