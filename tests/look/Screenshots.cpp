// Pictures of every window of the program on a workshop's realistic data, at
// the size each opens with, one per tab page and per state worth seeing.
// Runs only when ROVENZIA_SCREENSHOTS names the folder to write them into.
#include "tests/look/LookFixture.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>

namespace looktest {
namespace {

class Screenshots : public LookTest
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "ROVENZIA_SCREENSHOTS not set";
        QDir().mkpath(m_folder);
        LookTest::SetUp();
    }
    void save(QWidget &w, const QString &name)
    {
        QCoreApplication::processEvents();
        const QString file = m_folder + u"/finestra-"_s + QString(name).replace(u' ', u'-') + u".png"_s;
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
    QString m_folder;
};

TEST_F(Screenshots, EveryWindow)
{
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        showAsOpened(*w);
        save(*w, window.name);
        // Every other page of its tab widgets.
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown || !tabs->isVisible())
                    continue;
                tabs->setCurrentIndex(i);
                save(*w, window.name + u' ' + tabs->tabText(i).toLower());
            }
            tabs->setCurrentIndex(shown);
        }
        w->hide();
    }
}

} // namespace
} // namespace looktest
