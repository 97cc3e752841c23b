// Pictures of every window of the program on a workshop's realistic data, at
// the size each opens with, one per tab page and per state worth seeing.
// Runs only when ROVENZIA_SCREENSHOTS names the folder to write them into.
#include "tests/support/Screenshots.h"
#include "tests/look/LookFixture.h"
#include "tests/support/HeaderDropDown.h"
#include "tests/support/WindowParts.h"

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/LookupComboBox.h"
#include "tests/support/WindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace looktest {
namespace {

class Screenshots : public testsupport::ScreenshotFixture<LookTest>
{
protected:
    void save(QWidget &w, const QString &name)
    {
        const QString file = u"finestra-"_s + QString(name).remove(u'&').replace(u' ', u'-');
        EXPECT_TRUE(testsupport::savePicture(w, m_folder, file)) << file.toStdString();
    }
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

// The lists as they show on a 1280x800 and a 1920x1080 screen: a window
// that opens maximised fills the screen below its title bar and the task bar.
TEST_F(Screenshots, ListsOnTwoScreens)
{
    const QStringList lists{u"ricerca clienti"_s, u"stock"_s,  u"magazzino"_s, u"preventivi"_s,
                            u"cambio gomme"_s,    u"richiami"_s, u"agenda"_s,   u"dettaglio preventivo"_s,
                            u"scelta cliente preventivo"_s, u"scelta articolo preventivo"_s};
    for (const QSize screen : {QSize(1280, 740), QSize(1920, 1020)}) {
        for (const Window &window : everyWindow()) {
            if (!lists.contains(window.name))
                continue;
            QWidget *w = window.open();
            showOnScreen(*w, screen);
            const QString size = QString::number(screen.width());
            save(*w, window.name + u' ' + size);
            if (window.name == u"cambio gomme"_s)
                for (QTabWidget *tabs : w->findChildren<QTabWidget *>())
                    for (int i = 1; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        save(*w, window.name + u' ' + tabs->tabText(i).toLower() + u' ' + size);
                    }
            w->hide();
        }
    }
}

// The states worth a look beyond the opening one: the agenda's other views,
// recalls with rows ticked, a standard text chosen in the send dialogs (the
// import connected to an earlier database is one of every window's pictures).
TEST_F(Screenshots, States)
{
    TfrmMainAgenda &planner = agenda();
    showAsOpened(planner);
    testsupport::part<QAction>(planner, u"acWorkWeek"_s)->trigger();
    save(planner, u"agenda settimana lavorativa"_s);
    testsupport::part<QAction>(planner, u"acWeek"_s)->trigger();
    save(planner, u"agenda settimana"_s);
    testsupport::part<QAction>(planner, u"acDay"_s)->trigger();
    planner.hide();

    TfrmRichiami recalls(context());
    showAsOpened(recalls);
    testsupport::part<QPushButton>(recalls, u"btnCerca"_s)->click();
    QAbstractItemModel *rows = testsupport::part<db::DataSetGrid>(recalls, u"AdvgridStock"_s)->model();
    for (int row = 0; row < std::min(2, rows->rowCount()); ++row)
        rows->setData(rows->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    save(recalls, u"richiami selezionati"_s);
    recalls.hide();

    // A standard text chosen in each send dialog.
    const auto chosenText = [this](SendDialog &dialog, const QString &name, const QString &value, const QString &file) {
        dialog.addRecipient(name, value);
        dialog.show();
        dialog.findChild<LookupComboBox *>(u"cbMessaggiPred"_s)->setCurrentIndex(0);
        save(dialog, file);
        dialog.hide();
    };
    TfrmInvioSMS sms(context());
    chosenText(sms, u"D'ANGELO MARIA LUCIA"_s, u"3289876543"_s, u"invio sms testo scelto"_s);
    TfrmInvioEmail mail(context());
    chosenText(mail, u"FERRARI GIULIA"_s, u"giulia.ferrari@example.it"_s, u"invio email testo scelto"_s);
}

// A list filtered on one column with another column's drop-down open: the
// drop-down is its own window, so it is painted onto the list's picture
// where it stands on the screen.
TEST_F(Screenshots, HeaderDropDowns)
{
    const auto withDropDown = [this](QWidget &window, db::DataSetGrid &grid, int filtered, const QString &entry,
                                     int opened, const QString &file) {
        showAsOpened(window);
        window.move(0, 0); // wider than the offscreen screen: the drop-down keeps to the screen's left edge
        testsupport::filterColumn(grid, filtered, entry);
        testsupport::clickDropDownButton(grid, opened);
        QFrame *popup = testsupport::openDropDown(grid);
        ASSERT_TRUE(popup);
        QCoreApplication::processEvents();
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        painter.end();
        EXPECT_TRUE(picture.save(m_folder + u"/finestra-"_s + file + u".png"_s));
        popup->close();
        window.hide();
    };
    TfrmRicercaMagazzino store(context());
    // "Cat." filtered, "Marca" open.
    withDropDown(store, *testsupport::part<db::DataSetGrid>(store, u"DBAdvGrid1"_s), 5, u"V"_s, 1,
                 u"magazzino-filtro"_s);
    // "Targa" filtered, the tick column's entries open.
    TfrmRichiami recalls(context());
    withDropDown(recalls, *testsupport::part<db::DataSetGrid>(recalls, u"AdvgridStock"_s), 1, u"FG482KL"_s, 0,
                 u"richiami-filtro"_s);
}

} // namespace
} // namespace looktest
