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

TEST_F(ConfigTest, RecordToolbarShowsIconsAndNoTabCutsItsTexts)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    for (QAction *a : {w.DataSetFirst1, w.DataSetPrior1, w.DataSetNext1, w.DataSetLast1, w.DataSetInsert1,
                       w.DataSetEdit1, w.DataSetDelete1, w.DataSetRefresh1}) {
        auto *button = qobject_cast<QToolButton *>(w.paNavigator->widgetForAction(a));
        ASSERT_NE(button, nullptr) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(16).isNull()) << a->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->toolTip(), a->text());
    }
    for (int i = 0; i < w.pgcConfigurazione->count(); ++i) {
        w.pgcConfigurazione->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::cutTexts(w), QStringList()) << w.pgcConfigurazione->tabText(i).toStdString();
    }
}

TEST_F(ConfigTest, ImportButtonComingAndGoingMovesNothing)
{
    TfrmConfig &w = connectedWindow();
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.btnImport->isVisible());
    auto places = [&] {
        QList<QRect> list;
        for (QWidget *child : w.gbDatabase->findChildren<QWidget *>())
            if (child != w.btnImport)
                list << child->geometry();
        return list;
    };
    const QList<QRect> shown = places();
    w.btnImport->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), shown);
}

TEST_F(ConfigTest, EmptyLogoPanelSaysHowToLoadALogo)
{
    TfrmConfig &w = connectedWindow();
    EXPECT_TRUE(w.edLogo->pixmap().isNull());
    EXPECT_EQ(w.edLogo->text(), u"Nessun logo: clicca qui per caricare un'immagine"_s);
}
