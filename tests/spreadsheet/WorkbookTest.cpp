// The .xls writer, read back by an independent reader (python3-xlrd).
#include "platform/spreadsheet/Workbook.h"

#include "platform/Errors.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SmallFilesystem.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using rovenzia::Workbook;
using rovenzia::Worksheet;

namespace {

// Reads a workbook with xlrd and prints, as JSON, every sheet's cells (type
// and value; dates as [y, m, d, h, mi, s]), xlrd's own warnings, and the
// count of each record kind in the workbook globals.
const char *const ReaderScript = R"PY(
import io, json, struct, sys, xlrd, xlrd.compdoc
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, on_demand=True)  # keeps the shared strings
sheets = []
if len(sys.argv) > 2:  # the corners only, for a sheet as large as the format allows
    sh = book.sheet_by_index(0)
    print(json.dumps({'nrows': sh.nrows, 'ncols': sh.ncols, 'log': log.getvalue(),
                      'first': [sh.cell(0, 0).ctype, sh.cell(0, 0).value],
                      'last': [sh.cell(sh.nrows - 1, sh.ncols - 1).ctype, sh.cell(sh.nrows - 1, sh.ncols - 1).value]}))
    sys.exit(0)
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                try:
                    value = list(xlrd.xldate_as_tuple(value, book.datemode))
                except xlrd.xldate.XLDateAmbiguous:
                    value = ['serial', value]
            row.append([cell.ctype, value])
        rows.append(row)
    sheets.append({'name': sh.name, 'rows': rows})
records = {}
pos = 0
with open(sys.argv[1], 'rb') as f:
    mem = xlrd.compdoc.CompDoc(f.read(), logfile=log).get_named_stream('Workbook')
starts = {}
extsst_ok = True
checked = 0
while pos + 4 <= len(mem):
    rid, length = struct.unpack_from('<HH', mem, pos)
    records['%04X' % rid] = records.get('%04X' % rid, 0) + 1
    starts[pos] = rid
    if rid == 0x00FF:  # each index entry points at its string, inside an SST or CONTINUE record
        per_bucket = struct.unpack_from('<H', mem, pos + 4)[0]
        for k in range((length - 2) // 8):
            ib, offset = struct.unpack_from('<IH', mem, pos + 6 + 8 * k)
            cch, flags = struct.unpack_from('<HB', mem, ib)
            text = mem[ib + 3:ib + 3 + 2 * cch].decode('utf-16-le', 'replace')
            expected = book._sharedstrings[k * per_bucket]
            checked += 1
            extsst_ok = extsst_ok and starts.get(ib - offset) in (0x00FC, 0x003C) and flags == 1 \
                and expected.startswith(text[:min(len(text), 100)])
    pos += 4 + length
    if rid == 0x000A:
        break
print(json.dumps({'sheets': sheets, 'log': log.getvalue(), 'records': records, 'extsst_ok': extsst_ok and checked > 100}))
)PY";

// xlrd's cell type codes, the first element of each [ctype, value] pair the script prints; an
// Empty cell comes back with the value "".
constexpr int Empty = 0, Text = 1, Number = 2, Date = 3;

