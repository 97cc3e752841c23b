#pragma once

// Drives a grid's header filter drop-downs the way a user does: a click on a
// section's button, a click on an entry of the list that opens, a click on a
// section's caption to sort.

#include "database/widgets/DataSetGrid.h"
#include "database/widgets/FilterHeaderView.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

// Shows a window (one that opens maximised too) at a given size, so that
// its header sections stand where clicks can reach them.
inline void showForClicks(QWidget &window, const QSize &size)
{
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

inline db::FilterHeaderView *filterHeader(db::DataSetGrid &grid)
{
    return qobject_cast<db::FilterHeaderView *>(grid.horizontalHeader());
}

// The grid's drop-down while it is open, else null.
inline QFrame *openDropDown(db::DataSetGrid &grid)
{
    auto *popup = grid.findChild<QFrame *>(QStringLiteral("headerFilterPopup"));
    return popup && popup->isVisible() ? popup : nullptr;
}

inline QListWidget *dropDownList(db::DataSetGrid &grid)
{
    QFrame *popup = openDropDown(grid);
    return popup ? popup->findChild<QListWidget *>(QStringLiteral("headerFilterList")) : nullptr;
}

inline QLineEdit *dropDownSearch(db::DataSetGrid &grid)
{
    QFrame *popup = openDropDown(grid);
    return popup ? popup->findChild<QLineEdit *>(QStringLiteral("headerFilterSearch")) : nullptr;
}

// Clicks the drop-down button of a column's header section.
inline void clickDropDownButton(db::DataSetGrid &grid, int column)
{
    db::FilterHeaderView *header = filterHeader(grid);
    ASSERT_TRUE(header);
    const QRect button = header->buttonRect(column);
    ASSERT_TRUE(button.isValid()) << "column " << column << " has no drop-down button";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(openDropDown(grid)) << "no drop-down opened for column " << column;
}

// Clicks a column's caption (left of its button): a sort.
inline void clickCaption(db::DataSetGrid &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

// The entries of the open drop-down, in order.
inline QStringList dropDownEntries(db::DataSetGrid &grid)
{
    QStringList texts;
    if (QListWidget *list = dropDownList(grid))
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    return texts;
}

// Clicks an entry of the open drop-down.
inline void clickEntry(db::DataSetGrid &grid, const QString &text)
{
    QListWidget *list = dropDownList(grid);
    ASSERT_TRUE(list) << "no drop-down is open";
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "entry \"" << text.toStdString() << "\" in "
                               << dropDownEntries(grid).join(QStringLiteral(" | ")).toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    EXPECT_FALSE(openDropDown(grid)) << "the drop-down stayed open";
}

// Opens a column's drop-down and picks an entry.
inline void filterColumn(db::DataSetGrid &grid, int column, const QString &entry)
{
    clickDropDownButton(grid, column);
    if (!::testing::Test::HasFatalFailure())
        clickEntry(grid, entry);
}

// The texts a column shows, top to bottom, over every row of the list.
inline QStringList columnTexts(db::DataSetGrid &grid, int column)
{
    QAbstractItemModel *model = grid.model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace testsupport
