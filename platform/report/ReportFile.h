#pragma once

#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace rovenzia::report {

// The prepared-report file ("*.rvp"): the pages of a report as the preview
// shows them, saved and loaded back exactly (texts, pictures, places), with
// the report's name, paper and outline. A checksum guards the whole file.

QString preparedReportSuffix(); // "rvp"
QString preparedReportFilter(); // for the file dialogs

// Writes every page, one at a time. Throws rovenzia::Error when the file
// cannot be written (an earlier file of that name is then left as it was).
void saveReport(PreparedReport &report, const QString &fileName);

class SavedReport : public PreparedReport
{
public:
    // Throws rovenzia::Error, with the message the user sees, for a file that
    // cannot be read, is not a saved report, is damaged, too large or of a
    // later version. Reading and checking every page takes a while for a
    // large file: `progress` is told how far it got and may stop it, and
    // then nothing is loaded (nullptr).
    static std::unique_ptr<SavedReport> load(const QString &fileName, const Progress &progress = {});

    QString reportName() const override { return m_name; }
    int pageCount() override { return int(m_pages.size()); }
    QPageLayout pageLayout() const override { return paperLayout(m_paperMm); }
    ReportPage page(int index) override;
    std::vector<OutlineEntry> outline() override { return m_outline; }

private:
    SavedReport() = default;

    QString m_name;
    QSizeF m_paperMm;
    std::vector<QByteArray> m_pages; // compressed, decoded when shown
    std::vector<OutlineEntry> m_outline;
};

} // namespace rovenzia::report
