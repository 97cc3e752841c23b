/*
 * Shows a prepared report one page at a time in a dialog, with zoom, page turning, text search, an
 * outline and the outputs (print, PDF, RTF, JPEG, save and load). ReportPreview builds a toolbar,
 * a PageView inside a scroll area and an outline tree in a splitter. PageView reads the preview's
 * own members (report, zoom, page, shown page, search state) and keeps the painted page as an
 * image until invalidate() or pageTurned() drops it. shownPage() fetches the current page only
 * when the page index changes and recomputes the search marks with it. showReport() must run
 * whenever m_report changes, since it resets every per-report field.
 */
#include "platform/report/ReportPreview.h"

#include "platform/Errors.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportOutput.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Icons.h"
#include "platform/widgets/ProgressBox.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WrittenDocument.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace rovenzia::report {

namespace {
// Zoom factors of the first five combo entries, in order: combo index 0..4 indexes this array
// directly, so kFitWidth must equal its length and kFitPage the entry after it.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};
constexpr int kFitWidth = 5;
constexpr int kFitPage = 6;

// Paper size without zoom: mm / 25.4 gives inches, times 96 gives px, the unit page items use. A4,
// 210×297 mm, gives about 793.7×1122.5 px.
QSizeF paperPx(PreparedReport &report)
{
    return report.pageLayout().fullRect(QPageLayout::Millimeter).size() / 25.4 * 96.0;
}

// A report's name as a file name: no folders, no control characters.
QString fileNameOf(const QString &reportName)
{
    // Each unprintable character, slash, backslash or colon becomes '_': "Q1/Q2" gives "Q1_Q2".
    QString name;
    for (const QChar ch : reportName)
        name += (ch.isPrint() && ch != u'/' && ch != u'\\' && ch != u':') ? ch : u'_';
    // Leading dots go, then blanks at both ends: "..rep" gives "rep", and a name left empty falls
    // back to "report".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.trimmed();
    return name.isEmpty() ? u"report"_s : name;
}

// A long output or search: the hourglass at once and, once it has taken a
// moment, a progress box whose "Annulla" stops it.
class OperationProgress
{
public:
    // With auto reset and auto close off, reaching the maximum neither hides the box nor clears
    // wasCanceled(), so it can still be read after the work ends. The box appears only after
    // delayMs; setValue(0) starts that count.
    OperationProgress(QWidget *parent, const QString &label, int delayMs)
        : m_dialog(u"dlgProgress"_s, Dialogs::defaultCaption(), label, u"Annulla"_s, parent)
    {
        m_dialog.setMaximum(1);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(delayMs);
        m_dialog.setValue(0);
    }

    // False once the user has asked to stop.
    bool step(int done, int total)
    {
        // The maximum is touched only when the total changes; a total of 0 becomes 1 so the range
        // never collapses, and done is capped so a late step cannot overrun it.
        if (m_dialog.maximum() != total)
            m_dialog.setMaximum(std::max(1, total));
        // A modal progress box lets the events through here, "Annulla" among them.
        m_dialog.setValue(std::min(done, m_dialog.maximum()));
        return !m_dialog.wasCanceled();
    }
    // The callback captures this, so it must not outlive the OperationProgress; each caller here
    // uses it within the same scope.
    Progress progress()
    {
        return [this](int done, int total) { return step(done, total); };
    }
    bool canceled() const { return m_dialog.wasCanceled(); }

private:
    // Declared before m_dialog, so it is built first and destroyed last: the hourglass shows from
    // the start and lasts until the box is gone.
    WaitCursor m_busy;
    ProgressBox m_dialog;
};

} // namespace

// Paints the page shown at the zoom of the moment, with the search's marks.
class PageView : public QWidget
{
public:
    // Created without a parent; setWidget() of the scroll area gives it one. No auto fill, since
    // paintEvent() fills the whole widget itself.
    explicit PageView(ReportPreview &preview)
        : QWidget(nullptr)
        , m_preview(preview)
    {
        setObjectName(u"pageView"_s);
        setAutoFillBackground(false);
    }

