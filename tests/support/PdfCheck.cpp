/*
 * Runs poppler's command-line tools on a PDF and turns their output into values a test can check:
 * word boxes from pdftotext, metadata from pdfinfo and a rendered first page from pdftoppm. Every
 * tool goes through run, which reports time-outs and failed exits as non-fatal GoogleTest failures
 * and lets the test go on. Unwritable changes a path's permissions, or its immutable attribute, in
 * its constructor and undoes the change in its destructor.
 */
#include "tests/support/PdfCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pdfcheck {

namespace {
// poppler puts the bottom of a word's box at the font's descent below the
// baseline: 0.207 em for Helvetica at 12 points.
constexpr double DescentBelowBaseline = 0.207 * 12;
// How far, in points, a word's baseline and left edge may stray from the asked position in textAt.
constexpr double Tolerance = 2.0;
// Words separated by a gap narrower than this, in points, are joined into one line.
constexpr double WordGap = 8.0;
} // namespace

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Thirty seconds; after a time-out the process is killed and reaped, and an empty output is
    // returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QVector<Word> words(const QString &pdf, int page)
{
    QVector<Word> result;
    const QString number = QString::number(page);
    // -f and -l set to the same number limit the output to that one page; "-" sends the XHTML to
    // standard output.
    QXmlStreamReader xml(run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, number, u"-l"_s, number, pdf, u"-"_s}));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"word") {
            const auto a = xml.attributes();
            Word w{a.value(QLatin1StringView("xMin")).toDouble(), a.value(QLatin1StringView("yMin")).toDouble(),
                   a.value(QLatin1StringView("xMax")).toDouble(), a.value(QLatin1StringView("yMax")).toDouble(),
                   QString()};
            // The attributes are read first because readElementText moves the reader past the
            // start element.
            w.text = xml.readElementText();
            result.push_back(w);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

bool inside(const Word &word, const QRectF &area)
{
    constexpr double slack = 0.5;
    return word.xMin >= area.left() - slack && word.xMax <= area.right() + slack && word.yMin >= area.top() - slack
           && word.yMax <= area.bottom() + slack;
}

QRectF pointsFromPixels(const QRectF &pixels)
{
    // 96 pixels make 72 points, a factor of 0.75: a 200×40 pixel box at (40, 80) becomes 150×30
    // points at (30, 60).
    constexpr double pointsPerPixel = 72.0 / 96.0;
    return QRectF(pixels.topLeft() * pointsPerPixel, pixels.size() * pointsPerPixel);
}

QString textAt(const QVector<Word> &words, double x, double y)
{
    QVector<Word> line;
    for (const Word &w : words) {
        // The baseline is the box bottom minus the descent; a word becomes a candidate when that
        // baseline lies within 2 points of y and the word starts no further left than x − 2.
        if (std::abs(w.yMax - DescentBelowBaseline - y) <= Tolerance && w.xMin >= x - Tolerance)
            line.push_back(w);
    }
    std::sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
    if (line.isEmpty() || std::abs(line.front().xMin - x) > Tolerance)
        return {};
    QString text = line.front().text;
    // Example: words spanning 100–125 and 130–150 are joined (gap 5); a next word starting at 160
    // is not (gap 10 ≥ 8), so the line ends there.
    for (qsizetype i = 1; i < line.size() && line[i].xMin - line[i - 1].xMax < WordGap; ++i)
        text += u' ' + line[i].text;
    return text;
}

QMap<QString, QString> info(const QString &pdf)
{
    QMap<QString, QString> result;
    // Splits each line at its first colon and trims the value: "Title:  Report" gives Title →
    // Report.
    static const QRegularExpression pair(u"^([^:]+):\\s*(.*)$"_s);
    for (const QString &line : QString::fromUtf8(run(u"pdfinfo"_s, {pdf})).split(u'\n')) {
        const auto match = pair.match(line);
        if (match.hasMatch())
            result.insert(match.captured(1), match.captured(2).trimmed());
    }
    return result;
}

Unwritable::Unwritable(const QString &path)
    : m_path(path)
{
    // Root ignores permission bits, so the immutable attribute is set instead; m_immutable records
    // success so that the destructor clears the attribute only in that case.
    if (::geteuid() == 0) {
        QProcess chattr;
        chattr.start(u"chattr"_s, {u"+i"_s, path});
        m_immutable = chattr.waitForFinished(10000) && chattr.exitCode() == 0;
    } else {
        // Owner read and execute only, so a folder can still be listed and entered.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // ok reflects the result as QFileInfo sees it, whichever way was tried.
    m_ok = !QFileInfo(path).isWritable();
}

Unwritable::~Unwritable()
{
    if (m_immutable) {
        QProcess chattr;
        chattr.start(u"chattr"_s, {u"-i"_s, m_path});
        chattr.waitForFinished(10000);
    } else {
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

QImage render(const QString &pdf)
{
    QTemporaryDir dir;
    // -singlefile drops the page number from the output name, so the file is page.png; it is
    // loaded before dir removes it.
    run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf,
                        dir.filePath(u"page"_s)});
    return QImage(dir.filePath(u"page.png"_s));
}

} // namespace pdfcheck
