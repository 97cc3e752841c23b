#pragma once

// Widgets driven as the user drives them: clicks on header sections, cells
// and check boxes, typing into the cell editor that a click opens, dates
// typed into date boxes.

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

namespace testsupport {

// A click on a column's header section (sorts, where the grid sorts). It
// comes after a pause, so that two clicks on one section are two clicks,
// not a double-click.
inline void clickHeader(QTableView *view, int column)
{
    QHeaderView *header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2),
                      QApplication::doubleClickInterval() + 50);
}

// A click in the middle of a cell (makes it current).
inline void clickCell(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// A click on a cell's check box.
inline void clickCheckBox(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    if (!index.data(Qt::DisplayRole).toString().isEmpty())
        option.features |= QStyleOptionViewItem::HasDisplay;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// The editor open on a cell, if any.
inline QWidget *cellEditor(QAbstractItemView *view, const QModelIndex &index)
{
    return view->indexWidget(index);
}

// Double-clicks a cell, replaces the editor's text with `text` and ends with
// `end` (Enter by default; Qt::Key_unknown leaves the editor open).
inline bool typeInCell(QAbstractItemView *view, const QModelIndex &index, const QString &text,
                       Qt::Key end = Qt::Key_Return)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    if (!cellEditor(view, index)) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (!cellEditor(view, index))
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QWidget *editor = cellEditor(view, index);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    if (end != Qt::Key_unknown) {
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents(); // a delegate may commit through a queued call
    }
    return true;
}

// Types a date and time into the box, as its display format shows them.
inline void typeDateTime(QDateTimeEdit *edit, const QDateTime &when)
{
    // Keys reach a box with the focus, in the active window.
    QWidget *window = edit->window();
    if (!window->isActiveWindow()) {
        window->show();
        QApplication::setActiveWindow(window);
        (void)QTest::qWaitForWindowActive(window);
    }
    // Tabbing into the box selects its first section; each section typed in
    // full moves on to the next.
    edit->clearFocus();
    edit->setFocus(Qt::TabFocusReason);
    QString digits = when.toString(edit->displayFormat());
    digits.removeIf([](QChar c) { return !c.isDigit(); });
    QTest::keyClicks(edit, digits);
}

inline void typeDate(QDateTimeEdit *edit, QDate day)
{
    typeDateTime(edit, day.startOfDay());
}

} // namespace testsupport
