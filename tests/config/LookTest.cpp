// How the configuration window looks: real icons on the record toolbar,
// nothing cut, nothing moving when the import button comes and goes, and an
// empty logo panel that says how to fill it.
#include "tests/config/ConfigFixture.h"
#include "tests/support/CutTexts.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// Each of the eight record actions must sit on the paNavigator toolbar as an icon-only tool button
// that has a non-null 16-pixel icon and uses the action's text as its tooltip. Then every tab,
// once made current, must leave cutTexts with nothing to report.
TEST_F(ConfigTest, RecordToolbarShowsIconsAndNoTabCutsItsTexts)
{
    TfrmConfig &w = connectedWindow();
    // The window is shown so that layout gives the toolbar buttons and tab contents their real
    // sizes before anything is checked.
    w.show();
    for (QAction *a :
         {testsupport::part<QAction>(w, u"DataSetFirst1"_s), testsupport::part<QAction>(w, u"DataSetPrior1"_s),
          testsupport::part<QAction>(w, u"DataSetNext1"_s), testsupport::part<QAction>(w, u"DataSetLast1"_s),
          testsupport::part<QAction>(w, u"DataSetInsert1"_s), testsupport::part<QAction>(w, u"DataSetEdit1"_s),
          testsupport::part<QAction>(w, u"DataSetDelete1"_s), testsupport::part<QAction>(w, u"DataSetRefresh1"_s)}) {
        // widgetForAction gives the widget the toolbar made for the action. The cast yields null
        // if that widget is not a QToolButton.
        auto *button = qobject_cast<QToolButton *>(
            testsupport::part<QToolBar>(w, u"paNavigator"_s)->widgetForAction(a));
        // ASSERT stops the test here because the lines below dereference button. The action's name
        // in the message says which one failed.
        ASSERT_NE(button, nullptr) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(16).isNull()) << a->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // An icon-only button shows no text, so the action text must at least reach the tooltip.
        EXPECT_EQ(button->toolTip(), a->text());
    }
    for (int i = 0; i < testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->count(); ++i) {
        testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->setCurrentIndex(i);
        // Events are processed so the newly current page is laid out before cutTexts inspects the
        // window. The tab's label in the message names the failing page.
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::cutTexts(w), QStringList())
            << testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->tabText(i).toStdString();
    }
}

TEST_F(ConfigTest, ImportButtonComingAndGoingMovesNothing)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    QCoreApplication::processEvents();
    // The button must start visible, or hiding it would prove nothing.
    ASSERT_TRUE(testsupport::part<QPushButton>(w, u"btnImport"_s)->isVisible());
    // Geometries are collected in findChildren order, so the two lists compare position by
    // position. btnImport itself is left out because only the others must stay put.
    auto places = [&] {
        QList<QRect> list;
        for (QWidget *child : testsupport::part<QGroupBox>(w, u"gbDatabase"_s)->findChildren<QWidget *>())
            if (child != testsupport::part<QPushButton>(w, u"btnImport"_s))
                list << child->geometry();
        return list;
    };
    const QList<QRect> shown = places();
    testsupport::part<QPushButton>(w, u"btnImport"_s)->hide();
    // Any relayout triggered by hide runs here, before the second measurement.
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), shown);
}

TEST_F(ConfigTest, EmptyLogoPanelSaysHowToLoadALogo)
{
    TfrmConfig &w = connectedWindow();
    // The window is never shown: only the state set while connecting is checked, with no pixmap
    // and the hint text instead.
    EXPECT_TRUE(testsupport::part<QLabel>(w, u"edLogo"_s)->pixmap().isNull());
    EXPECT_EQ(testsupport::part<QLabel>(w, u"edLogo"_s)->text(), u"Nessun logo: clicca qui per caricare un'immagine"_s);
}
