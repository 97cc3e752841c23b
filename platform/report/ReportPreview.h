#pragma once

#include "platform/report/ReportPage.h"

#include <QDialog>
#include <QImage>
#include <QRectF>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rovenzia::report {

class ReportEngine;
class SavedReport;
class PageView;

// The report preview: one page at a time, drawn on demand, with page
// navigation, zoom, text search, the outline, page setup, printing through
// the printer dialog, export to PDF, RTF and JPEG pictures (one per page), a
// quick PDF export opened at once, and saving and loading the prepared
// report. Every file name and message goes through Dialogs.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // The engine must be prepared (or preparable) and outlive the window.
    explicit ReportPreview(ReportEngine &engine, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The report shown: the engine's, or the one last loaded from a file.
    PreparedReport &report() const { return *m_report; }

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // Next (previous) occurrence of the text, any case, after (before) the
    // one last found, continuing past the end (start) of the report; turns to
    // its page. False, and "Testo non trovato", when the report has none.
    bool findNext(const QString &text);
    bool findPrior(const QString &text);
    // Rectangle of the occurrence found, in 96 dpi units of its page.
    QRectF foundRect() const { return m_foundRect; }
    // Every occurrence of the searched text on the page shown.
    std::vector<QRectF> highlights() const;

    bool exportPdf(const QString &fileName);

    // How long an output or search runs before its progress box shows.
    static constexpr int kProgressDelayMs = 400;
    void setProgressDelay(int ms) { m_progressDelayMs = ms; }

private:
    void printReport();
    void askExportPdf();
    void askExportRtf();
    void askExportJpeg();
    void quickExport();
    void askSave();
    void askLoad();
    void askPageSetup();
    QString askFileName(const QString &caption, const QString &suffix, const QString &filter);
    bool find(const QString &text, bool forward);
    void showReport(PreparedReport &report);
    void fillOutline();
    void outlineChosen(QTreeWidgetItem *item);
    void updateControls();
    void zoomChosen(int index);
    const ReportPage &shownPage();
    // Says in the status line whether the page shown is only part of it.
    void showPageCut(bool cut);

    ReportEngine *m_engine = nullptr;
    PreparedReport *m_report = nullptr;
    std::unique_ptr<SavedReport> m_loaded;
    int m_pageCount = 0;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_progressDelayMs = kProgressDelayMs;

    ReportPage m_shown; // the page shown, built once per page turn
    int m_shownIndex = -1;
    std::vector<OutlineEntry> m_outline;

    // The search: the text, where it was last found, the place's rectangle.
    QString m_findText;
    int m_findPage = -1;
    int m_findItem = -1;
    int m_findStart = -1;
    QRectF m_foundRect;
    std::vector<TextMatch> m_pageMatches; // on the page shown

    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *pnlOutline = nullptr;
    QTreeWidget *treeOutline = nullptr;
    QLabel *lblOutlineEmpty = nullptr;
    QToolBar *tbPreview = nullptr;
    QToolButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QSpinBox *spinPage = nullptr;
    QLabel *lblPageCount = nullptr;
    QComboBox *cbZoom = nullptr;
    QLineEdit *edtFind = nullptr;
    QToolButton *btnFindPrior = nullptr, *btnFindNext = nullptr;
    QLabel *lblStatus = nullptr;
    QToolButton *btnPrint = nullptr, *btnLoad = nullptr, *btnSave = nullptr;
    QToolButton *btnExportPdf = nullptr, *btnExportRtf = nullptr, *btnExportJpeg = nullptr, *btnQuickExport = nullptr;
    QToolButton *btnOutline = nullptr, *btnPageSetup = nullptr, *btnTools = nullptr, *btnEdit = nullptr;
    QToolButton *btnClose = nullptr;

    friend class PageView;
};

} // namespace rovenzia::report
