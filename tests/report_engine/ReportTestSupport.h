#pragma once

#include "platform/report/ReportDataSource.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/PdfCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QStringList>
#include <QVariant>

#include <cctype>
#include <functional>

namespace reporttest {

// The rows of a report dataset held in memory, as a window's dataset adapter
// would hand them to the engine.
class MemorySource : public rovenzia::report::ReportDataSource
{
public:
    MemorySource(QStringList fields, QList<QVariantList> rows)
        : m_fields(std::move(fields))
        , m_rows(std::move(rows))
    {
    }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &fieldName) const override
    {
        const qsizetype column = m_fields.indexOf(fieldName);
        return column < 0 ? QVariant() : m_rows.at(row).value(column);
    }
    void fetchAll() override { ++fetchCount; }

    int fetchCount = 0;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// Rows computed on demand: a large list without holding it.
class GeneratedSource : public rovenzia::report::ReportDataSource
{
public:
    using Generator = std::function<QVariant(int row, const QString &field)>;
    GeneratedSource(QStringList fields, int rows, Generator generator)
        : m_fields(std::move(fields))
        , m_rows(rows)
        , m_generator(std::move(generator))
    {
    }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return m_rows; }
    QVariant value(int row, const QString &fieldName) const override { return m_generator(row, fieldName); }

private:
    QStringList m_fields;
    int m_rows;
    Generator m_generator;
};

// Runs a command-line tool with a time limit; its standard output. ok tells
// whether it ran to a zero exit code.
inline QString runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr, int timeoutMs = 60000)
{
    if (ok)
        *ok = false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    if (ok)
        *ok = true;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A layout of the program's templates folder.
inline QString templatePath(const QString &name)
{
    return QStringLiteral(ROVENZIA_SOURCE_DIR "/templates/") + name;
}

inline QString pdfText(const QString &pdf)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace reporttest

namespace reporttest {

// What an RTF document holds, read back as a word processor would: its
// sections, the text of every paragraph, table cell and text box (lines
// joined by "\n") and every
// picture's bytes.
struct RtfContent
{
    int sections = 0;
    QStringList texts;
    QList<QByteArray> pictures;
    QList<QByteArray> pictureKinds; // "pngblip", "jpegblip"
};

inline RtfContent parseRtf(const QByteArray &rtf)
{
    // Texts are the paragraphs and table cells of the body and of text boxes;
    // tables of fonts and colours, shape properties and pictures are not.
    struct State
    {
        bool text = true;
        bool picture = false;
        int skip = 0; // characters after \uN still to skip
    };
    RtfContent content;
    QList<State> stack{State()};
    QString text;
    QByteArray hex, kind;
    bool any = false;
    const auto flush = [&] {
        if (!text.isEmpty())
            content.texts << text;
        text.clear();
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        State &s = stack.last();
        if (c == '{') {
            stack.append(s);
            continue;
        }
        if (c == '}') {
            const State closed = stack.takeLast();
            if (stack.isEmpty())
                break;
            if (closed.picture && !stack.last().picture) {
                content.pictures << QByteArray::fromHex(hex);
                content.pictureKinds << kind;
                hex.clear();
            }
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (s.picture)
                hex += c;
            else if (s.text && s.skip > 0)
                --s.skip;
            else if (s.text)
                text += QChar::fromLatin1(c);
            continue;
        }
        // A control word, symbol or escaped character.
        const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
        if (next == '\\' || next == '{' || next == '}') {
            if (s.text)
                text += QChar::fromLatin1(next);
            ++i;
            continue;
        }
        if (next == '\'') {
            if (s.text)
                text += QString::fromLatin1(QByteArray::fromHex(rtf.mid(i + 2, 2)));
            i += 3;
            continue;
        }
        if (next == '*') {
            s.text = false;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
            ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
            ++k;
        const int parameter = rtf.mid(j, k - j).toInt();
        if (k < rtf.size() && rtf[k] == ' ')
            ++k;
        i = (word.isEmpty() ? j : k) - 1;
        if (word == "fonttbl" || word == "colortbl" || word == "sn" || word == "sv" || word == "info") {
            s.text = false;
        } else if (word == "shptxt") {
            s.text = true;
        } else if (word == "pict") {
            s.picture = true;
            s.text = false;
        } else if (word == "pngblip" || word == "jpegblip") {
            kind = word;
        } else if (word == "par" || word == "cell") {
            flush();
        } else if (word == "sect") {
            ++content.sections;
        } else if (word == "sectd") {
            any = true;
        } else if (s.text && word == "u") {
            text += QChar(char16_t(parameter));
            s.skip = 1;
        } else if (s.text && word == "line") {
            text += u'\n';
        } else if (s.text && word == "tab") {
            text += u'\t';
        }
    }
    flush();
    // \sect separates sections: one more section than separators.
    if (any)
        ++content.sections;
    return content;
}

} // namespace reporttest

namespace reporttest {

// The PDF that LibreOffice makes of a document (in `folder`); empty when it
// fails, and `error` says why.
inline QString libreOfficePdf(const QString &document, const QString &folder, QString *error,
                              qint64 *convertMs = nullptr)
{
    return testsupport::libreOfficeConvert(document, QStringLiteral("pdf"), QStringLiteral("pdf"), folder, error,
                                           convertMs);
}

// Where a word is first printed in a PDF: its page (from 1) and its box in
// points; page 0 when it is nowhere.
struct WordBox
{
    int page = 0;
    QRectF box;
};

inline WordBox wordBox(const QString &pdf, const QString &word)
{
    const int pages = pdfPages(pdf);
    for (int page = 1; page <= pages; ++page)
        for (const pdfcheck::Word &w : pdfcheck::words(pdf, page))
            if (w.text == word)
                return {page, QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))};
    return {};
}

// A figure of this process's memory in kB: "VmHWM" (resident peak), "VmPeak" (reserved).
inline qint64 memoryKb(const QByteArray &figure = "VmHWM")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(figure + ':'))
            return line.mid(figure.size() + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The text of the last error message shown.
inline QString lastError()
{
    const auto &shown = rovenzia::Dialogs::shownMessages();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == rovenzia::Dialogs::Kind::Error)
            return it->text;
    return {};
}

} // namespace reporttest
