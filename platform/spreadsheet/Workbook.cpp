// libgsf's headers come first: they pull in GLib, whose headers must not
// meet Qt's keyword macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include "platform/Locale.h"
#include "platform/spreadsheet/Workbook.h"

#include "platform/Errors.h"
#include "platform/SafeFile.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

// Record identifiers of the BIFF8 format.
enum Record : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecDateMode = 0x0022,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecExtSst = 0x00FF,
    RecDimensions = 0x0200,
    RecNumber = 0x0203,
    RecRk = 0x027E,
    RecLabelSst = 0x00FD,
    RecWindow2 = 0x023E,
};

// The data of one record may not exceed this; the SST goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;

// Cell formats: 0-14 are the style formats every workbook carries, 15 the
// default cell format, then one for dates and one for dates with time.
constexpr quint16 XfDefault = 15;
constexpr quint16 XfDate = 16;
constexpr quint16 XfDateTime = 17;
// Number formats from 164 on are the workbook's own.
constexpr quint16 FormatDate = 164;
constexpr quint16 FormatDateTime = 165;

// Serial day numbers count from 1899-12-30 (for every date from 1900-03-01:
// the format keeps a 29 February 1900 that never was).
const qint64 SerialEpoch = QDate(1899, 12, 30).toJulianDay();
const QDate FirstLeapFixedDate(1900, 3, 1);
const QDate FirstSerialDate(1900, 1, 1);

class Stream
{
public:
    void u8(quint8 v) { m_bytes.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_bytes.append(b, 8);
    }
    void utf16(const QChar *chars, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            u16(chars[i].unicode());
    }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_bytes.data() + at); }

    // Starts a record whose length is filled in by end().
    void begin(quint16 id)
    {
        u16(id);
        m_lengthAt = m_bytes.size();
        u16(0);
    }
    void end() { qToLittleEndian(static_cast<quint16>(dataLength()), m_bytes.data() + m_lengthAt); }
    // Bytes of the open record so far, header excluded.
    int dataLength() const { return static_cast<int>(m_bytes.size() - m_lengthAt - 2); }
    // Where the open record's header starts.
    qsizetype recordStart() const { return m_lengthAt - 2; }

    qsizetype size() const { return m_bytes.size(); }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_lengthAt = 0;
};

// A short string: length in one byte, then the characters in UTF-16.
void shortString(Stream &s, const QString &text)
{
    s.u8(static_cast<quint8>(text.size()));
    s.u8(0x01);
    s.utf16(text.constData(), text.size());
}

// A string with a two-byte length, characters in UTF-16.
void longString(Stream &s, const QString &text)
{
    s.u16(static_cast<quint16>(text.size()));
    s.u8(0x01);
    s.utf16(text.constData(), text.size());
}

void bof(Stream &s, quint16 substream)
{
    s.begin(RecBof);
    s.u16(0x0600);     // BIFF8
    s.u16(substream);  // 0x0005 workbook globals, 0x0010 worksheet
    s.u16(0x0DBB);     // build
    s.u16(0x07CC);     // year
    s.u32(0x00000000); // file history flags
    s.u32(0x00000006); // lowest BIFF version that can read it
    s.end();
}

void simple(Stream &s, quint16 id, quint16 value)
{
    s.begin(id);
    s.u16(value);
    s.end();
}

void font(Stream &s)
{
    s.begin(RecFont);
    s.u16(200);    // height in twips: 10 points
    s.u16(0);      // no italic, strike-out, outline, shadow
    s.u16(0x7FFF); // the window text colour
    s.u16(400);    // normal weight
    s.u16(0);      // no super/subscript
    s.u8(0);       // no underline
    s.u8(0);       // family
    s.u8(0);       // character set
    s.u8(0);
    shortString(s, u"Arial"_s);
    s.end();
}

void format(Stream &s, quint16 index, const QString &code)
{
    s.begin(RecFormat);
    s.u16(index);
    longString(s, code);
    s.end();
}

