// Every window of the program, opened on a workshop's realistic data at the
// size it opens with: no caption, label, button text, tab, column title or
// list entry may be cut. The failure lists every offender.
#include "tests/look/LookFixture.h"
#include "tests/support/CutTexts.h"

#include <QTabWidget>

namespace looktest {
namespace {

// The cut texts of every page of a window: each tab of each tab widget shown in turn.
QStringList cutOnEveryPage(QWidget &w)
{
    QStringList cut = testsupport::cutTexts(w);
    for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            cut << testsupport::cutTexts(w);
        }
        tabs->setCurrentIndex(shown);
    }
    cut.removeDuplicates();
    return cut;
}

TEST_F(LookTest, NoWindowCutsItsTexts)
{
    QStringList offenders;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        showAsOpened(*w);
        for (const QString &text : cutOnEveryPage(*w))
            offenders << window.name + u" - "_s + text;
        w->hide();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

} // namespace
} // namespace looktest
