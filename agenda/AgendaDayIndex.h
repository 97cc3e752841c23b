#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

namespace agenda {

// The days each appointment covers, kept in order of first day so that the
// appointments of a few shown days are found without reading every row.
class DayIndex
{
public:
    // The days an appointment covers.
    struct Entry
    {
        qint64 first; // Julian days
        qint64 last;
        qint64 key;
    };

    void clear();
    // Replaces the whole index.
    void build(std::vector<Entry> entries);
    // Adds the appointment's entry in place of the one it had.
    void put(const Entry &entry);
    void remove(qint64 key);
    // Calls `visit` for every appointment on a day from `first` to `last`.
    void forEachBetween(qint64 first, qint64 last, const std::function<void(const Entry &)> &visit) const;

private:
    std::vector<Entry> m_days;       // by first day, then key
    std::vector<Entry> m_longEvents; // over more days than an index step should scan
    qint64 m_longestSpan = 0;        // of those in m_days, in days
};

} // namespace agenda
