/*
 * Converts a spreadsheet to CSV with a headless LibreOffice and parses the result into rows of
 * fields, as an independent check of what a file holds. officeCsv finds soffice and runs it inside
 * a temporary folder with its own HOME and profile. It waits for soffice to finish, then reads the
 * CSV it wrote and hands the text to parseCsv. Every failure returns empty rows and writes a
 * reason through error.
 */
#include "tests/support/OfficeCsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// RFC 4180 fields: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    // Walks the text once; quoted tracks whether the current field is inside quotes, so commas and
    // line ends there are kept as data. Example: a,"b,""c""" followed by a newline gives the one
    // row [a] [b,"c].
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end; a lone CR or a lone LF also ends the row.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // A last row without a trailing line end is still kept; after a trailing newline both are
    // empty, so no extra empty row appears.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

} // namespace

QList<QStringList> officeCsv(const QString &file, QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        *error = u"soffice not found (scripts/setup installs libreoffice-calc-nogui)"_s;
        return {};
    }
    QTemporaryDir work;
    const QString outDir = work.filePath(u"csv"_s);
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, work.path()); // a profile of its own, nothing of the user's
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    office.setProcessEnvironment(env);
    // The profile also lives inside the temporary folder, given as a file URL, so each conversion
    // starts from an empty profile that is removed together with work.
    office.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(work.filePath(u"profile"_s)).toString(),
                           u"--headless"_s, u"--norestore"_s, u"--convert-to"_s,
                           u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s, outDir, file});
    // Three minutes; on a time-out the process is killed and reaped before the temporary folder is
    // removed.
    if (!office.waitForFinished(180'000)) {
        office.kill();
        office.waitForFinished();
        *error = u"soffice did not finish in time"_s;
        return {};
    }
    // soffice names its output after the input without the last suffix, so book.v2.ods becomes
    // book.v2.csv, which completeBaseName matches.
    QFile csv(QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u".csv"_s));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = u"soffice wrote no CSV: "_s + QString::fromLocal8Bit(office.readAllStandardError())
                 + QString::fromLocal8Bit(office.readAllStandardOutput());
        return {};
    }
    return parseCsv(QString::fromUtf8(csv.readAll()));
}

} // namespace testsupport
