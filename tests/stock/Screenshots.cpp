// Pictures of the stock list, its type box and its report preview with
// realistic data, for a person to look at. Runs only when
// ROVENZIA_SCREENSHOTS names the folder to write them into.
#include "StockFixture.h"

#include "database/widgets/LookupComboBox.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/Screenshots.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

using StockScreenshots = testsupport::ScreenshotFixture<StockTest>;

} // namespace

TEST_F(StockScreenshots, ListTypeBoxAndReportPreview)
{
    insertFixture();
    insertManySets(60);
    TfrmRicercaStock &w = openWindow();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 720);
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui->AdvgridStock->model()->rowCount() > 20; }, 5000));
    ASSERT_TRUE(w.grab().save(m_folder + u"/stock-list.png"_s));
    // The type box's list: a title row and the two columns.
    ui->cbTipoGomme->showPopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->cbTipoGomme->view()->model()->rowCount(), 2);
    EXPECT_TRUE(ui->cbTipoGomme->view()->window()->grab().save(m_folder + u"/stock-type-list.png"_s));
    ui->cbTipoGomme->hidePopup();

    bool grabbed = false;
    rovenzia::report::ReportEngine::setPreviewHook([&](rovenzia::report::ReportEngine &report) {
        rovenzia::report::ReportPreview preview(report, &w);
        preview.resize(1280, 900);
        preview.show();
        QCoreApplication::processEvents();
        grabbed = preview.grab().save(m_folder + u"/stock-report-preview.png"_s);
        // At the size it opens with, and its toolbar alone, twice as large.
        preview.resize(1000, 760);
        QCoreApplication::processEvents();
        grabbed = grabbed && preview.grab().save(m_folder + u"/stock-report-preview-opened.png"_s);
        if (auto *bar = preview.findChild<QWidget *>(u"tbPreview"_s)) {
            const QPixmap toolbar = bar->grab();
            grabbed = grabbed
                      && toolbar.scaled(toolbar.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .save(m_folder + u"/stock-report-preview-toolbar.png"_s);
        }
    });
    ui->btnStampa->click();
    rovenzia::report::ReportEngine::setPreviewHook(nullptr);
    EXPECT_TRUE(grabbed);
}