    // Fixed size is the paper at the zoom plus a border each side, which gives the scroll area its
    // range: A4 at 100% is 794×1123 plus 16, 810×1139.
    void invalidate()
    {
        m_cache = QImage();
        const QSizeF px = paperPx(*m_preview.m_report) * m_preview.m_zoom;
        setFixedSize(px.toSize() + QSize(2 * kBorder, 2 * kBorder));
        update();
    }
    // A new page has the same paper, so only the cached image is dropped and the size stays.
    void pageTurned()
    {
        m_cache = QImage();
        update();
    }
    // kBorder is the dark margin around the page in widget px; kPaintTimeMs is the time limit
    // passed to pageImage() when the cache is rebuilt.
    static constexpr int kBorder = 8;
    static constexpr qint64 kPaintTimeMs = 1500;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_preview.m_pageCount == 0)
            return;
        // The image is painted at device pixels: dpi is 96 × zoom × ratio, e.g. zoom 1.5 on a
        // ratio 2 screen gives 288 dpi; setting the ratio on the image makes drawImage() place it
        // at its logical size.
        const qreal ratio = devicePixelRatioF();
        if (m_cache.isNull()) {
            // A page in the budget of fitPaintBudget() is drawn at once at
            // 96 dpi; at a large zoom the window keeps answering all the same.
            bool whole = true;
            // shownPage() may fetch the page from the report here and refresh the search marks
            // before painting.
            m_cache = pageImage(m_preview.shownPage(), m_preview.m_report->pageLayout(),
                                96.0 * m_preview.m_zoom * ratio, kPaintTimeMs, &whole);
            m_cache.setDevicePixelRatio(ratio);
            // The notice shows when fitPaintBudget() cut the page or the time limit stopped
            // painting, and is cleared otherwise.
            m_preview.showPageCut(m_preview.m_shown.cut || !whole);
        }
        p.drawImage(QPointF(kBorder, kBorder), m_cache);
        // Maps page px at 96 dpi to widget coordinates: scale by zoom, shift by the border. A
        // point at (100, 50) at zoom 2 lands at (208, 108).
        const double z = m_preview.m_zoom;
        auto onScreen = [&](const QRectF &r) {
            return QRectF(kBorder + r.x() * z, kBorder + r.y() * z, r.width() * z, r.height() * z);
        };
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 0, 90));
        // Every match of the search on this page in translucent yellow, then the current hit
        // outlined in orange, only when it lies on the page shown.
        for (const QRectF &r : m_preview.highlights())
            p.drawRect(onScreen(r));
        if (m_preview.m_findPage == m_preview.m_page && !m_preview.m_foundRect.isNull()) {
            p.setPen(QPen(QColor(255, 128, 0), 2));
            p.setBrush(QColor(255, 160, 0, 90));
            p.drawRect(onScreen(m_preview.m_foundRect));
        }
    }

private:
    ReportPreview &m_preview;
    QImage m_cache;
};

