#pragma once

#include "core/StockQuery.h"

#include <QString>
#include <optional>

// The SQL of the recall and messaging windows: the recall search on the
// shared stock query, and the standard texts. Every typed value is bound.
namespace messaging {

// The recall search's filters: the stock list's, the contact a customer must
// have, and the tread-depth range.
struct RecallFilter
{
    enum class Contact { All, EmailOnly, MobileOnly };

    stock::StockFilter stock;
    Contact contact = Contact::All;
    // Tread depths in millimetres, already read as numbers; none for an empty bound.
    std::optional<double> wearFrom, wearTo;
};

// Base text, the shared filters with inclusive location bounds, the contact
// and the tread-depth lines; no ORDER BY.
stock::StockSql recallSearchSql(const RecallFilter &filter);

// A tread depth as typed: digits with a decimal comma (or point), at least 0.
// Empty text, or blanks, is no bound; anything else that is not such a number
// gives an error.
struct WearBound
{
    bool valid = true;
    std::optional<double> value;
};
WearBound parseWearBound(const QString &text);

// ---- standard texts: both tables are read whole, by label; rows are
// addressed by their previous label.
struct StandardTextSql
{
    QString select, insert, modify, remove;
};
const StandardTextSql &smsTextsSql();
const StandardTextSql &mailTextsSql();

} // namespace messaging
