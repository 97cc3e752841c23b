// The export: the file name and type rules of the dialog, the shown
// appointments written in each format and read back, the question to open it.
#include "AgendaFixture.h"

#include "platform/Shell.h"
#include "tests/support/WindowParts.h"

#include <QAction>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace agendatest;

namespace {

// Each test runs with a week of four appointments already open, and with a document opener that
// records paths in `opened` instead of opening anything.
class ExportTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        // Returning true reports the opening as done, so the export goes on as if the file had
        // opened.
        rovenzia::setDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Three in the shown week (one with notes on two lines and markup
        // characters), one the week after.
        addEvent(1, at(monday.addDays(1), 9), at(monday.addDays(1), 10), u"Cambio gomme"_s, u"ROSSI MARIO"_s,
                 u"AB123CD"_s, 1475574, QString(), u"Prima riga\nseconda <b>& \"riga\"</b>"_s);
        addEvent(2, at(today, 8, 30), at(today, 9), u"Revisione"_s, u"D'ANGELO LUCIA"_s, u"EZ119PT"_s);
        addEvent(3, at(monday, 14), at(monday, 15), u"Tagliando\tdue"_s, u"ÀÈÌ S.R.L."_s, u"FG482KL"_s);
        // Eight days after Monday falls outside the shown week, so none of the exports may contain
        // this appointment.
        addEvent(4, at(monday.addDays(8), 9), at(monday.addDays(8), 10), u"Fuori"_s, u"X"_s, u"Y"_s);
        openAgenda();
        // Switches to the week view, so every export covers Monday to Sunday of the current week.
        testsupport::part<QAction>(*agenda, u"acWeek"_s)->trigger();
    }
    void TearDown() override
    {
        // Restores the default opener so later tests do not report into a deleted fixture.
        rovenzia::setDocumentOpener({});
        AgendaTest::TearDown();
    }

    // Rows of the shown week, by start: keys 3, 1, 2.
    static QList<QStringList> expectedRows()
    {
        // The rows are ordered by start time, not by key: Monday's appointment comes first. An
        // empty QString stands for an appointment without notes.
        return {
            {u"3"_s, u"lun 05/05/2025 14:00"_s, u"lun 05/05/2025 15:00"_s, u"Tagliando\tdue"_s, u"ÀÈÌ S.R.L."_s,
             u"FG482KL"_s, QString()},
            {u"1"_s, u"mar 06/05/2025 09:00"_s, u"mar 06/05/2025 10:00"_s, u"Cambio gomme"_s, u"ROSSI MARIO"_s,
             u"AB123CD"_s, u"Prima riga\nseconda <b>& \"riga\"</b>"_s},
            {u"2"_s, u"mer 07/05/2025 08:30"_s, u"mer 07/05/2025 09:00"_s, u"Revisione"_s, u"D'ANGELO LUCIA"_s,
             u"EZ119PT"_s, QString()},
        };
    }

    // Runs the export command with the file dialog answered.
    void exportAs(QAction *action, const QString &fileName, const QString &filter = QString(),
                  QMessageBox::StandardButton open = QMessageBox::Ok)
    {
        // Clears earlier answers and recorded messages, so shownMessages holds only the dialogs of
        // this export.
        rovenzia::Dialogs::reset();
        rovenzia::Dialogs::queueFileName(fileName, filter);
        // The queued file name answers the save dialog, and the queued button answers the question
        // about opening the file.
        rovenzia::Dialogs::queueAnswer(open);
        action->trigger();
    }

    // The cells of an HTML table, row by row (the header row first).
    static QList<QStringList> htmlRows(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Reading HTML as XML also checks that the export is well-formed; readElementText decodes
        // the entities, so escaped notes compare as their plain text.
        QXmlStreamReader xml(&file);
        QList<QStringList> rows;
        while (!xml.atEnd()) {
            xml.readNext();
            // Each tr starts a new row, and th and td cells both go into it, so the header row is
            // rows[0].
            if (xml.isStartElement() && xml.name() == u"tr"_s)
                rows.append(QStringList());
            else if (xml.isStartElement() && (xml.name() == u"td"_s || xml.name() == u"th"_s))
                rows.last() << xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return rows;
    }

    QTemporaryDir dir;
    QStringList opened;
};

const QStringList titles = {u"Codice"_s,       u"Inizio"_s, u"Fine"_s, u"Oggetto"_s,
                            u"Rag. Sociale"_s, u"Targa"_s,  u"Note"_s};

} // namespace