// Both pointers start at the engine; m_report later points to a loaded report, which is how
// updateControls() and askPageSetup() tell which one is shown.
ReportPreview::ReportPreview(ReportEngine &engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(&engine)
    , m_report(&engine)
{
    setObjectName(u"frmReportPreview"_s);
    setWindowTitle(u"Anteprima di stampa"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_pageCount = m_report->pageCount();

    // One toolbar of icons from the program's set, each with its tooltip, as
    // the other windows' record toolbars.
    tbPreview = new QToolBar(this);
    tbPreview->setObjectName(u"tbPreview"_s);
    tbPreview->setIconSize(QSize(24, 24));
    // Every button of the toolbar is made here with an icon only; setText() keeps an accessible
    // name.
    auto tool = [this](const QString &name, Icon picture, const QString &tip) {
        auto *b = new QToolButton(tbPreview);
        b->setObjectName(name);
        b->setIcon(rovenzia::icon(picture));
        b->setText(tip); // not drawn: the name read aloud and in tests
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(tbPreview->iconSize());
        b->setAutoRaise(true);
        tbPreview->addWidget(b);
        return b;
    };
    btnPrint = tool(u"btnPrint"_s, Icon::Print, u"Stampa"_s);
    tbPreview->addSeparator();
    btnLoad = tool(u"btnLoad"_s, Icon::Open, u"Apri un report salvato"_s);
    btnSave = tool(u"btnSave"_s, Icon::SaveFile, u"Salva il report per riaprirlo in anteprima"_s);
    tbPreview->addSeparator();
    btnExportPdf = tool(u"btnExportPdf"_s, Icon::ExportPdf, u"Esporta in PDF"_s);
    btnExportRtf = tool(u"btnExportRtf"_s, Icon::ExportRtf, u"Esporta in RTF, per un programma di videoscrittura"_s);
    btnExportJpeg = tool(u"btnExportJpeg"_s, Icon::ExportJpeg, u"Esporta in immagini JPEG, una per pagina"_s);
    btnQuickExport = tool(u"btnQuickExport"_s, Icon::QuickPdf,
                          u"PDF rapido: esporta in PDF nella cartella Documenti e lo apre"_s);
    tbPreview->addSeparator();
    btnOutline = tool(u"btnOutline"_s, Icon::Outline, u"Mostra o nasconde l'indice del report"_s);
    btnOutline->setCheckable(true);
    btnPageSetup = tool(u"btnPageSetup"_s, Icon::PageSetup,
                        u"Imposta pagina: formato della carta, orientamento e margini"_s);
    // Without a layout designer these two have nothing to offer: they are
    // not shown at all.
    const QString noDesigner = u"Non disponibile: il programma non ha un designer dei layout. "
                               u"I layout sono file di testo documentati (templates/README.md)."_s;
    btnTools = tool(u"btnTools"_s, Icon::Edit, noDesigner);
    btnEdit = tool(u"btnEdit"_s, Icon::Edit, noDesigner);
    // Buttons already added are reached through their toolbar actions, since hiding the widget
    // alone does not hide it from a toolbar.
    for (QAction *a : tbPreview->actions())
        if (QWidget *w = tbPreview->widgetForAction(a); w == btnTools || w == btnEdit) {
            w->setEnabled(false);
            a->setVisible(false); // a toolbar shows its widgets as their actions say
        }
    tbPreview->addSeparator();

    cbZoom = new QComboBox(tbPreview);
    cbZoom->setObjectName(u"cbZoom"_s);
    cbZoom->setToolTip(u"Zoom"_s);
    // Entries 0..4 come from kZoomSteps as percentages (0.75 gives "75%"), followed by the two fit
    // entries at 5 and 6; entry 2 is 100%.
    for (double z : kZoomSteps)
        cbZoom->addItem(u"%1%"_s.arg(std::lround(z * 100)));
    cbZoom->addItem(u"Larghezza pagina"_s);
    cbZoom->addItem(u"Pagina intera"_s);
    cbZoom->setCurrentIndex(2);
    tbPreview->addWidget(cbZoom);
    tbPreview->addSeparator();

    btnFirst = tool(u"btnFirst"_s, Icon::First, u"Prima pagina"_s);
    btnPrior = tool(u"btnPrior"_s, Icon::Prior, u"Pagina precedente"_s);
    spinPage = new QSpinBox(tbPreview);
    spinPage->setObjectName(u"spinPage"_s);
    spinPage->setToolTip(u"Pagina"_s);
    tbPreview->addWidget(spinPage);
    lblPageCount = new QLabel(tbPreview);
    lblPageCount->setObjectName(u"lblPageCount"_s);
    lblPageCount->setContentsMargins(4, 0, 4, 0);
    tbPreview->addWidget(lblPageCount);
    btnNext = tool(u"btnNext"_s, Icon::Next, u"Pagina successiva"_s);
    btnLast = tool(u"btnLast"_s, Icon::Last, u"Ultima pagina"_s);
    tbPreview->addSeparator();

    edtFind = new QLineEdit(tbPreview);
    edtFind->setObjectName(u"edtFind"_s);
    edtFind->setPlaceholderText(u"Trova testo"_s);
    edtFind->setToolTip(u"Testo da cercare nel report (Ctrl+F)"_s);
    edtFind->setMinimumWidth(160);
    edtFind->setMaximumWidth(240);
    tbPreview->addWidget(edtFind);
    btnFindPrior = tool(u"btnFindPrior"_s, Icon::FindPrior, u"Trova il testo più indietro (Maiusc+F3)"_s);
    btnFindNext = tool(u"btnFindNext"_s, Icon::FindNext, u"Trova il testo più avanti (F3)"_s);
    auto *spring = new QWidget(tbPreview);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbPreview->addWidget(spring);
    btnClose = tool(u"btnClose"_s, Icon::Close, u"Chiudi l'anteprima"_s);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);

    m_view = new PageView(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"scrollPage"_s);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    pnlOutline = new QWidget(this);
    pnlOutline->setObjectName(u"pnlOutline"_s);
    treeOutline = new QTreeWidget(pnlOutline);
    treeOutline->setObjectName(u"treeOutline"_s);
    treeOutline->setHeaderHidden(true);
    lblOutlineEmpty = new QLabel(u"Questo report non ha un indice."_s, pnlOutline);
    lblOutlineEmpty->setObjectName(u"lblOutlineEmpty"_s);
    lblOutlineEmpty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblOutlineEmpty->setWordWrap(true);
    auto *outlineLayout = new QVBoxLayout(pnlOutline);
    outlineLayout->setContentsMargins(0, 0, 0, 0);
    outlineLayout->addWidget(treeOutline);
    outlineLayout->addWidget(lblOutlineEmpty, 1);
    pnlOutline->setVisible(false);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(pnlOutline);
    m_splitter->addWidget(m_scroll);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 780});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbPreview);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(lblStatus);

    connect(btnFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { setCurrentPage(m_pageCount - 1); });
    // The spin box counts pages from 1, setCurrentPage() from 0. updateControls() blocks this
    // signal when it sets the value, so the two never loop.
    connect(spinPage, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    // activated fires even when the same entry is chosen again, so a fit entry is recomputed for
    // the viewport's current size.
    connect(cbZoom, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    connect(btnFindNext, &QToolButton::clicked, this, [this] { findNext(edtFind->text()); });
    connect(btnFindPrior, &QToolButton::clicked, this, [this] { findPrior(edtFind->text()); });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { findNext(edtFind->text()); });
    connect(btnOutline, &QToolButton::toggled, pnlOutline, &QWidget::setVisible);
    connect(treeOutline, &QTreeWidget::itemClicked, this, &ReportPreview::outlineChosen);
    connect(treeOutline, &QTreeWidget::itemActivated, this, &ReportPreview::outlineChosen);
    // The handlers that can throw Error (the outputs, load, save, page setup) are wired through
    // connectGuarded; page turning and search use plain connect.
    connectGuarded(btnPrint, this, &ReportPreview::printReport);
    connectGuarded(btnLoad, this, &ReportPreview::askLoad);
    connectGuarded(btnSave, this, &ReportPreview::askSave);
    connectGuarded(btnExportPdf, this, &ReportPreview::askExportPdf);
    connectGuarded(btnExportRtf, this, &ReportPreview::askExportRtf);
    connectGuarded(btnExportJpeg, this, &ReportPreview::askExportJpeg);
    connectGuarded(btnQuickExport, this, &ReportPreview::quickExport);
    connectGuarded(btnPageSetup, this, &ReportPreview::askPageSetup);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);

    auto shortcut = [this](QKeySequence key, auto slot) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(m_page + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(m_page - 1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(0); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(m_pageCount - 1); });
    shortcut(QKeySequence::Find, [this] {
        edtFind->setFocus();
        edtFind->selectAll();
    });
    shortcut(QKeySequence::FindNext, [this] { findNext(edtFind->text()); });
    shortcut(QKeySequence::FindPrevious, [this] { findPrior(edtFind->text()); });
    // Each step multiplies or divides by 1.25: 100% gives 125%, then 156.25%; setZoom() bounds it,
    // and the combo keeps its last entry.
    shortcut(QKeySequence::ZoomIn, [this] { setZoom(m_zoom * 1.25); });
    shortcut(QKeySequence::ZoomOut, [this] { setZoom(m_zoom / 1.25); });

    resize(1000, 760);
    // Runs last, since it touches the spin box, outline, view and status label made above.
    showReport(*m_report);
}

