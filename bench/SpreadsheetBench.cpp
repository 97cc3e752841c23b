// The .xls writer on a recall-sized export: 10,000 rows of 12 columns (text,
// numbers and a date per row, plus the header row), built and saved.
#include "bench/BenchSupport.h"

#include "platform/spreadsheet/Workbook.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace spreadsheet_bench {
namespace {

// Each of the five rounds builds a new workbook and saves it, and bench::timeIt times the round,
// so both filling the cells and writing the file count. The median of the five times is reported
// with the size of the saved file.
void runSpreadsheetBench()
{
    QTextStream out(stdout);
    // Data rows are 1 to Rows; row 0 holds the headers, so the sheet has 10,001 rows.
    constexpr int Rows = 10'000;
    const QStringList headers{u"Targa"_s, u"Cliente"_s,    u"Cellulare"_s, u"Email"_s,  u"Marca"_s,   u"Misura"_s,
                              u"Tipo"_s,  u"Ubicazione"_s, u"Sx Ant"_s,    u"Dx Ant"_s, u"Sx Post"_s, u"Data"_s};
    QTemporaryDir dir;
    // Every round saves to this same path, so the size printed is that of the last round's file.
    const QString file = dir.filePath(u"Richiami.xls"_s);

    std::vector<double> total;
    for (int round = 0; round < 5; ++round) {
        total.push_back(bench::timeIt([&] {
            rovenzia::Workbook book;
            rovenzia::Worksheet &sheet = book.addSheet(u"Richiami"_s);
            for (int c = 0; c < headers.size(); ++c)
                sheet.setText(0, c, headers[c]);
            for (int r = 1; r <= Rows; ++r) {
                // The row number modulo 1000, zero-padded to three digits: row 7 gives "AB007CD",
                // and plates repeat every 1000 rows.
                sheet.setText(r, 0, u"AB%1CD"_s.arg(r % 1000, 3, 10, QChar(u'0')));
                sheet.setText(r, 1, u"Cliente Ragione Sociale %1 s.r.l."_s.arg(r));
                // For row 10,000, 79,190,000 % 10,000,000 is 9,190,000, padded to eight digits,
                // giving "3309190000"; the largest product still fits in an int.
                sheet.setText(r, 2, u"33%1"_s.arg(r * 7919 % 10'000'000, 8, 10, QChar(u'0')));
                sheet.setText(r, 3, u"cliente%1@posta.example"_s.arg(r));
                sheet.setText(r, 4, r % 3 ? u"Michelin"_s : u"Pirelli"_s);
                sheet.setText(r, 5, u"205/55 R16"_s);
                sheet.setText(r, 6, r % 2 ? u"E"_s : u"I"_s);
                sheet.setText(r, 7, u"B%1"_s.arg(r % 400));
                // For row 17 the three numbers are 8.5, 0 and 0.75.
                sheet.setNumber(r, 8, (r % 18) * 0.5);
                sheet.setNumber(r, 9, (r % 17) * 0.5);
                sheet.setNumber(r, 10, (r % 16) * 0.5 + 0.25);
                // Dates cycle through 1,500 consecutive days.
                sheet.setDate(r, 11, QDate(2020, 1, 1).addDays(r % 1500));
            }
            book.save(file);
        }));
    }
    out << "export of " << Rows << " rows x " << headers.size()
        << " columns to .xls (median of 5): " << QString::number(bench::median(total), 'f', 3) << " s, "
        << QFileInfo(file).size() / 1024 << " KiB" << (bench::median(total) < 1.0 ? " (under 1 s)\n" : " (OVER 1 s)\n");
    out.flush();
}

const bench::Registrar registrar("spreadsheet export", runSpreadsheetBench);

} // namespace
} // namespace spreadsheet_bench
