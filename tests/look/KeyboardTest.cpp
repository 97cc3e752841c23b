// The keyboard in every window, with real key events: Tab goes through the
// controls in the order they are read (rows top to bottom, left to right),
// Esc does in every search list what the search lists do, Enter presses the
// main menu's focused button.
#include "tests/look/LookFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WindowParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>

namespace looktest {
namespace {

// The controls Tab reaches, from the one with the focus until one comes back.
QList<QWidget *> tabCycle(QWidget &w)
{
    QList<QWidget *> seen;
    QWidget *focus = QApplication::focusWidget();
    QWidget *last = nullptr;
    for (int press = 0; press < 400 && focus; ++press) {
        if (seen.isEmpty() || seen.last() != focus) {
            if (seen.contains(focus))
                return seen.mid(seen.indexOf(focus));
            seen << focus;
        }
        // Tab moves between the cells of a grid one edits; Ctrl+Tab leaves it.
        const bool stuck = seen.size() > 0 && press > 0 && seen.last() == focus && focus == last;
        last = focus;
        QTest::keyClick(focus, Qt::Key_Tab, stuck ? Qt::ControlModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
        if (focus && focus->window() != &w)
            break;
    }
    return seen;
}

// The ancestor of `w` (or `w`) that is a child of `container`.
QWidget *partOf(QWidget *w, const QWidget *container)
{
    while (w && w->parentWidget() != container)
        w = w->parentWidget();
    return w;
}

// Whether going from `a` to `b` goes back in reading order: `b`'s part of
// the nearest panel holding both lies wholly above `a`'s, or in the same row
// to its left.
bool goesBack(QWidget *a, QWidget *b)
{
    QWidget *common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    QWidget *pa = partOf(a, common);
    QWidget *pb = partOf(b, common);
    if (!pa || !pb || pa == pb || qobject_cast<QStackedWidget *>(common))
        return false;
    const QRect ra = pa->geometry();
    const QRect rb = pb->geometry();
    if (rb.bottom() < ra.top())
        return true;
    const bool sameRow = std::abs(ra.top() - rb.top()) < std::min(ra.height(), rb.height()) / 2;
    return sameRow && rb.right() < ra.left();
}

QString describe(const QList<QWidget *> &cycle)
{
    QStringList names;
    for (const QWidget *w : cycle)
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names.join(u" -> "_s);
}

// Once round: each step goes on in reading order but the one from the last
// control back to the first.
QString backSteps(const QList<QWidget *> &cycle)
{
    QStringList back;
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        QWidget *a = cycle[i];
        QWidget *b = cycle[(i + 1) % cycle.size()];
        if (goesBack(a, b))
            back << a->objectName() + u" -> "_s + b->objectName();
    }
    return back.size() > 1 ? back.join(u", "_s) : QString();
}

TEST_F(LookTest, TabFollowsTheReadingOrderInEveryWindow)
{
    QStringList offenders;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        showAsOpened(*w);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << window.name.toStdString();
        QList<QTabWidget *> tabs = w->findChildren<QTabWidget *>();
        const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
        for (int page = 0; page < pages; ++page) {
            if (!tabs.isEmpty()) {
                tabs.first()->setCurrentIndex(page);
                QCoreApplication::processEvents();
                // Into the page, as a user does after choosing its tab.
                tabs.first()->currentWidget()->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            }
            if (!QApplication::focusWidget())
                QTest::keyClick(w, Qt::Key_Tab);
            const QList<QWidget *> cycle = tabCycle(*w);
            const QString back = backSteps(cycle);
            if (!back.isEmpty())
                offenders << window.name + u" (page "_s + QString::number(page) + u"): "_s + back + u"\n    "_s
                                 + describe(cycle);
        }
        w->hide();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

// The article editor's boxes in the order they stand, so that what is typed
// after each Tab lands in the box below.
TEST_F(LookTest, ArticleEditorTabsDownItsBoxes)
{
    TfrmDettaglioArticoloMagazzino w(context());
    w.ApriArticolo(2);
    showAsOpened(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    testsupport::part<QLineEdit>(w, u"teCodice"_s)->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (QWidget *control : tabCycle(w))
        order << control->objectName();
    EXPECT_EQ(order.mid(0, 10).join(u' '),
              u"teCodice teCodRicerca teDescrizione cbLarghezza cbAltezza cbRaggio cbTipoGomme cbMarche "
              u"cbCategoria teUbicazione"_s);
    EXPECT_EQ(order.mid(order.indexOf(u"teGiacenza"_s), 4).join(u' '),
              u"teGiacenza tePrezzoListino btnOk btnAnnulla"_s);
}

// Esc in a search list empties its filters and keeps the list open; in the
// change-over and the choosers it closes the window, as "Chiudi" does.
TEST_F(LookTest, EscResetsEverySearchListAndClosesTheOtherWindows)
{
    struct Case
    {
        QString window;
        QString filter; // typed into, then Esc; none: Esc closes
    };
    const QList<Case> cases{
        {u"ricerca clienti"_s, u"teRagioneSociale"_s},
        {u"stock"_s, u"teRagioneSociale"_s},
        {u"magazzino"_s, u"teUbiDa"_s}, // its Reset keeps "Codice:"
        {u"preventivi"_s, u"teRagioneSociale"_s},
        {u"richiami"_s, u"teRagioneSociale"_s},
        {u"cambio gomme"_s, QString()},
        {u"scelta cliente preventivo"_s, QString()},
        {u"scelta articolo preventivo"_s, QString()},
    };
    QStringList wrong;
    for (const Window &window : everyWindow()) {
        for (const Case &c : cases) {
            if (c.window != window.name)
                continue;
            QWidget *w = window.open();
            showAsOpened(*w);
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << c.window.toStdString();
            if (c.filter.isEmpty()) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
                if (w->isVisible())
                    wrong << c.window + u": Esc did not close it"_s;
                continue;
            }
            auto *filter = w->findChild<QLineEdit *>(c.filter);
            ASSERT_TRUE(filter) << c.filter.toStdString();
            filter->setFocus();
            QTest::keyClicks(filter, u"ROSSI"_s);
            QTest::keyClick(filter, Qt::Key_Escape);
            if (!w->isVisible())
                wrong << c.window + u": Esc closed it"_s;
            if (!filter->text().isEmpty())
                wrong << c.window + u": the filter kept "_s + filter->text();
            w->hide();
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Enter on the main menu's focused button presses it.
TEST_F(LookTest, EnterPressesTheMainMenusFocusedButton)
{
    TfrmStart w(context());
    w.FirstUpdateDone = true;
    w.setConfigWindow(&configWindow());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *info = w.findChild<QAbstractButton *>(u"bbInfo"_s);
    info->setFocus(Qt::TabFocusReason);
    bool opened = false;
    testsupport::ModalScript script;
    script.then<TfmAbout>([&](TfmAbout &about) {
        opened = true;
        about.reject();
    });
    QTest::keyClick(info, Qt::Key_Return);
    EXPECT_TRUE(opened) << "Enter did not press \"Informazioni\"";
}

} // namespace
} // namespace looktest
