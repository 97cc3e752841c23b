// Every window of the program, opened on a workshop's realistic data at the
// size it opens with: no caption, label, button text, tab, column title or
// list entry may be cut, and no control may lie over another. The failure
// lists every offender.
#include "tests/look/LookFixture.h"
#include "tests/support/CutTexts.h"

#include "database/widgets/DataSetGrid.h"

#include <QTabWidget>

namespace looktest {
namespace {

// What a check finds on every page of a window: each tab of each tab widget shown in turn.
QStringList onEveryPage(QWidget &w, const std::function<QStringList(const QWidget &)> &check)
{
    QStringList found = check(w);
    for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            found << check(w);
        }
        tabs->setCurrentIndex(shown);
    }
    found.removeDuplicates();
    return found;
}

TEST_F(LookTest, NoWindowCutsItsTexts)
{
    QStringList offenders;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        showAsOpened(*w);
        for (const QString &text : onEveryPage(*w, testsupport::cutTexts))
            offenders << window.name + u" - "_s + text;
        for (const QString &pair : onEveryPage(*w, testsupport::overlappingWidgets))
            offenders << window.name + u" - overlapping: "_s + pair;
        w->hide();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

// The header drop-downs are in the five lists that offer them, nowhere else.
TEST_F(LookTest, HeaderDropDownsOnlyInTheirFiveLists)
{
    QStringList found;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        for (const db::DataSetGrid *grid : w->findChildren<db::DataSetGrid *>())
            if (grid->headerFilters())
                found << window.name + u'/' + grid->objectName();
    }
    found.sort();
    EXPECT_EQ(found,
              (QStringList{u"magazzino/DBAdvGrid1"_s, u"preventivi/gridClienti"_s, u"richiami/AdvgridStock"_s,
                           u"scelta articolo preventivo/gridMagazzino"_s, u"scelta cliente preventivo/DBAdvGrid1"_s}));
}

} // namespace
} // namespace looktest
