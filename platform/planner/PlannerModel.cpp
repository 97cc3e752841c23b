/*
 * Keeps planner items in a vector of slots reached by key through a hash, and enters each slot
 * under every day it covers, so that itemsOn reads one day's entries plus a short list of long
 * items. Every change to an item unindexes its slot first and indexes it again afterwards, because
 * unindex works out the covered days from the item as it stands at that moment. Removed slots are
 * blanked and queued for store to reuse. Each public change emits changed(). Picture indexes live
 * in a separate hash keyed by item key.
 */
#include "platform/planner/PlannerModel.h"

#include <algorithm>

namespace rovenzia {

namespace {

// An item over more days than this is kept in a short list scanned for every
// day instead of being entered under each of its days.
constexpr qint64 maxIndexedDays = 62;

// Wall-clock order: comparing QDateTime values goes through the time zone
// for each pair, which a table of 100,000 items cannot afford.
bool wallClockBefore(const QDateTime &a, const QDateTime &b)
{
    // Dates are compared first and then times, so no time zone work is done.
    const QDate da = a.date();
    const QDate db = b.date();
    return da != db ? da < db : a.time() < b.time();
}

// Ties on start fall back to the key, so items starting together always come out in the same
// order.
bool startsBefore(const PlannerItem *a, const PlannerItem *b)
{
    if (wallClockBefore(a->start, b->start))
        return true;
    if (wallClockBefore(b->start, a->start))
        return false;
    return a->key < b->key;
}

} // namespace

PlannerModel::PlannerModel(QObject *parent)
    : QObject(parent)
{
}

PlannerModel::~PlannerModel() = default;

bool PlannerModel::coveredDays(const PlannerItem &item, QDate *first, QDate *last)
{
    // With no valid start there are no days to index.
    if (!item.start.isValid())
        return false;
    *first = item.start.date();
    *last = *first;
    // An end that is missing or not after the start leaves a one-day item; 10 Mar 22:00 to 11 Mar
    // 00:00 gives last = 10 Mar.
    if (item.end.isValid() && wallClockBefore(item.start, item.end)) {
        // An item ending at midnight does not reach into the next day.
        const QDate endDay = item.end.date();
        *last = item.end.time() == QTime(0, 0) ? endDay.addDays(-1) : endDay;
        *last = std::max(*last, *first);
    }
    return true;
}

void PlannerModel::index(int slot)
{
    QDate first, last;
    if (!coveredDays(m_items[slot], &first, &last))
        return;
    // A span of 62 days or more between first and last (63 covered days and up) goes to m_long.
    if (first.daysTo(last) >= maxIndexedDays) {
        m_long.push_back(slot);
        return;
    }
    // One entry per covered day; 3 Mar to 5 Mar adds the slot to three day lists.
    for (QDate d = first; d <= last; d = d.addDays(1))
        m_byDay[d].push_back(slot);
}

void PlannerModel::unindex(int slot)
{
    QDate first, last;
    if (!coveredDays(m_items[slot], &first, &last))
        return;
    // Unindexing only finds the right entries while the item still holds the dates it was indexed
    // with.
    if (first.daysTo(last) >= maxIndexedDays) {
        std::erase(m_long, slot);
        return;
    }
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const auto it = m_byDay.find(d);
        if (it == m_byDay.end())
            continue;
        std::erase(it->second, slot);
        // Days left with no slots are dropped, so the map holds only days that have items.
        if (it->second.empty())
            m_byDay.erase(it);
    }
}

int PlannerModel::store(const PlannerItem &item)
{
    int slot;
    // A freed slot is reused first, so removals do not grow m_items.
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_items[slot] = item;
    } else {
        slot = static_cast<int>(m_items.size());
        m_items.push_back(item);
    }
    // No check for an existing key is made here; setItem makes it before calling.
    m_slots.insert(item.key, slot);
    index(slot);
    return slot;
}

void PlannerModel::setItems(std::vector<PlannerItem> items)
{
    m_items.clear();
    m_freeSlots.clear();
    m_slots.clear();
    m_byDay.clear();
    m_long.clear();
    m_images.clear();
    m_items.reserve(items.size());
    m_slots.reserve(static_cast<qsizetype>(items.size()));
    for (PlannerItem &item : items) {
        const auto existing = m_slots.constFind(item.key);
        if (existing != m_slots.cend()) { // the later row of a key wins, as setItem would
            unindex(*existing);
            m_items[*existing] = std::move(item);
            index(*existing);
            continue;
        }
        // After a reload the slots are dense: m_freeSlots was cleared and nothing has been removed
        // yet.
        const int slot = static_cast<int>(m_items.size());
        m_items.push_back(std::move(item));
        m_slots.insert(m_items.back().key, slot);
        index(slot);
    }
    emit changed();
}

void PlannerModel::setItem(const PlannerItem &item)
{
    const auto existing = m_slots.constFind(item.key);
    if (existing != m_slots.cend()) {
        unindex(*existing);
        m_items[*existing] = item;
        index(*existing);
    } else {
        store(item);
    }
    emit changed();
}

bool PlannerModel::removeItem(qint64 key)
{
    const auto existing = m_slots.constFind(key);
    if (existing == m_slots.cend())
        return false;
    const int slot = *existing;
    unindex(slot);
    m_slots.erase(existing);
    // The slot is blanked rather than erased, so the slot numbers held by the other items stay
    // correct.
    m_items[slot] = PlannerItem();
    m_freeSlots.push_back(slot);
    m_images.remove(key);
    emit changed();
    return true;
}

void PlannerModel::clear()
{
    // Goes through setItems, so it also drops every picture and emits changed().
    setItems({});
}

const PlannerItem *PlannerModel::item(qint64 key) const
{
    const auto existing = m_slots.constFind(key);
    // The pointer is into m_items, which a later push_back may reallocate.
    return existing == m_slots.cend() ? nullptr : &m_items[*existing];
}

std::vector<const PlannerItem *> PlannerModel::itemsOn(const QDate &day) const
{
    std::vector<const PlannerItem *> result;
    const auto it = m_byDay.find(day);
    if (it != m_byDay.end()) {
        result.reserve(it->second.size());
        for (int slot : it->second)
            result.push_back(&m_items[slot]);
    }
    // Long items are scanned on every call, their covered days worked out again.
    for (int slot : m_long) {
        QDate first, last;
        coveredDays(m_items[slot], &first, &last);
        if (first <= day && day <= last)
            result.push_back(&m_items[slot]);
    }
    // Sorting merges the day entries and the long items into one order.
    std::sort(result.begin(), result.end(), startsBefore);
    return result;
}

void PlannerModel::setImageIndex(qint64 key, int index)
{
    // Unknown keys and unchanged values emit nothing.
    if (!m_slots.contains(key) || imageIndex(key) == index)
        return;
    // Picture 0 is the default that imageIndex returns, so it is not stored.
    if (index == 0)
        m_images.remove(key);
    else
        m_images.insert(key, index);
    emit changed();
}

} // namespace rovenzia

#include "moc_PlannerModel.cpp"