void xf(Stream &s, bool style, quint16 numberFormat)
{
    s.begin(RecXf);
    s.u16(0);                                          // font 0
    s.u16(numberFormat);                               // number format
    s.u16(style ? 0xFFF5 : 0x0001);                    // locked; a style has no parent, a cell format style 0
    s.u8(0x20);                                        // general alignment, bottom
    s.u8(0);                                           // no rotation
    s.u8(0);                                           // no indent
    s.u8(style ? 0xF4 : (numberFormat ? 0x04 : 0x00)); // which attributes differ from the parent
    s.u32(0);                                          // no borders
    s.u32(0);                                          // no fill
    s.u16(0x20C0);                                     // automatic pattern colours
    s.end();
}

// A number as an RK value, when it fits one exactly.
bool toRk(double value, quint32 &rk)
{
    if (value == std::floor(value) && value >= -536870912.0 && value <= 536870911.0
        && !(value == 0.0 && std::signbit(value))) {
        rk = (static_cast<quint32>(static_cast<qint32>(value)) << 2) | 0x2;
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFULL) == 0) {
        rk = static_cast<quint32>(bits >> 32);
        return true;
    }
    return false;
}

struct BucketInfo
{
    quint32 streamPosition;
    quint16 recordOffset;
};

// The shared string table, split over CONTINUE records when large: a
// string's length and flags never split from its first character, and a
// string that goes on in the next record starts it with its flags byte again.
// Gives the position of every `perBucket`-th string for the EXTSST index.
std::vector<BucketInfo> sharedStrings(Stream &s, const QStringList &strings, quint32 references, int perBucket)
{
    std::vector<BucketInfo> buckets;
    s.begin(RecSst);
    s.u32(references);
    s.u32(static_cast<quint32>(strings.size()));
    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString &text = strings.at(i);
        if (MaxRecordData - s.dataLength() < 3 + 2) {
            s.end();
            s.begin(RecContinue);
        }
        if (i % perBucket == 0)
            buckets.push_back({static_cast<quint32>(s.size()), static_cast<quint16>(s.size() - s.recordStart())});
        s.u16(static_cast<quint16>(text.size()));
        s.u8(0x01);
        qsizetype done = 0;
        while (done < text.size()) {
            qsizetype room = (MaxRecordData - s.dataLength()) / 2;
            if (room == 0) {
                s.end();
                s.begin(RecContinue);
                s.u8(0x01); // the rest of the string, still UTF-16
                room = (MaxRecordData - 1) / 2;
            }
            const qsizetype n = std::min(room, text.size() - done);
            s.utf16(text.constData() + done, n);
            done += n;
        }
    }
    s.end();
    return buckets;
}

struct GsfUnref
{
    void operator()(void *object) const
    {
        if (object)
            g_object_unref(object);
    }
};

} // namespace

// ---- Worksheet ----------------------------------------------------------

Worksheet::Worksheet(Workbook &book, const QString &name)
    : m_book(book)
    , m_name(name)
{
}

void Worksheet::checkPosition(int row, int column) const
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw Error(u"Il foglio \"%1\" può contenere al massimo %2 righe e %3 colonne."_s.arg(m_name).arg(MaxRows).arg(
            MaxColumns));
}

void Worksheet::put(int row, int column, Kind kind, double number, int text)
{
    checkPosition(row, column);
    if (static_cast<size_t>(row) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Cell> &cells = m_rows[static_cast<size_t>(row)];
    const Cell cell{static_cast<quint16>(column), kind, number, text};
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(cell);
        return;
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), cell.column,
                               [](const Cell &c, quint16 col) { return c.column < col; });
    if (it != cells.end() && it->column == cell.column)
        *it = cell;
    else
        cells.insert(it, cell);
}

void Worksheet::setNumber(int row, int column, double value)
{
    put(row, column, Kind::Number, value);
}

void Worksheet::setText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    QString kept = text;
    if (kept.size() > MaxTextLength) {
        qsizetype cut = MaxTextLength;
        if (kept.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        kept.truncate(cut);
    }
    checkPosition(row, column); // before the text enters the shared table
    put(row, column, Kind::Text, 0.0, m_book.internString(kept));
}

void Worksheet::writeDate(int row, int column, QDate date, double fraction, Kind kind, const QString &shownWhenTooOld)
{
    if (date < FirstSerialDate) {
        // No serial number exists before 1900: keep the value readable as text.
        setText(row, column, shownWhenTooOld);
        return;
    }
    qint64 serial = date.toJulianDay() - SerialEpoch;
    if (date < FirstLeapFixedDate)
        serial -= 1;
    put(row, column, kind, static_cast<double>(serial) + fraction);
}

