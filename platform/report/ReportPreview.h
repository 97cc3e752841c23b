#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace rovenzia::report {

class ReportEngine;
class PageView;

// The report preview: one page at a time, drawn on demand from the engine,
// with page navigation, zoom, text search, printing through the printer
// dialog and export to PDF and to JPEG pictures (one per page).
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // The engine must be prepared (or preparable) and outlive the window.
    explicit ReportPreview(ReportEngine &engine, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // Next occurrence of the text (any case) after the last one found, from
    // the current page on; shows its page. False when there is none further.
    bool findNext(const QString &text);
    // Rectangle of the last text found, in 96 dpi units of its page.
    QRectF foundRect() const { return m_foundRect; }

    bool exportPdf(const QString &fileName);
    QStringList exportJpeg(const QString &fileName);

private:
    void printReport();
    void askExportPdf();
    void askExportJpeg();
    void updateControls();
    void zoomChosen(int index);

    ReportEngine &m_engine;
    int m_pageCount = 0;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_findText;
    int m_findPage = -1;
    int m_findItem = -1;
    QRectF m_foundRect;

    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QSpinBox *spinPage = nullptr;
    QLabel *lblPageCount = nullptr;
    QComboBox *cbZoom = nullptr;
    QLineEdit *edtFind = nullptr;
    QPushButton *btnFind = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnPrint = nullptr, *btnExportPdf = nullptr, *btnExportJpeg = nullptr, *btnClose = nullptr;

    friend class PageView;
};

} // namespace rovenzia::report
