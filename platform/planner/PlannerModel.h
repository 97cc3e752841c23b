#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

namespace rovenzia {

// One appointment as the planner shows it.
struct PlannerItem
{
    qint64 key = 0;
    QDateTime start;
    QDateTime end;
    bool allDay = false; // fills the whole of every day it covers
    QColor labelColor;   // an invalid colour paints white
    QString caption;
    QString customer;
    QString plate;
    QString notes;
};

// The planner's items, indexed by the days they cover: showing a week reads
// that week's entries only, however many items the model holds.
class PlannerModel : public QObject
{
    Q_OBJECT
public:
    explicit PlannerModel(QObject *parent = nullptr);
    ~PlannerModel() override;

    // Replaces every item: a reload, so every item shows picture 0 again.
    void setItems(std::vector<PlannerItem> items);
    // Adds the item, or replaces the one with the same key (its picture stays).
    void setItem(const PlannerItem &item);
    // False when no item has the key.
    bool removeItem(qint64 key);
    void clear();

    int count() const { return static_cast<int>(m_slots.size()); }
    // Null when no item has the key; valid until the model next changes.
    const PlannerItem *item(qint64 key) const;
    // The items that cover some part of the day, by start and then key;
    // valid until the model next changes.
    std::vector<const PlannerItem *> itemsOn(const QDate &day) const;

    // The picture on an item, 0 to 5. It lives here only: a reload from the
    // table shows picture 0 again.
    int imageIndex(qint64 key) const { return m_images.value(key, 0); }
    void setImageIndex(qint64 key, int index);

    // The first and last day an item shows on; false for an item without a
    // valid start, which shows nowhere.
    static bool coveredDays(const PlannerItem &item, QDate *first, QDate *last);

signals:
    // Any change: the planner lays its shown days out again.
    void changed();

private:
    void index(int slot);
    void unindex(int slot);
    int store(const PlannerItem &item);

    std::vector<PlannerItem> m_items; // slots; removed ones are reused
    std::vector<int> m_freeSlots;
    QHash<qint64, int> m_slots; // key -> slot
    std::map<QDate, std::vector<int>> m_byDay;
    std::vector<int> m_long; // items over many days, kept out of the day index
    QHash<qint64, int> m_images;
};

} // namespace rovenzia