void Worksheet::setDate(int row, int column, QDate date)
{
    if (!date.isValid())
        return;
    writeDate(row, column, date, 0.0, Kind::Date, locale_it::formatDate(date));
}

void Worksheet::setDateTime(int row, int column, const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return;
    const QTime time = dateTime.time();
    const double fraction = time.msecsSinceStartOfDay() / 86'400'000.0;
    writeDate(row, column, dateTime.date(), fraction, Kind::DateTime, locale_it::formatDateTime(dateTime, false));
}

// ---- Workbook -----------------------------------------------------------

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

Worksheet &Workbook::addSheet(const QString &name)
{
    static const QString forbidden = u":\\/?*[]"_s;
    const bool badChar = std::any_of(name.begin(), name.end(),
                                     [](QChar c) { return forbidden.contains(c) || c.unicode() < 0x20; });
    if (name.isEmpty() || name.size() > 31 || badChar)
        throw Error(u"Nome del foglio non valido: \"%1\"."_s.arg(name));
    for (const auto &sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            throw Error(u"Il foglio \"%1\" esiste già."_s.arg(name));
    }
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, name)));
    return *m_sheets.back();
}

int Workbook::internString(const QString &text)
{
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const int index = static_cast<int>(m_strings.size());
    m_strings.append(text);
    m_stringIndex.insert(text, index);
    return index;
}

QByteArray Workbook::workbookStream() const
{
    Stream s;

    // Workbook globals.
    bof(s, 0x0005);
    simple(s, RecCodepage, 1200); // UTF-16
    s.begin(RecWindow1);
    s.u16(0x0168);
    s.u16(0x001E);
    s.u16(0x3A5C);
    s.u16(0x23BE);
    s.u16(0x0038); // scroll bars and sheet tabs shown
    s.u16(0);      // first sheet active
    s.u16(0);      // first tab shown
    s.u16(1);      // one sheet selected
    s.u16(600);    // tab bar width ratio
    s.end();
    simple(s, RecDateMode, 0); // serial numbers count from 1900
    // Font 4 is never referenced by the format; four fonts are the minimum.
    for (int i = 0; i < 4; ++i)
        font(s);
    format(s, FormatDate, u"dd/mm/yyyy"_s);
    format(s, FormatDateTime, u"dd/mm/yyyy hh:mm"_s);
    for (int i = 0; i < XfDefault; ++i)
        xf(s, true, 0);
    xf(s, false, 0);
    xf(s, false, FormatDate);
    xf(s, false, FormatDateTime);
    s.begin(RecStyle);
    s.u16(0x8000); // built-in style on format 0
    s.u8(0);       // "Normal"
    s.u8(0xFF);
    s.end();

    std::vector<qsizetype> sheetOffsetAt;
    for (const auto &sheet : m_sheets) {
        s.begin(RecBoundSheet);
        sheetOffsetAt.push_back(s.size());
        s.u32(0); // where the sheet's BOF is, filled in below
        s.u8(0);  // visible
        s.u8(0);  // worksheet
        shortString(s, sheet->name());
        s.end();
    }

    if (!m_strings.isEmpty()) {
        quint32 references = 0;
        for (const auto &sheet : m_sheets) {
            for (const auto &row : sheet->m_rows)
                references += static_cast<quint32>(std::count_if(row.begin(), row.end(), [](const Worksheet::Cell &c) {
                    return c.kind == Worksheet::Kind::Text;
                }));
        }
        const int perBucket = std::max(8, static_cast<int>(m_strings.size() / 128 + 1));
        const std::vector<BucketInfo> buckets = sharedStrings(s, m_strings, references, perBucket);
        s.begin(RecExtSst);
        s.u16(static_cast<quint16>(perBucket));
        for (const BucketInfo &b : buckets) {
            s.u32(b.streamPosition);
            s.u16(b.recordOffset);
            s.u16(0);
        }
        s.end();
    }
    s.begin(RecEof);
    s.end();

    // One substream per sheet.
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const Worksheet &sheet = *m_sheets[i];
        s.patch32(sheetOffsetAt[i], static_cast<quint32>(s.size()));
        bof(s, 0x0010);

        quint32 firstRow = 0, lastRow = 0;
        quint16 firstCol = 0, lastCol = 0;
        bool any = false;
        for (size_t r = 0; r < sheet.m_rows.size(); ++r) {
            const auto &cells = sheet.m_rows[r];
            if (cells.empty())
                continue;
            if (!any) {
                firstRow = static_cast<quint32>(r);
                firstCol = cells.front().column;
                lastCol = cells.back().column;
                any = true;
            }
            lastRow = static_cast<quint32>(r);
            firstCol = std::min(firstCol, cells.front().column);
            lastCol = std::max(lastCol, cells.back().column);
        }
        s.begin(RecDimensions);
        s.u32(firstRow);
        s.u32(any ? lastRow + 1 : 0);
        s.u16(firstCol);
        s.u16(any ? static_cast<quint16>(lastCol + 1) : 0);
        s.u16(0);
        s.end();

        for (size_t r = 0; r < sheet.m_rows.size(); ++r) {
            for (const Worksheet::Cell &c : sheet.m_rows[r]) {
                const quint16 xfIndex = c.kind == Worksheet::Kind::Date       ? XfDate
                                        : c.kind == Worksheet::Kind::DateTime ? XfDateTime
                                                                              : XfDefault;
                if (c.kind == Worksheet::Kind::Text) {
                    s.begin(RecLabelSst);
                    s.u16(static_cast<quint16>(r));
                    s.u16(c.column);
                    s.u16(xfIndex);
                    s.u32(static_cast<quint32>(c.text));
                    s.end();
                    continue;
                }
                quint32 rk = 0;
                if (toRk(c.number, rk)) {
                    s.begin(RecRk);
                    s.u16(static_cast<quint16>(r));
                    s.u16(c.column);
                    s.u16(xfIndex);
                    s.u32(rk);
                } else {
                    s.begin(RecNumber);
                    s.u16(static_cast<quint16>(r));
                    s.u16(c.column);
                    s.u16(xfIndex);
                    s.f64(c.number);
                }
                s.end();
            }
        }

        s.begin(RecWindow2);
        // Grid, headers, zeros, outline symbols; the first sheet selected and shown.
        s.u16(i == 0 ? 0x06B6 : 0x00B6);
        s.u16(0);  // top row
        s.u16(0);  // left column
        s.u16(64); // grid line colour: automatic
        s.u16(0);
        s.u16(0); // zoom of page-break preview: default
        s.u16(0); // zoom of normal view: default
        s.u32(0);
        s.end();
        s.begin(RecEof);
        s.end();
    }

    // A stream under 4096 bytes would go into the compound file's short-stream
    // container, which not every reader of workbooks accepts; zeros after the
    // last end-of-file record are never read.
    if (s.size() < 4096)
        s.bytes().append(4096 - s.size(), '\0');
    return s.bytes();
}