ReportPreview::~ReportPreview() = default;

// Shows a report from its first page: at opening, after a load and after the
// page setup laid the engine's report out again.
void ReportPreview::showReport(PreparedReport &report)
{
    // Search state of the previous report is cleared so its marks never show on the new one;
    // m_shownIndex -1 makes shownPage() fetch afresh.
    m_report = &report;
    m_pageCount = m_report->pageCount();
    m_page = 0;
    m_shownIndex = -1;
    m_findPage = -1;
    m_foundRect = QRectF();
    m_pageMatches.clear();
    m_findText.clear();
    lblStatus->clear();
    {
        // Blocked so that setRange() clamping the value cannot emit valueChanged and turn the page
        // during the reset. With no pages the range is 0..1, otherwise 1..count.
        const QSignalBlocker block(spinPage);
        spinPage->setRange(m_pageCount > 0 ? 1 : 0, std::max(1, m_pageCount));
    }
    fillOutline();
    m_view->invalidate();
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

// Holds one page at a time; a new index fetches it and searches it for m_findText, which gives no
// matches while the text is empty.
const ReportPage &ReportPreview::shownPage()
{
    if (m_shownIndex != m_page) {
        m_shown = m_report->page(m_page);
        m_shownIndex = m_page;
        m_pageMatches = findOnPage(m_shown, m_findText);
    }
    return m_shown;
}

// Clears only its own message, so a search result in the status line is not wiped by a repaint.
void ReportPreview::showPageCut(bool cut)
{
    const QString message = u"La pagina è troppo pesante da disegnare: ne è mostrata solo una parte."_s;
    if (cut)
        lblStatus->setText(message);
    else if (lblStatus->text() == message)
        lblStatus->clear();
}

std::vector<QRectF> ReportPreview::highlights() const
{
    std::vector<QRectF> rects;
    // When m_page has moved but its page is not yet fetched, the matches belong to another page
    // and none are given.
    if (m_shownIndex != m_page)
        return rects;
    for (const TextMatch &match : m_pageMatches)
        rects.insert(rects.end(), match.rects.begin(), match.rects.end());
    return rects;
}

void ReportPreview::setCurrentPage(int page)
{
    // With no pages the bound is max(0, -1) = 0; Next on the last page stays there.
    // updateControls() runs even without a change, so a value typed beyond the range is put back.
    page = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    if (page != m_page) {
        m_page = page;
        shownPage();
        m_view->pageTurned();
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreview::setZoom(double zoom)
{
    // Bounds the zoom to 10%..800%; invalidate() resizes the view and repaints.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->invalidate();
}

void ReportPreview::zoomChosen(int index)
{
    const QSizeF pagePx = paperPx(*m_report);
    // Room is the viewport less 24 px each way, enough for the two 8 px borders plus slack: a
    // viewport 900 px wide and A4 give 876 / 793.7, about 110%.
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
    // With no pages, 0 < -1 is false, so all four page buttons are off.
    btnNext->setEnabled(m_page < m_pageCount - 1);
    btnLast->setEnabled(m_page < m_pageCount - 1);
    const bool pages = m_pageCount > 0;
    for (QToolButton *b : {btnPrint, btnSave, btnExportPdf, btnExportRtf, btnExportJpeg, btnQuickExport})
        b->setEnabled(pages);
    // A report loaded from a file has its pages, not its layout: nothing to lay out again.
    btnPageSetup->setEnabled(m_engine && m_report == m_engine && !m_engine->isEmpty());
}

bool ReportPreview::findNext(const QString &text)
{
    return find(text, true);
}

bool ReportPreview::findPrior(const QString &text)
{
    return find(text, false);
}

// Looks page by page from the place last found (or, for a new text, from the
// page shown) in the direction asked, round the end of the report and back to
// where it started, so "Testo non trovato" means nowhere in the report.
bool ReportPreview::find(const QString &text, bool forward)
{
    if (text.isEmpty() || m_pageCount == 0)
        return false;
    OperationProgress busy(this, u"Ricerca in corso..."_s, m_progressDelayMs);
    // Fresh when nothing was found yet or the text differs ignoring case; the same text in another
    // case goes on from the last hit.
    const bool fresh = m_findPage < 0 || text.compare(m_findText, Qt::CaseInsensitive) != 0;
    m_findText = text;
    const int startPage = fresh ? m_page : m_findPage;
    // Last hit as (item, start); findOnPage() gives matches by item and then by position, so
    // comparing the pairs follows print order.
    const std::pair<int, int> from{m_findItem, m_findStart};
    auto before = [](const TextMatch &m, std::pair<int, int> at) { return std::pair(m.item, m.start) < at; };
    auto after = [](const TextMatch &m, std::pair<int, int> at) { return std::pair(m.item, m.start) > at; };

    // Runs count + 1 times, the last one back on the start page: with 3 pages, starting at 1
    // forward, it visits 1, 2, 0, 1.
    for (int step = 0; step <= m_pageCount; ++step) {
        if (!busy.step(step, m_pageCount + 1)) {
            lblStatus->setText(u"Ricerca interrotta"_s);
            return false;
        }
        const int raw = forward ? startPage + step : startPage - step;
        // Wraps both ways: raw -1 with 4 pages gives (-1 % 4 + 4) % 4 = 3.
        const int page = (raw % m_pageCount + m_pageCount) % m_pageCount;
        // The page already shown is reused instead of being fetched again.
        const std::vector<TextMatch> matches = findOnPage(page == m_shownIndex ? m_shown : m_report->page(page), text);
        const TextMatch *found = nullptr;
        // Backward the last match before the previous hit is kept, so the loop does not stop at
        // the first one.
        if (step == 0 && !fresh) {
            // Beyond the last place found, on its page.
            for (const TextMatch &m : matches)
                if (forward ? after(m, from) : before(m, from)) {
                    found = &m;
                    if (forward)
                        break;
                }
        } else if (step == m_pageCount) {
            // Back on the first page, round the end: what lies before the start.
            if (fresh)
                break;
            // Not after means at or before: when the last hit is the only one in the report, it is
            // found again.
            for (const TextMatch &m : matches)
                if (forward ? !after(m, from) : !before(m, from)) {
                    found = &m;
                    if (forward)
                        break;
                }
        } else if (!matches.empty()) {
            found = forward ? &matches.front() : &matches.back();
        }
        if (!found)
            continue;

        m_findPage = page;
        m_findItem = found->item;
        m_findStart = found->start;
        m_foundRect = QRectF();
        // The rects of each line united: a hit wrapped over two lines gets one box around both.
        for (const QRectF &r : found->rects)
            m_foundRect = m_foundRect.united(r);
        // Past the end forward, or below 0 backward, means the search went round the report.
        const bool wrapped = forward ? raw >= m_pageCount : raw < 0;
        lblStatus->setText(!wrapped  ? QString()
                           : forward ? u"Ricerca ripresa dall'inizio"_s
                                     : u"Ricerca ripresa dalla fine"_s);
        setCurrentPage(page);
        // setCurrentPage() refreshes the marks only when the page changes; a new text on the same
        // page needs them recomputed here.
        m_pageMatches = findOnPage(shownPage(), m_findText);
        m_view->update();
        // Centre of the hit in widget coordinates, scaled by zoom and shifted by the border, kept
        // in view with some room around it.
        const QPointF centre = m_foundRect.center() * m_zoom;
        m_scroll->ensureVisible(int(centre.x()) + PageView::kBorder, int(centre.y()) + PageView::kBorder, 50,
                                int(m_foundRect.height() * m_zoom) + 50);
        return true;
    }
    lblStatus->setText(u"Testo non trovato"_s);
    m_foundRect = QRectF();
    m_findPage = -1;
    m_pageMatches.clear();
    m_view->update();
    return false;
}

void ReportPreview::fillOutline()
{
    m_outline = m_report->outline();
    treeOutline->clear();
    std::vector<QTreeWidgetItem *> parents; // the last entry of each level
    for (size_t i = 0; i < m_outline.size(); ++i) {
        // Qt frees a tree of items one level inside the next: its depth stays bounded.
        const int level = std::clamp(m_outline[i].level, 0, std::min(int(parents.size()), MaxOutlineLevel));
        auto *item = level == 0 ? new QTreeWidgetItem(treeOutline) : new QTreeWidgetItem(parents[size_t(level - 1)]);
        item->setText(0, m_outline[i].text);
        item->setData(0, Qt::UserRole, int(i));
        // Cut back to this level and then appended, so parents[k] is always the latest entry at
        // level k.
        parents.resize(size_t(level));
        parents.push_back(item);
    }
    treeOutline->setVisible(!m_outline.empty());
    lblOutlineEmpty->setVisible(m_outline.empty());
}

void ReportPreview::outlineChosen(QTreeWidgetItem *item)
{
    // Qt::UserRole holds the entry's index in m_outline; an item without one, or out of range, is
    // ignored.
    const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
    if (index < 0 || index >= int(m_outline.size()))
        return;
    const OutlineEntry &entry = m_outline[size_t(index)];
    // The page is clamped and scrolled to the top first; then the bar goes to the entry's y at the
    // zoom, within its range.
    setCurrentPage(entry.page);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(int(std::clamp(entry.y * m_zoom, 0.0, double(bar->maximum()))));
}

bool ReportPreview::exportPdf(const QString &fileName)
{
    return writePdf(*m_report, fileName);
}

void ReportPreview::printReport()
{
    // The printer takes the report's paper, and the dialog's page range is bounded by the report's
    // pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report->pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, m_pageCount));
    if (dialog.exec() != QDialog::Accepted)
        return;
    OperationProgress progress(this, u"Stampa in corso..."_s, m_progressDelayMs);
    // A stop asked from the progress box shows no error.
    if (!report::printReport(*m_report, printer, progress.progress()) && !progress.canceled())
        Dialogs::error(u"Stampa non riuscita."_s, Dialogs::defaultCaption(), this);
}

// The name chosen in the save dialog, offered as the report's name; the
// extension is added when the name has none.
QString ReportPreview::askFileName(const QString &caption, const QString &suffix, const QString &filter)
{
    // Offers the report's name as a file name with the suffix; a name typed without extension gets
    // it, "Vendite" becoming "Vendite.pdf".
    QString name = Dialogs::saveFileName(this, caption, fileNameOf(m_report->reportName()) + u'.' + suffix, filter);
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffix;
    return name;
}

void ReportPreview::askExportPdf()
{
    const QString name = askFileName(u"Esporta in PDF"_s, u"pdf"_s, u"File PDF (*.pdf)"_s);
    if (name.isEmpty())
        return;
    OperationProgress progress(this, u"Esportazione in PDF..."_s, m_progressDelayMs);
    if (!writePdf(*m_report, name, progress.progress()) && !progress.canceled())
        throw Error(u"Impossibile scrivere il file %1."_s.arg(name));
}

void ReportPreview::askExportRtf()
{
    const QString name = askFileName(u"Esporta in RTF"_s, u"rtf"_s, u"Documento RTF (*.rtf)"_s);
    if (name.isEmpty())
        return;
    OperationProgress progress(this, u"Esportazione in RTF..."_s, m_progressDelayMs);
    if (!writeRtf(*m_report, name, progress.progress()) && !progress.canceled())
        throw Error(u"Impossibile scrivere il file %1."_s.arg(name));
}

void ReportPreview::askExportJpeg()
{
    const QString name = askFileName(u"Esporta in JPEG"_s, u"jpg"_s, u"Immagini JPEG (*.jpg)"_s);
    if (name.isEmpty())
        return;
    OperationProgress progress(this, u"Esportazione in JPEG..."_s, m_progressDelayMs);
    // writeJpeg() writes one file per page; fewer files than pages counts as a failure unless
    // stopped.
    if (writeJpeg(*m_report, name, 150, progress.progress()).size() != m_pageCount && !progress.canceled())
        throw Error(u"Impossibile scrivere il file %1."_s.arg(name));
}

// The PDF straight into the documents folder under the report's name, then
// opened with the desktop's application for PDF files.
void ReportPreview::quickExport()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(fileNameOf(m_report->reportName()) + u".pdf"_s);
    {
        OperationProgress progress(this, u"Esportazione in PDF..."_s, m_progressDelayMs);
        if (!writePdf(*m_report, file, progress.progress())) {
            if (progress.canceled())
                return;
            throw Error(u"Impossibile scrivere il file %1."_s.arg(file));
        }
    }
    openWrittenDocument(file, u"Il report è stato esportato in %1, ma nessun programma ha potuto aprirlo."_s, this);
}

void ReportPreview::askSave()
{
    const QString name = askFileName(u"Salva report"_s, preparedReportSuffix(), preparedReportFilter());
    if (name.isEmpty())
        return;
    WaitCursor busy;
    saveReport(*m_report, name);
}

void ReportPreview::askLoad()
{
    const QString name = Dialogs::openFileName(this, u"Apri report"_s, QString(),
                                               preparedReportFilter() + u";;Tutti i file (*)"_s);
    if (name.isEmpty())
        return;
    std::unique_ptr<SavedReport> loaded;
    {
        // The progress box closes before the report is shown; a null result leaves everything as
        // it was.
        OperationProgress progress(this, u"Apertura del report..."_s, m_progressDelayMs);
        loaded = SavedReport::load(name, progress.progress());
    }
    if (!loaded)
        return; // stopped: the report shown stays
    // m_loaded keeps the loaded report alive while m_report points to it.
    m_loaded = std::move(loaded);
    setWindowTitle(u"Anteprima di stampa - %1"_s.arg(QFileInfo(name).fileName()));
    showReport(*m_loaded);
}

void ReportPreview::askPageSetup()
{
    // Only the engine's own report has a layout to lay out again.
    if (!m_engine || m_report != m_engine)
        return;
    // Deleted on close; opened without blocking. Once accepted, the new layout is applied, the
    // engine prepares its pages again and the report is shown from its first page.
    auto *dialog = new PageSetupDialog(m_engine->pageSetup(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        runGuarded([&] {
            WaitCursor busy;
            m_engine->setPageSetup(dialog->pageLayout());
            m_engine->prepare();
            showReport(*m_engine);
        });
    });
    dialog->open();
}

} // namespace rovenzia::report

#include "moc_ReportPreview.cpp"
