#include "platform/report/ReportPreview.h"

#include "platform/report/ReportEngine.h"
#include "platform/widgets/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};
constexpr int kFitWidth = 5;
constexpr int kFitPage = 6;
} // namespace

// Paints the current page, rendered by the engine at the zoom of the moment.
class PageView : public QWidget
{
public:
    explicit PageView(ReportPreview &preview)
        : QWidget(nullptr)
        , m_preview(preview)
    {
        setObjectName(u"pageView"_s);
        setAutoFillBackground(false);
    }

    void invalidate()
    {
        m_cache = QImage();
        const QSizeF mm = m_preview.m_engine.pageLayout().fullRectPoints().size() / 72.0 * 25.4;
        const QSizeF px = mm / 25.4 * 96.0 * m_preview.m_zoom;
        setFixedSize(px.toSize() + QSize(2 * kBorder, 2 * kBorder));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_preview.m_pageCount == 0)
            return;
        const qreal ratio = devicePixelRatioF();
        if (m_cache.isNull() || m_cachePage != m_preview.m_page) {
            m_cache = m_preview.m_engine.pageImage(m_preview.m_page, 96.0 * m_preview.m_zoom * ratio);
            m_cache.setDevicePixelRatio(ratio);
            m_cachePage = m_preview.m_page;
        }
        p.drawImage(QPointF(kBorder, kBorder), m_cache);
        if (m_preview.m_findPage == m_preview.m_page && !m_preview.m_foundRect.isNull()) {
            const double z = m_preview.m_zoom;
            const QRectF r(kBorder + m_preview.m_foundRect.x() * z, kBorder + m_preview.m_foundRect.y() * z,
                           m_preview.m_foundRect.width() * z, m_preview.m_foundRect.height() * z);
            p.setPen(QPen(QColor(255, 128, 0), 2));
            p.setBrush(QColor(255, 200, 0, 70));
            p.drawRect(r);
        }
    }

private:
    static constexpr int kBorder = 8;
    ReportPreview &m_preview;
    QImage m_cache;
    int m_cachePage = -1;
};

