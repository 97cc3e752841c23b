/*
 * Keeps each appointment's span of days so the appointments touching a range of shown days are
 * found without a full scan. Spans of up to 62 days go into m_days, sorted by first day and then
 * key. Longer spans go into m_longEvents, which every query reads in full. m_longestSpan records
 * the widest span in m_days, so a query can start its binary search that many days before the
 * range. build refills the index, put and remove change one key, and forEachBetween only reads.
 */
#include "agenda/AgendaDayIndex.h"

#include <algorithm>
#include <limits>

namespace agenda {

namespace {

// Beyond this many days an appointment is kept out of the day index and
// looked at for every shown range instead.
constexpr qint64 maxIndexedSpan = 62;

bool entryBefore(const DayIndex::Entry &a, const DayIndex::Entry &b)
{
    // This is the order m_days is sorted and searched in; the key breaks ties, so entries that
    // share a first day keep a fixed order.
    return a.first != b.first ? a.first < b.first : a.key < b.key;
}

} // namespace

void DayIndex::clear()
{
    m_days.clear();
    m_longEvents.clear();
}

void DayIndex::build(std::vector<Entry> entries)
{
    m_days.clear();
    m_longEvents.clear();
    // The widest span only grows while entries are added, so a rebuild starts it again from zero.
    m_longestSpan = 0;
    m_days.reserve(entries.size());
    for (const Entry &entry : entries) {
        // The span is last minus first. For example, days 100 to 162 give 62 and are indexed,
        // while 100 to 163 give 63 and go to the long list.
        if (entry.last - entry.first > maxIndexedSpan) {
            m_longEvents.push_back(entry);
            continue;
        }
        m_longestSpan = std::max(m_longestSpan, entry.last - entry.first);
        m_days.push_back(entry);
    }
    // One sort after all the pushes, rather than an ordered insert for each entry.
    std::sort(m_days.begin(), m_days.end(), entryBefore);
}

void DayIndex::put(const Entry &entry)
{
    // Dropping the key's old entry first makes put a replace; for a new key nothing is dropped.
    remove(entry.key);
    if (entry.last - entry.first > maxIndexedSpan) {
        m_longEvents.push_back(entry);
    } else {
        // Neither put nor remove ever lowers the widest span, so a query may begin its search
        // earlier than it needs to and then filters the extra entries out.
        m_longestSpan = std::max(m_longestSpan, entry.last - entry.first);
        // Inserting at the upper bound keeps m_days in entryBefore order without a re-sort.
        m_days.insert(std::upper_bound(m_days.begin(), m_days.end(), entry, entryBefore), entry);
    }
}

void DayIndex::remove(qint64 key)
{
    const auto sameKey = [key](const Entry &e) { return e.key == key; };
    std::erase_if(m_longEvents, sameKey);
    // Only the first entry in m_days with this key is erased.
    const auto it = std::find_if(m_days.begin(), m_days.end(), sameKey);
    if (it != m_days.end())
        m_days.erase(it);
}

void DayIndex::forEachBetween(qint64 first, qint64 last, const std::function<void(const Entry &)> &visit) const
{
    const auto visitShown = [&](const Entry &entry) {
        // Overlap test: the entry starts no later than the range's end and ends no earlier than
        // its start.
        if (entry.first <= last && entry.last >= first)
            visit(entry);
    };
    // Those starting from the longest indexed span before the first day.
    const Entry from{first - m_longestSpan, 0, std::numeric_limits<qint64>::min()};
    // Key min puts the search at the first entry starting on or after first minus the widest span.
    // With days 200 to 206 and a widest span of 5, the search starts at day 195. The loop stops at
    // the first entry starting after day 206.
    for (auto it = std::lower_bound(m_days.begin(), m_days.end(), from, entryBefore);
         it != m_days.end() && it->first <= last; ++it)
        visitShown(*it);
    // Long appointments are not sorted, so each one is tested.
    for (const Entry &entry : m_longEvents)
        visitShown(entry);
}

} // namespace agenda
