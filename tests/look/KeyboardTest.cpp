// The keyboard in every window, with real key events: Tab goes round every
// control group by group, as a form is read,
// Esc does in every search list what the search lists do, Enter presses the
// main menu's focused button.
#include "tests/look/LookFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WindowParts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>

namespace looktest {
namespace {

// The control that has the focus: a grid for the editor open in one of its cells.
QWidget *controlOf(QWidget *focus, const QWidget &window)
{
    for (QWidget *w = focus; w && w != &window; w = w->parentWidget())
        if (auto *grid = qobject_cast<QAbstractItemView *>(w))
            return grid;
    return focus;
}

// The controls Tab reaches, from the one with the focus until one comes back.
// Tab moves from cell to cell in a grid one types into, and out of it after
// the last cell.
QList<QWidget *> tabCycle(QWidget &w)
{
    QList<QWidget *> seen;
    QWidget *focus = QApplication::focusWidget();
    for (int press = 0; press < 1000 && focus; ++press) {
        QWidget *control = controlOf(focus, w);
        if (seen.isEmpty() || seen.last() != control) {
            if (seen.contains(control))
                return seen.mid(seen.indexOf(control));
            seen << control;
        }
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus && focus->window() != &w)
            break;
    }
    return seen;
}

QString describe(const QList<QWidget *> &cycle)
{
    QStringList names;
    for (const QWidget *w : cycle)
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names.join(u" -> "_s);
}

// Whether Tab should stop at `w`: a control the user sees, can use and can
// type into or press (a part of a combo, a spin box or a list goes with it).
bool shouldStop(const QWidget *w, const QWidget *window)
{
    if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    if (qobject_cast<const QTabWidget *>(w) || qobject_cast<const QScrollArea *>(w)
        || (qobject_cast<const QGroupBox *>(w) && !static_cast<const QGroupBox *>(w)->isCheckable()))
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(w); line && line->isReadOnly())
        return false;
    for (const QWidget *a = w->parentWidget(); a && a != window; a = a->parentWidget())
        if ((a->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QScrollArea *>(a)
            && !qobject_cast<const QGroupBox *>(a) && !qobject_cast<const QTabWidget *>(a)
            && !qobject_cast<const QStackedWidget *>(a))
            return false;
    return true;
}

// Each window and each of its tab pages, Tab pressed from the first control
// until the focus comes back: it comes back to where it started (a closed
// ring), it reaches every control and every button, and never a read-only line.
TEST_F(LookTest, TabGoesRoundEveryControlOfEveryWindowAndComesBack)
{
    QStringList offenders;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        ASSERT_TRUE(showActive(*w)) << window.name.toStdString();
        QList<QTabWidget *> tabs = w->findChildren<QTabWidget *>();
        const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
        for (int page = 0; page < pages; ++page) {
            const QString where = window.name + u" (page "_s + QString::number(page) + u"): "_s;
            if (!tabs.isEmpty()) {
                tabs.first()->setCurrentIndex(page);
                QCoreApplication::processEvents();
                // Into the page, as a user does after choosing its tab.
                tabs.first()->tabBar()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(tabs.first()->tabBar(), Qt::Key_Tab);
            }
            if (!QApplication::focusWidget())
                QTest::keyClick(w, Qt::Key_Tab);
            QWidget *start = controlOf(QApplication::focusWidget(), *w);
            const QList<QWidget *> cycle = tabCycle(*w);
            if (cycle.isEmpty() || cycle.first() != start)
                offenders << where + u"Tab never comes back to "_s + (start ? start->objectName() : QString())
                                 + u"\n    "_s + describe(cycle);
            QStringList missed;
            for (QWidget *control : w->findChildren<QWidget *>())
                if (shouldStop(control, w) && !cycle.contains(control))
                    missed << (control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                               : control->objectName());
            if (!missed.isEmpty())
                offenders << where + u"never reached: "_s + missed.join(u", "_s) + u"\n    "_s + describe(cycle);
            for (QWidget *control : cycle)
                if (auto *line = qobject_cast<QLineEdit *>(control); line && line->isReadOnly())
                    offenders << where + u"stops at the read-only "_s + line->objectName();
        }
        w->hide();
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

// Tab follows the groups of a form: down the fields of a group (a label's
// field, then the next row), the buttons beside it, then the next group.
TEST_F(LookTest, TabFollowsTheGroupsOfTheForms)
{
    struct Case
    {
        QString window;
        QString page; // the tab page shown, if any
        QString first;
        QString order; // from `first`, one way round
    };
    const QList<Case> cases{
        {u"veicoli cliente"_s, QString(), u"teMarca"_s,
         u"teMarca teModello cbLarghezza cbAltezza cbRaggio cbCategoria btnReset btnNuovo btnElimina btnChiudi "
         u"gridVeicoliCliente btnModificaMontate btnStampaMontate btnModificaStock btnStampaStock "
         u"btnStampaCertificato"_s},
        // The status line is read-only and passed over; the buttons come after the fields.
        {u"configurazione"_s, u"tsAzienda"_s, u"edDatasource"_s,
         u"edDatasource edCatalog edUsername edPassword btnConnect qt_tabwidget_tabbar edRagSoc edIndirizzo "
         u"edLocalita edCap edProv edTelefono edFax edEmail edSitoWeb cbUseLogin btnEsci"_s},
        // The quote's block, then the customer's beside it.
        {u"dettaglio preventivo"_s, QString(), u"teDataPrev"_s,
         u"teDataPrev cbUtente cbTarga teCodCliente teRagSociale btnLookupCliente teIndirizzo teLocalita teCap "
         u"teProv tePIva teCodFiscale teTelefono teCellulare teEmail teNote btnNuovaRiga btnEliminaRiga "
         u"gridRighePrev btnStampa btnAnnulla btnSalva"_s},
        {u"dettaglio cliente"_s, QString(), u"teRagSociale"_s,
         u"teRagSociale teNome teNomeBreve teIndirizzo teCap teLocalita teProvincia teCF tePIva teTelefono "
         u"teCellulare teEmail btnCancel btnOk"_s},
        // The customer's and vehicle's lines are read-only; the buttons of the group after its fields.
        {u"appuntamento"_s, QString(), u"teSubject"_s,
         u"teSubject teRagSociale teTarga btnClearCliente btnCambioGomme tpStart tpFinish BitBtn1 meNotes btnFirst "
         u"btnPrior btnNext btnLast btnOk btnCancel"_s},
    };
    QStringList wrong;
    for (const Window &window : everyWindow()) {
        for (const Case &c : cases) {
            if (c.window != window.name)
                continue;
            QWidget *w = window.open();
            ASSERT_TRUE(showActive(*w)) << c.window.toStdString();
            if (!c.page.isEmpty()) {
                auto *tabs = w->findChildren<QTabWidget *>().first();
                tabs->setCurrentWidget(testsupport::part<QWidget>(*w, c.page));
                QCoreApplication::processEvents();
            }
            auto *first = w->findChild<QWidget *>(c.first);
            if (!first) {
                wrong << c.window + u": no "_s + c.first;
                continue;
            }
            first->setFocus(Qt::TabFocusReason);
            QStringList names;
            for (QWidget *control : tabCycle(*w))
                names << (control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                          : control->objectName());
            if (names.join(u' ') != c.order)
                wrong << c.window + u":\n    expected "_s + c.order + u"\n    tabbed   "_s + names.join(u' ');
            w->hide();
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// One Tab leaves a date or time box, in every window (the appointment's two
// boxes included); within a box the next part is still reached by typing
// the separator.
TEST_F(LookTest, OneTabLeavesEveryDateAndTimeBox)
{
    QStringList wrong;
    int boxes = 0;
    for (const Window &window : everyWindow()) {
        QWidget *w = window.open();
        if (!showActive(*w))
            continue;
        for (QDateTimeEdit *box : w->findChildren<QDateTimeEdit *>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            ++boxes;
            box->setFocus(Qt::TabFocusReason);
            box->setCurrentSectionIndex(0);
            QTest::keyClick(box, Qt::Key_Tab);
            if (QApplication::focusWidget() == box)
                wrong << window.name + u" - "_s + box->objectName() + u": Tab stays in the box"_s;
            box->setFocus(Qt::TabFocusReason);
            box->setCurrentSectionIndex(0);
            const QString separator = box->displayFormat().contains(u'/') ? u"/"_s : u":"_s;
            if (box->sectionCount() > 1) {
                QTest::keyClicks(box, separator);
                if (box->currentSectionIndex() != 1)
                    wrong << window.name + u" - "_s + box->objectName() + u": the separator does not move on"_s;
            }
        }
        w->hide();
    }
    EXPECT_GE(boxes, 3); // the quote's date, the appointment's start and end
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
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
            ASSERT_TRUE(showActive(*w)) << c.window.toStdString();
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