ReportPreview::ReportPreview(ReportEngine &engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setObjectName(u"frmReportPreview"_s);
    setWindowTitle(u"Anteprima di stampa"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_pageCount = m_engine.pageCount();

    auto button = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    btnFirst = button(u"btnFirst"_s, u"|<"_s, u"Prima pagina"_s);
    btnPrior = button(u"btnPrior"_s, u"<"_s, u"Pagina precedente"_s);
    btnNext = button(u"btnNext"_s, u">"_s, u"Pagina successiva"_s);
    btnLast = button(u"btnLast"_s, u">|"_s, u"Ultima pagina"_s);
    for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        b->setMaximumWidth(40);
    spinPage = new QSpinBox(this);
    spinPage->setObjectName(u"spinPage"_s);
    spinPage->setRange(m_pageCount > 0 ? 1 : 0, std::max(1, m_pageCount));
    lblPageCount = new QLabel(this);
    lblPageCount->setObjectName(u"lblPageCount"_s);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(u"cbZoom"_s);
    for (double z : kZoomSteps)
        cbZoom->addItem(u"%1%"_s.arg(std::lround(z * 100)));
    cbZoom->addItem(u"Larghezza pagina"_s);
    cbZoom->addItem(u"Pagina intera"_s);
    cbZoom->setCurrentIndex(2);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(u"edtFind"_s);
    edtFind->setPlaceholderText(u"Trova testo"_s);
    edtFind->setMinimumWidth(180);
    btnFind = button(u"btnFind"_s, u"Trova"_s, u"Trova il testo"_s);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);
    btnPrint = button(u"btnPrint"_s, u"Stampa"_s, u"Stampa"_s);
    btnExportPdf = button(u"btnExportPdf"_s, u"PDF"_s, u"Esporta in PDF"_s);
    btnExportJpeg = button(u"btnExportJpeg"_s, u"JPEG"_s, u"Esporta in immagini JPEG, una per pagina"_s);
    btnClose = button(u"btnClose"_s, u"Chiudi"_s, u"Chiudi l'anteprima"_s);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnPrint);
    bar->addWidget(btnExportPdf);
    bar->addWidget(btnExportJpeg);
    bar->addSpacing(12);
    bar->addWidget(cbZoom);
    bar->addSpacing(12);
    bar->addWidget(btnFirst);
    bar->addWidget(btnPrior);
    bar->addWidget(spinPage);
    bar->addWidget(lblPageCount);
    bar->addWidget(btnNext);
    bar->addWidget(btnLast);
    bar->addSpacing(12);
    bar->addWidget(edtFind);
    bar->addWidget(btnFind);
    bar->addWidget(lblStatus, 1);
    bar->addWidget(btnClose);

    m_view = new PageView(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"scrollPage"_s);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(btnFirst, &QPushButton::clicked, this, [this] { setCurrentPage(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { setCurrentPage(m_pageCount - 1); });
    connect(spinPage, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    connect(cbZoom, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    connect(btnFind, &QPushButton::clicked, this, [this] { findNext(edtFind->text()); });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { findNext(edtFind->text()); });
    connect(btnPrint, &QPushButton::clicked, this, &ReportPreview::printReport);
    connect(btnExportPdf, &QPushButton::clicked, this, &ReportPreview::askExportPdf);
    connect(btnExportJpeg, &QPushButton::clicked, this, &ReportPreview::askExportJpeg);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto shortcut = [this](QKeySequence key, auto slot) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(m_page + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(m_page - 1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(0); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(m_pageCount - 1); });
    shortcut(QKeySequence::Find, [this] { edtFind->setFocus(); edtFind->selectAll(); });
    shortcut(QKeySequence::ZoomIn, [this] { setZoom(m_zoom * 1.25); });
    shortcut(QKeySequence::ZoomOut, [this] { setZoom(m_zoom / 1.25); });

    resize(1000, 760);
    m_view->invalidate();
    updateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    if (page != m_page) {
        m_page = page;
        m_view->update();
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->invalidate();
}

void ReportPreview::zoomChosen(int index)
{
    const QSizeF pagePx = m_engine.pageLayout().fullRectPoints().size() / 72.0 * 96.0;
    const QSizeF room = m_scroll->viewport()->size() - QSizeF(24, 24);
    if (index == kFitWidth)
        setZoom(room.width() / pagePx.width());
    else if (index == kFitPage)
        setZoom(std::min(room.width() / pagePx.width(), room.height() / pagePx.height()));
    else if (index >= 0 && index < kFitWidth)
        setZoom(kZoomSteps[index]);
}

void ReportPreview::updateControls()
{
    const QSignalBlocker block(spinPage);
    spinPage->setValue(m_pageCount > 0 ? m_page + 1 : 0);
    lblPageCount->setText(u"di %1"_s.arg(m_pageCount));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page < m_pageCount - 1);
    btnLast->setEnabled(m_page < m_pageCount - 1);
    btnPrint->setEnabled(m_pageCount > 0);
}

bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.compare(m_findText, Qt::CaseInsensitive) != 0 || m_findPage < 0) {
        m_findText = text;
        m_findPage = m_page;
        m_findItem = -1;
    } else if (m_findPage != m_page) {
        m_findPage = m_page;
        m_findItem = -1;
    }
    for (int page = m_findPage; page < m_pageCount; ++page) {
        const auto items = m_engine.pageTexts(page);
        for (int i = page == m_findPage ? m_findItem + 1 : 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].text.contains(text, Qt::CaseInsensitive)) {
                m_findPage = page;
                m_findItem = i;
                m_foundRect = items[size_t(i)].rect;
                lblStatus->clear();
                setCurrentPage(page);
                m_view->update();
                const QPointF centre = m_foundRect.center() * m_zoom;
                m_scroll->ensureVisible(int(centre.x()), int(centre.y()), 50, int(m_foundRect.height() * m_zoom));
                return true;
            }
        }
    }
    lblStatus->setText(u"Testo non trovato"_s);
    m_foundRect = QRectF();
    m_findPage = -1;
    m_view->update();
    return false;
}

bool ReportPreview::exportPdf(const QString &fileName)
{
    return m_engine.exportToPdf(fileName);
}

QStringList ReportPreview::exportJpeg(const QString &fileName)
{
    return m_engine.exportToJpeg(fileName);
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_engine.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, m_pageCount));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_engine.print(printer))
        Dialogs::error(u"Stampa non riuscita."_s, Dialogs::defaultCaption(), this);
}

void ReportPreview::askExportPdf()
{
    const QString name = Dialogs::saveFileName(this, u"Esporta in PDF"_s, u"report.pdf"_s, u"File PDF (*.pdf)"_s);
    if (name.isEmpty())
        return;
    if (!exportPdf(name))
        Dialogs::error(u"Impossibile scrivere il file %1."_s.arg(name), Dialogs::defaultCaption(), this);
}

void ReportPreview::askExportJpeg()
{
    const QString name = Dialogs::saveFileName(this, u"Esporta in JPEG"_s, u"report.jpg"_s, u"Immagini JPEG (*.jpg)"_s);
    if (name.isEmpty() || m_pageCount == 0)
        return;
    if (exportJpeg(name).size() != m_pageCount)
        Dialogs::error(u"Impossibile scrivere il file %1."_s.arg(name), Dialogs::defaultCaption(), this);
}

} // namespace rovenzia::report
