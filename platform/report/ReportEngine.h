#pragma once

#include "platform/report/ReportPage.h"

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace rovenzia::report {

class ReportDataSource;

// Prints a band-based layout file (the .fr3 subset described in
// templates/README.md, "Report layouts") over named datasets.
//
// Typical use:
//     ReportEngine report;
//     report.loadRequiredFile(TemplatesFolder() + u"report.fr3"_s); // missing: rovenzia::Error
//     report.setDataSource(u"frDtsStock"_s, &stock);
//     report.showPreview(this);                                 // or exportToPdf(), print()
//
// Pages are laid out once (prepare(): counts the pages, which [TotalPages#]
// needs, by measuring bands without painting) and then built one at a time
// from where that page starts, so no output keeps every page in memory.
class ReportEngine : public PreparedReport
{
public:
    struct TextItem
    {
        QString text;
        QRectF rect; // px at 96 dpi from the top left corner of the paper
    };

    ReportEngine();
    ~ReportEngine() override;
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // Forgets the layout (an empty report) and the page setup; data sources
    // stay bound.
    void clear();
    // Clears, then reads the layout. A missing or unreadable file leaves the
    // report empty and returns false; it is not an error the user sees.
    bool loadFromFile(const QString &fileName);
    // The same for a layout the print cannot do without: a missing,
    // unreadable, damaged or empty file throws rovenzia::Error naming it.
    void loadRequiredFile(const QString &fileName);
    bool loadFromData(const QByteArray &data, const QString &baseFolder = QString());
    bool isEmpty() const;
    // The layout's ReportOptions.Name, else its file's name without the
    // extension, else "report".
    QString reportName() const override;

    // Binds a dataset name of the layout ("frDtsStock") to a source, which the
    // engine does not own. nullptr unbinds.
    void setDataSource(const QString &name, ReportDataSource *source);

    // What [Date] and [Time] print; the time of preparation when not set.
    void setDateTime(const QDateTime &now);

    // Lays the report out afresh: fetches every source, counts the pages.
    // Output calls prepare themselves when nothing changed since the last one
    // is not known; call it again after the data changed.
    int prepare();
    // Pages of the prepared report; 0 for an empty report.
    int pageCount() override;

    // Paper of the report, without margins (A4 portrait for an empty report).
    QPageLayout pageLayout() const override;
    // Paper, orientation and margins the pages are laid out on: the layout's
    // own until setPageSetup(), which holds until the layout is read again.
    // The next output lays the pages out afresh.
    QPageLayout pageSetup() const;
    void setPageSetup(const QPageLayout &layout);

    ReportPage page(int index) override;
    // Entries of the bands with an OutlineText, in print order.
    std::vector<OutlineEntry> outline() override;

    QImage pageImage(int page, double dpi);
    // The texts printed on a page, for searching.
    std::vector<TextItem> pageTexts(int page);

    // Writes every page to a PDF file (an empty report gives one blank page).
    bool exportToPdf(const QString &fileName);
    // Writes every page as a JPEG picture: "name.jpg" for a single page, else
    // "name_1.jpg", "name_2.jpg", ... Gives the files written.
    QStringList exportToJpeg(const QString &fileName, double dpi = 150);
    // Writes every page as a section of an RTF document.
    bool exportToRtf(const QString &fileName);
    // Prints the pages of the printer's range (all when it has none).
    bool print(QPrinter &printer);

    // Prepares the report and shows the preview window, modal; returns when
    // the user closes it.
    void showPreview(QWidget *parent = nullptr);

    // --- test hook ---
    // While set, showPreview() hands the prepared report to the hook instead
    // of opening the window. Without a hook, in the scripted mode of Dialogs
    // (tests) the window is not opened either: nothing modal blocks a test.
    using PreviewHook = std::function<void(ReportEngine &)>;
    static void setPreviewHook(PreviewHook hook);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rovenzia::report