TEST_F(ExportTest, HTMLIsATableOfTheShownAppointments)
{
    exportAs(testsupport::part<QAction>(*agenda, u"acExportHTML"_s), dir.filePath(u"agenda.html"_s));
    const auto &shown = rovenzia::Dialogs::shownMessages();
    // Exactly two dialogs: the save dialog, then the question about opening the file.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, rovenzia::Dialogs::Kind::SaveFile);
    EXPECT_EQ(shown[0].caption, u"Esporta..."_s);
    // The save dialog's text is the suggested file name, which need not match the name queued in
    // reply.
    EXPECT_EQ(shown[0].text, u"Torselda.html"_s);
    EXPECT_EQ(shown[0].selectedFilter, u"HTML File (*.html)"_s);
    EXPECT_EQ(shown[1].text, u"Aprire il file %1 ?"_s.arg(dir.filePath(u"agenda.html"_s)));
    EXPECT_EQ(opened, QStringList{dir.filePath(u"agenda.html"_s)});
    EXPECT_EQ(htmlRows(dir.filePath(u"agenda.html"_s)), QList<QStringList>{titles} + expectedRows());
}

TEST_F(ExportTest, XMLHasOneElementPerAppointment)
{
    // Cancel refuses only the opening: the file must still be written.
    exportAs(testsupport::part<QAction>(*agenda, u"acExportXML"_s), dir.filePath(u"agenda.xml"_s), QString(),
             QMessageBox::Cancel);
    EXPECT_TRUE(opened.isEmpty());
    QFile file(dir.filePath(u"agenda.xml"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<QMap<QString, QString>> appointments;
    QString title;
    while (xml.readNextStartElement()) {
        // The root element gives the title attribute; continue then moves into its children, the
        // appointments.
        if (xml.name() == u"Agenda"_s) {
            title = xml.attributes().value(u"titolo"_s).toString();
            continue;
        }
        ASSERT_EQ(xml.name(), u"Appuntamento"_s);
        QMap<QString, QString> fields;
        // The inner loop reads one appointment's child elements as field name and text until its
        // end tag.
        while (xml.readNextStartElement())
            fields.insert(xml.name().toString(), xml.readElementText());
        appointments << fields;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, u"Agenda dal 05/05/2025 al 11/05/2025"_s);
    ASSERT_EQ(appointments.size(), 3);
    EXPECT_EQ(appointments[0].value(u"Codice"_s), u"3"_s);
    // XML writes times as ISO date and time, while HTML shows them with Italian weekday and date.
    EXPECT_EQ(appointments[0].value(u"Inizio"_s), u"2025-05-05T14:00:00"_s);
    EXPECT_EQ(appointments[0].value(u"RagioneSociale"_s), u"ÀÈÌ S.R.L."_s);
    EXPECT_EQ(appointments[1].value(u"Note"_s), u"Prima riga\nseconda <b>& \"riga\"</b>"_s);
    EXPECT_EQ(appointments[1].value(u"Targa"_s), u"AB123CD"_s);
    EXPECT_EQ(appointments[2].value(u"Fine"_s), u"2025-05-07T09:00:00"_s);
    EXPECT_EQ(appointments[2].value(u"Oggetto"_s), u"Revisione"_s);
}

TEST_F(ExportTest, TextHasATitleLineAndOneTabSeparatedLinePerAppointment)
{
    exportAs(testsupport::part<QAction>(*agenda, u"acExportText"_s), dir.filePath(u"agenda.txt"_s));
    QFile file(dir.filePath(u"agenda.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are split on CRLF, so a bare newline left inside a value would show up as a count
    // other than 6.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 6); // title, titles, three rows, the empty text after the last line break
    EXPECT_EQ(lines[0], u"Agenda dal 05/05/2025 al 11/05/2025"_s);
    EXPECT_EQ(lines[1].split(u'\t'), titles);
    const QList<QStringList> rows = expectedRows();
    for (int i = 0; i < 3; ++i) {
        QStringList expected = rows[i];
        for (QString &value : expected)
            value.replace(u'\t', u' ').replace(u'\n', u' ');
        EXPECT_EQ(lines[2 + i].split(u'\t'), expected) << i;
    }
    EXPECT_TRUE(lines[5].isEmpty());
}

TEST_F(ExportTest, ExcelIsAWorkbookWithTheTitlesAndOneRowPerAppointment)
{
    exportAs(testsupport::part<QAction>(*agenda, u"acExportExcel"_s), dir.filePath(u"agenda.xls"_s));
    EXPECT_EQ(opened, QStringList{dir.filePath(u"agenda.xls"_s)});
    // Read back by an independent reader: each cell's type and value.
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import json, sys, xlrd\n"
                  u"book = xlrd.open_workbook(sys.argv[1])\n"
                  u"sheet = book.sheet_by_index(0)\n"
                  u"rows = []\n"
                  u"for r in range(sheet.nrows):\n"
                  u"    row = []\n"
                  u"    for c in range(sheet.ncols):\n"
                  u"        cell = sheet.cell(r, c)\n"
                  u"        value = cell.value\n"
                  u"        if cell.ctype == xlrd.XL_CELL_DATE:\n"
                  u"            value = '%04d-%02d-%02dT%02d:%02d:%02d' % xlrd.xldate_as_tuple(value, book.datemode)\n"
                  u"        elif cell.ctype == xlrd.XL_CELL_NUMBER:\n"
                  u"            value = '%g' % value\n"
                  u"        row.append(value)\n"
                  u"    rows.append(row)\n"
                  u"print(json.dumps({'name': sheet.name, 'rows': rows}))\n"_s,
                  dir.filePath(u"agenda.xls"_s)});
    // A 60-second timeout; on a non-zero exit, the next check prints Python's error output.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(book.value(u"name"_s).toString(), u"Agenda"_s);
    QList<QStringList> rows;
    for (const QJsonValue &row : book.value(u"rows"_s).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    // In the workbook, dates are real date cells read back as ISO text, and the notes keep their
    // tab and line break, unlike the text export.
    const QList<QStringList> expected = {
        titles,
        {u"3"_s, u"2025-05-05T14:00:00"_s, u"2025-05-05T15:00:00"_s, u"Tagliando\tdue"_s, u"ÀÈÌ S.R.L."_s, u"FG482KL"_s,
         QString()},
        {u"1"_s, u"2025-05-06T09:00:00"_s, u"2025-05-06T10:00:00"_s, u"Cambio gomme"_s, u"ROSSI MARIO"_s, u"AB123CD"_s,
         u"Prima riga\nseconda <b>& \"riga\"</b>"_s},
        {u"2"_s, u"2025-05-07T08:30:00"_s, u"2025-05-07T09:00:00"_s, u"Revisione"_s, u"D'ANGELO LUCIA"_s, u"EZ119PT"_s,
         QString()},
    };
    EXPECT_EQ(rows, expected);
}

namespace {

struct NameCase
{
    const char *name;
    // Indexes the actions list built in TheNameTakesTheTypesExtension, which is in this same
    // order.
    int action; // 0 HTML, 1 XML, 2 Excel, 3 text
    QString typed;
    QString filter;
    QString written;
};

// With no extension, the chosen filter gives the type; any typed extension is replaced by the
// command's own: "agenda.txt" exported as HTML becomes "agenda.html".
const NameCase nameCases[] = {
    {"no extension, Excel chosen: .xls", 0, u"agenda"_s, u"Excel File (*.xls)"_s, u"agenda.xls"_s},
    {"no extension, All Files chosen: the command's type", 1, u"agenda"_s, u"All Files (*)"_s, u"agenda.xml"_s},
    {"another extension gives way to the type's", 3, u"agenda.doc"_s, u"Text File (*.txt)"_s, u"agenda.txt"_s},
    {"an extension keeps the command's type whatever the filter", 0, u"agenda.txt"_s, u"Text File (*.txt)"_s,
     u"agenda.html"_s},
    {"only the last extension is replaced", 2, u"maggio.2025.pdf"_s, QString(), u"maggio.2025.xls"_s},
};

} // namespace

TEST_F(ExportTest, TheNameTakesTheTypesExtension)
{
    const QList<QAction *> actions = {testsupport::part<QAction>(*agenda, u"acExportHTML"_s),
                                      testsupport::part<QAction>(*agenda, u"acExportXML"_s),
                                      testsupport::part<QAction>(*agenda, u"acExportExcel"_s),
                                      testsupport::part<QAction>(*agenda, u"acExportText"_s)};
    for (const NameCase &c : nameCases) {
        SCOPED_TRACE(c.name);
        // Cleared and removed for each case, so one case's file or opening cannot satisfy the next
        // case's checks.
        opened.clear();
        exportAs(actions[c.action], dir.filePath(c.typed), c.filter);
        EXPECT_EQ(opened, QStringList{dir.filePath(c.written)});
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.written)));
        QFile::remove(dir.filePath(c.written));
    }
    // A cancelled dialog writes nothing and asks nothing.
    rovenzia::Dialogs::reset();
    testsupport::part<QAction>(*agenda, u"acExportHTML"_s)->trigger();
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 1);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[0].answer, QMessageBox::Cancel);
    // The folder is empty only if each case removed its file and the cancelled export wrote
    // nothing.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReportedAndNotOffered)
{
    // The "manca" subfolder does not exist, so the file cannot be created.
    exportAs(testsupport::part<QAction>(*agenda, u"acExportHTML"_s), dir.filePath(u"manca/agenda.html"_s));
    ASSERT_EQ(rovenzia::Dialogs::shownMessages().size(), 2);
    EXPECT_EQ(rovenzia::Dialogs::shownMessages()[1].kind, rovenzia::Dialogs::Kind::Error);
    EXPECT_EQ(messages()[1], u"Impossibile scrivere il file %1"_s.arg(dir.filePath(u"manca/agenda.html"_s)));
    // No question is asked and nothing is opened after a failed write.
    EXPECT_TRUE(opened.isEmpty());
}
