#pragma once

#include <QString>
#include <QVariant>

namespace db {

// What a number field holds, for the way the screen shows it: one rule for
// every grid and box, so a depth or a price reads the same in each window.
enum class NumberKind {
    Plain,   // shown as stored
    Depth,   // tread depths in mm: one decimal, "7,5"
    Money,   // prices and amounts: two decimals, "€ 1.234,57" in lists
    Percent, // discounts: two decimals, "33,33", as the printed quote has them
};

NumberKind numberKind(const QString &field);

// The text a list cell shows: depths "8,0", prices and amounts
// "€ 1.234,57", discounts "33,33"; other values as DataSetModel::displayText.
QString cellText(const QString &field, const QVariant &value);

// The text a box shows, which the user may type over: depths "8,0", prices
// and amounts "1.234,57" (no currency sign, so the text reads back as typed).
QString boxText(const QString &field, const QVariant &value);

} // namespace db