// Runs ReaderScript under python3 -c, where Python sets sys.argv[0] to "-c", so path arrives as
// sys.argv[1] and the extra word added for cornersOnly becomes sys.argv[2], whose presence alone
// switches the script to printing only the sheet size and two corner cells. Failures are EXPECTs,
// not ASSERTs, so a crash or timeout still returns, with an empty object that makes the caller's
// own checks fail.
QJsonObject readBack(const QString &path, bool cornersOnly = false)
{
    QProcess python;
    QStringList args{u"-c"_s, QString::fromUtf8(ReaderScript), path};
    if (cornersOnly)
        args << u"corners"_s;
    python.start(u"/usr/bin/python3"_s, args);
    // Two minutes leaves room for the 10,000-row and 65,536-row workbooks that other tests read
    // back.
    EXPECT_TRUE(python.waitForFinished(120'000));
    const QByteArray err = python.readAllStandardError();
    // stderr carries the Python traceback when the script fails, so it is printed next to the exit
    // code.
    EXPECT_EQ(python.exitCode(), 0) << err.constData();
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Any warning xlrd wrote to its log fails the test, even when every value reads back
    // correctly.
    EXPECT_EQ(result.value("log"_L1).toString(), QString()) << "xlrd complained";
    return result;
}

// Walks sheets, rows, row and cell; an index past the end gives an undefined value whose toArray()
// is empty, so a missing cell fails the comparison instead of crashing.
QJsonArray cell(const QJsonObject &book, int sheet, int row, int column)
{
    return book["sheets"_L1][sheet]["rows"_L1][row][column].toArray();
}

// Matches the six-element list xldate_as_tuple returns; a date alone has zeros for the time.
QJsonArray dateParts(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QJsonArray{y, m, d, h, mi, s};
}

// Each test gets a fresh temporary directory, removed with the fixture, so file names can repeat
// across tests.
class WorkbookTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

} // namespace

TEST_F(WorkbookTest, ValuesComeBackWithTheirTypes)
{
    Workbook book;
    Worksheet &sheet = book.addSheet(u"Richiami"_s);
    const QStringList headers{u"Targa"_s, u"Cliente"_s, u"Sx Ant"_s, u"Data"_s, u"Ora"_s, u"Note"_s};
    for (int c = 0; c < headers.size(); ++c)
        sheet.setText(0, c, headers[c]);

    sheet.setText(1, 0, u"AB123CD"_s);
    sheet.setText(1, 1, u"Caffè Perù d'Ità"_s);
    sheet.setNumber(1, 2, 3.5);
    sheet.setDate(1, 3, QDate(2024, 2, 29));
    sheet.setDateTime(1, 4, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30)));
    // Greek, Cyrillic and CJK letters plus an emoji outside the 16-bit range, which UTF-16 stores
    // as a surrogate pair.
    sheet.setText(1, 5, u"Ελληνικά Москва 東京 😀"_s);

    // Row 2 leaves columns 1, 3 and 4 empty (empty text and a null date write nothing).
    sheet.setNumber(2, 0, -12);
    sheet.setText(2, 1, QString());
    sheet.setNumber(2, 2, 0.1);
    sheet.setDate(2, 3, QDate());
    sheet.setNumber(2, 5, 1234567890123.0);

    // Numbers of every width, and a cell written twice keeps the last value.
    sheet.setNumber(3, 0, 536870911);
    sheet.setNumber(3, 1, -536870912);
    sheet.setNumber(3, 2, 1e300);
    sheet.setNumber(3, 3, 2.25);
    sheet.setNumber(3, 4, 0.0);
    sheet.setText(3, 5, u"prima"_s);
    sheet.setText(3, 5, u"dopo"_s);

    // Dates at the edges of the serial numbers.
    sheet.setDate(4, 0, QDate(1900, 3, 1));
    // 1900-01-15 has serial 15; xlrd refuses serials below 61 in the 1900 date mode as ambiguous,
    // so the script returns ['serial', 15] instead of a date.
    sheet.setDate(4, 1, QDate(1900, 1, 15));
    // The day before the serial numbers begin is expected back as the text "31/12/1899", not as a
    // date.
    sheet.setDate(4, 2, QDate(1899, 12, 31));

    Worksheet &second = book.addSheet(u"Però"_s);
    // One cell at (2, 3) makes xlrd report a 3 × 4 grid whose other cells, including (0, 0), read
    // as Empty.
    second.setText(2, 3, u"sola"_s);
    // A sheet with no cells reads back with zero rows.
    book.addSheet(u"Vuoto"_s);

    book.save(path(u"richiami.xls"_s));
    const QJsonObject r = readBack(path(u"richiami.xls"_s));
    const QJsonArray sheets = r["sheets"_L1].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0]["name"_L1].toString(), u"Richiami"_s);
    EXPECT_EQ(sheets[1]["name"_L1].toString(), u"Però"_s);
    EXPECT_EQ(sheets[2]["name"_L1].toString(), u"Vuoto"_s);
    // Rows 0 to 4 were written, so xlrd sees five rows; the third sheet has none.
    EXPECT_EQ(sheets[0]["rows"_L1].toArray().size(), 5);
    EXPECT_EQ(sheets[2]["rows"_L1].toArray().size(), 0);

    // The header row reads back as six Text cells in their order.
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(cell(r, 0, 0, c), (QJsonArray{Text, headers[c]})) << c;

    // Each case is the [ctype, value] pair xlrd should give for one cell of the first sheet; empty
    // cells report the value "".
    const struct
    {
        int row, column;
        QJsonArray expected;
    } cases[] = {
        {1, 0, {Text, u"AB123CD"_s}},
        {1, 1, {Text, u"Caffè Perù d'Ità"_s}},
        {1, 2, {Number, 3.5}},
        {1, 3, {Date, dateParts(2024, 2, 29)}},
        {1, 4, {Date, dateParts(2023, 12, 31, 23, 59, 30)}},
        {1, 5, {Text, u"Ελληνικά Москва 東京 😀"_s}},
        {2, 0, {Number, -12}},
        {2, 1, {Empty, u""_s}},
        {2, 2, {Number, 0.1}},
        {2, 3, {Empty, u""_s}},
        {2, 4, {Empty, u""_s}},
        {2, 5, {Number, 1234567890123.0}},
        {3, 0, {Number, 536870911}},
        {3, 1, {Number, -536870912}},
        {3, 2, {Number, 1e300}},
        {3, 3, {Number, 2.25}},
        {3, 4, {Number, 0}},
        {3, 5, {Text, u"dopo"_s}},
        {4, 0, {Date, dateParts(1900, 3, 1)}},
        {4, 1, {Date, QJsonArray{u"serial"_s, 15}}},
        {4, 2, {Text, u"31/12/1899"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cell(r, 0, c.row, c.column), c.expected) << "row " << c.row << " column " << c.column;

    EXPECT_EQ(cell(r, 1, 2, 3), (QJsonArray{Text, u"sola"_s}));
    EXPECT_EQ(cell(r, 1, 0, 0), (QJsonArray{Empty, u""_s}));
}

// A second reader: LibreOffice shows the same texts, numbers and dates.
TEST_F(WorkbookTest, LibreOfficeReadsTheSameValues)
{
    Workbook book;
    Worksheet &sheet = book.addSheet(u"Richiami"_s);
    const QStringList headers{u"Targa"_s, u"Cliente"_s, u"Sx Ant"_s, u"Data"_s, u"Ora"_s};
    for (int c = 0; c < headers.size(); ++c)
        sheet.setText(0, c, headers[c]);
    sheet.setText(1, 0, u"AB123CD"_s);
    // A comma and double quotes make the CSV row need quoting; the expected list holds the text
    // whole.
    sheet.setText(1, 1, u"Caffè d'Ità, \"Ελληνικά\" 東京"_s);
    sheet.setNumber(1, 2, 3.5);
    sheet.setDate(1, 3, QDate(2024, 2, 29));
    sheet.setDateTime(1, 4, QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
    sheet.setNumber(2, 0, -12);
    sheet.setNumber(2, 2, 0.25);
    book.save(path(u"office.xls"_s));

    QString why;
    // An empty result stops the test, printing the reason officeCsv left in why.
    const QList<QStringList> rows = testsupport::officeCsv(path(u"office.xls"_s), &why);
    ASSERT_FALSE(rows.isEmpty()) << why.toStdString();
    // LibreOffice shows dates as day/month/year and the date-time without seconds, which were
    // written as zero; unwritten cells of row 2 are empty strings.
    const QList<QStringList> expected{
        headers,
        {u"AB123CD"_s, u"Caffè d'Ità, \"Ελληνικά\" 東京"_s, u"3.5"_s, u"29/02/2024"_s, u"31/12/2023 23:59"_s},
        {u"-12"_s, QString(), u"0.25"_s, QString(), QString()},
    };
    EXPECT_EQ(rows, expected);
}

// 10,000 rows of distinct texts fill the shared string table far beyond one
// record, and one text longer than a record splits inside its characters.
TEST_F(WorkbookTest, LargeSheetSplitsTheStringTable)
{
    constexpr int Rows = 10'000;
    Workbook book;
    Worksheet &sheet = book.addSheet(u"Richiami"_s);
    sheet.setText(0, 0, u"Targa"_s);
    sheet.setText(0, 1, u"Cliente"_s);
    sheet.setText(0, 2, u"Battistrada"_s);
    sheet.setText(0, 3, u"Data"_s);
    for (int r = 1; r <= Rows; ++r) {
        // arg(r, 5, 10, '0') pads to five digits: row 1 gives "TG00001", row 10000 "TG10000", so
        // every text is distinct.
        sheet.setText(r, 0, u"TG%1"_s.arg(r, 5, 10, QChar(u'0')));
        // The script decodes each indexed string as UTF-16 and requires its flag byte to be 1; the
        // em dash here lies outside Latin-1, as Ω does in longText.
        sheet.setText(r, 1, u"Cliente n° %1 — Ålesund"_s.arg(r));
        // Quarters such as 0.25 and 2500.0 are exact in binary, so the read-back values compare
        // equal without tolerance.
        sheet.setNumber(r, 2, r / 4.0);
        sheet.setDate(r, 3, QDate(2020, 1, 1).addDays(r));
    }
    // 6,001 characters; at two bytes a character the text is longer than one record, so it has to
    // carry on in the next.
    const QString longText = QString(3000, u'è') + QString(3000, u'x') + u"Ω"_s;
    sheet.setText(Rows + 1, 1, longText);

    book.save(path(u"large.xls"_s));
    const QJsonObject r = readBack(path(u"large.xls"_s));
    const QJsonArray rows = r["sheets"_L1][0]["rows"_L1].toArray();
    // The header row, 10,000 data rows and the long text's row.
    ASSERT_EQ(rows.size(), Rows + 2);
    // The script counts each record kind under its four-digit hex id; these read the CONTINUE and
    // EXTSST counts.
    EXPECT_GT(r["records"_L1]["003C"_L1].toInt(), 10) << "CONTINUE records";
    EXPECT_EQ(r["records"_L1]["00FF"_L1].toInt(), 1) << "EXTSST";
    // extsst_ok also needs more than 100 index entries checked, so a nearly empty index cannot
    // pass.
    EXPECT_TRUE(r["extsst_ok"_L1].toBool()) << "the EXTSST index points at its strings";
    // ASSERT stops at the first bad row instead of reporting thousands.
    for (int row = 1; row <= Rows; ++row) {
        const QJsonArray cells = rows[row].toArray();
        ASSERT_EQ(cells[0].toArray(), (QJsonArray{Text, u"TG%1"_s.arg(row, 5, 10, QChar(u'0'))})) << row;
        ASSERT_EQ(cells[1].toArray(), (QJsonArray{Text, u"Cliente n° %1 — Ålesund"_s.arg(row)})) << row;
        ASSERT_EQ(cells[2].toArray(), (QJsonArray{Number, row / 4.0})) << row;
        const QDate d = QDate(2020, 1, 1).addDays(row);
        ASSERT_EQ(cells[3].toArray(), (QJsonArray{Date, dateParts(d.year(), d.month(), d.day())})) << row;
    }
    EXPECT_EQ(rows[Rows + 1][1].toArray(), (QJsonArray{Text, longText}));
}

TEST_F(WorkbookTest, ReplacesAnExistingFile)
{
    const QString file = path(u"richiami.xls"_s);
    {
        // Closing the file at the end of this block puts the old bytes on disk before save runs;
        // xlrd could not open that content, so a successful read-back shows it was replaced.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vecchio contenuto");
    }
    Workbook book;
    book.addSheet(u"Richiami"_s).setNumber(0, 0, 7);
    book.save(file);
    EXPECT_EQ(cell(readBack(file), 0, 0, 0), (QJsonArray{Number, 7}));
}

// A file that cannot be written gives an Italian message and leaves nothing
// behind: no partial file, no temporary, an existing file untouched.
TEST_F(WorkbookTest, UnwritableTargetLeavesNothingBehind)
{
    // A plain file, so a path that uses it as a folder cannot be created.
    QFile blocker(path(u"non-una-cartella"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    // A folder with the target's name, so the third save aims at a directory.
    QDir(m_dir.path()).mkdir(u"cartella.xls"_s);

    Workbook book;
    book.addSheet(u"Richiami"_s).setText(0, 0, u"Targa"_s);
    // Hidden entries are listed too, so a leftover temporary file would change the listing.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A path under a file, a path under a missing folder and a folder itself; each must throw.
    for (const QString &target :
         {path(u"non-una-cartella/richiami.xls"_s), path(u"manca/richiami.xls"_s), path(u"cartella.xls"_s)}) {
        try {
            book.save(target);
            // Reached only if save returned without throwing.
            ADD_FAILURE() << "saved " << target.toStdString();
        } catch (const rovenzia::Error &e) {
            // The message must begin with the Italian phrase naming the target; whatever follows
            // it is not checked.
            EXPECT_TRUE(e.message().startsWith(u"Impossibile salvare il file \"%1\""_s.arg(target)))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The folder that stood where the file should go is left empty.
    EXPECT_TRUE(QDir(path(u"cartella.xls"_s)).isEmpty());
    QFile kept(path(u"non-una-cartella"_s));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "x");
}

TEST_F(WorkbookTest, FullDiskKeepsThePreviousFile)
{
    testsupport::SmallFilesystem disk(64);
    // Skipped, with the reason, where the small filesystem cannot be set up.
    if (!disk.ok())
        GTEST_SKIP() << disk.why().toStdString();
    const QString file = disk.path() + u"/Richiami.xls"_s;
    Workbook small;
    small.addSheet(u"Richiami"_s).setText(0, 0, u"Targa"_s);
    small.save(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    disk.fill();
    Workbook large;
    Worksheet &sheet = large.addSheet(u"Richiami"_s);
    // 2,000 distinct texts make this workbook larger than the one saved above.
    for (int r = 0; r < 2000; ++r)
        sheet.setText(r, 0, u"Cliente %1"_s.arg(r));
    EXPECT_THROW(large.save(file), rovenzia::Error);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The earlier bytes must survive the failed save.
    EXPECT_EQ(saved.readAll(), before);
    // Only the original name matches Richiami*, so no copy beside it survived.
    EXPECT_EQ(QDir(disk.path()).entryList({u"Richiami*"_s}, QDir::Files | QDir::Hidden),
              QStringList{u"Richiami.xls"_s});
}

TEST_F(WorkbookTest, RefusesWhatTheFormatCannotHold)
{
    Workbook book;
    Worksheet &sheet = book.addSheet(u"Richiami"_s);
    // Runs f and returns the message of the rovenzia::Error it throws, or an empty string when it
    // throws none.
    const auto refused = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const rovenzia::Error &e) {
            return e.message();
        }
        return QString();
    };
    // Indexes are zero-based, so MaxRows itself is the first row out of range.
    EXPECT_EQ(refused([&] { sheet.setNumber(Worksheet::MaxRows, 0, 1); }),
              u"Il foglio \"Richiami\" può contenere al massimo 65536 righe e 256 colonne."_s);
    // Column MaxColumns and row −1 are refused as well; only that some message exists is checked.
    EXPECT_FALSE(refused([&] { sheet.setText(0, Worksheet::MaxColumns, u"x"_s); }).isEmpty());
    EXPECT_FALSE(refused([&] { sheet.setNumber(-1, 0, 1); }).isEmpty());
    // The name differs from "Richiami" only in case and is still taken.
    EXPECT_EQ(refused([&] { book.addSheet(u"richiami"_s); }), u"Il foglio \"richiami\" esiste già."_s);
    // Empty, containing '/', with brackets, and 32 characters long; each is refused with the name
    // quoted in the message.
    for (const QString &name : {QString(), u"a/b"_s, u"[x]"_s, QString(32, u'a')})
        EXPECT_EQ(refused([&] { book.addSheet(name); }), u"Nome del foglio non valido: \"%1\"."_s.arg(name));
    // Refused additions leave only the first sheet.
    EXPECT_EQ(book.sheetCount(), 1);

    // The last row and column are still allowed, and a text longer than a cell holds is cut.
    sheet.setNumber(Worksheet::MaxRows - 1, Worksheet::MaxColumns - 1, 1);
    // 40,000 characters are written; the read-back expects exactly MaxTextLength of them.
    sheet.setText(0, 0, QString(40'000, u'z'));
    book.save(m_dir.filePath(u"limiti.xls"_s));
    // Corners only, since a 65,536 × 256 grid printed cell by cell would be huge; the script then
    // prints the size and two corner cells.
    const QJsonObject r = readBack(m_dir.filePath(u"limiti.xls"_s), true);
    EXPECT_EQ(r["nrows"_L1].toInt(), Worksheet::MaxRows);
    EXPECT_EQ(r["ncols"_L1].toInt(), Worksheet::MaxColumns);
    EXPECT_EQ(r["last"_L1].toArray(), (QJsonArray{Number, 1}));
    EXPECT_EQ(r["first"_L1][1].toString(), QString(Worksheet::MaxTextLength, u'z'));
}