QByteArray Workbook::toXls() const
{
    const QByteArray stream = workbookStream();

    std::unique_ptr<GsfOutputMemory, GsfUnref> memory(reinterpret_cast<GsfOutputMemory *>(gsf_output_memory_new()));
    auto *sink = reinterpret_cast<GsfOutput *>(memory.get());
    std::unique_ptr<GsfOutfile, GsfUnref> compound(gsf_outfile_msole_new(sink));
    bool ok = compound != nullptr;
    if (ok) {
        std::unique_ptr<GsfOutput, GsfUnref> child(gsf_outfile_new_child(compound.get(), "Workbook", FALSE));
        ok = child
             && gsf_output_write(child.get(), static_cast<size_t>(stream.size()),
                                 reinterpret_cast<const guint8 *>(stream.constData()));
        ok = child && gsf_output_close(child.get()) && ok;
        ok = gsf_output_close(reinterpret_cast<GsfOutput *>(compound.get())) && ok;
    }
    if (!ok)
        throw Error(u"Impossibile creare il file Excel."_s);
    if (!gsf_output_is_closed(sink))
        gsf_output_close(sink);
    const auto size = static_cast<qsizetype>(gsf_output_size(sink));
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(memory.get())), size);
}

void Workbook::save(const QString &fileName) const
{
    if (!writeFileWhole(fileName, toXls()))
        throw Error(u"Impossibile salvare il file \"%1\": la cartella non esiste o non è scrivibile, "
                    "oppure il disco è pieno."_s.arg(fileName));
}

} // namespace rovenzia
