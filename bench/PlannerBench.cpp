// Planner timings: one week with 200 appointments painted while 1,000 and
// 100,000 appointments are indexed (alternated, paired), and the index
// built. With ROVENZIA_SCREENSHOTS naming a folder it also writes
// planner-week.png (a week of overlapping appointments, as on screen),
// planner-day.png and planner-print.png (the printed page).
#include "bench/BenchSupport.h"

#include "platform/planner/Planner.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;
using rovenzia::Planner;
using rovenzia::PlannerItem;
using rovenzia::PlannerModel;

namespace planner_bench {
namespace {

// The week every paint shows. appointments() keeps every other generated appointment out of these
// seven days, so both models hold the same 200 appointments here.
const QDate benchWeek(2025, 5, 5); // a Monday
// Four label colours, picked with random() % 4 in appointment() and by index in sample().
const QColor labelColors[] = {QColor(0xF6, 0x83, 0x16), QColor(0x04, 0xA5, 0xFB), QColor(0x20, 0xCE, 0x16),
                              QColor(0xF6, 0xFD, 0x00)};

// Flushing after each line makes it appear at once even when stdout is a pipe.
void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A slot is half an hour counted from midnight: slot 14 with slots 3 runs from 07:00 to 08:30.
// Every third key also gets a note. The generator is taken by reference, so one seeded sequence
// drives the whole list.
PlannerItem appointment(qint64 key, const QDate &day, int slot, int slots, std::mt19937 &random)
{
    PlannerItem item;
    item.key = key;
    item.start = QDateTime(day, QTime(0, 0)).addSecs(qint64(slot) * 1800);
    item.end = item.start.addSecs(qint64(slots) * 1800);
    item.labelColor = labelColors[random() % 4];
    item.caption = u"Cambio gomme"_s;
    item.customer = u"CLIENTE %1"_s.arg(int(random() % 50000));
    item.plate = u"AB%1CD"_s.arg(int(random() % 1000), 3, 10, QChar(u'0'));
    if (key % 3 == 0)
        item.notes = u"Gomme in deposito, scaffale A%1"_s.arg(int(random() % 40));
    return item;
}

// `count` appointments: 200 in the bench week, the rest spread over ten
// years of working hours (none in that week).
std::vector<PlannerItem> appointments(int count)
{
    // A fixed seed makes each call with the same count give the same appointments, so the 1,000
    // and 100,000 models share identical bench-week items.
    std::mt19937 random(42);
    std::vector<PlannerItem> items;
    items.reserve(count);
    // i % 7 spreads the 200 appointments across the week. Starts fall from slot 14 to 37 (07:00 to
    // 18:30), and each appointment lasts one to three slots.
    for (int i = 0; i < 200; ++i)
        items.push_back(
            appointment(i + 1, benchWeek.addDays(i % 7), 14 + int(random() % 24), 1 + int(random() % 3), random));
    const QDate first(2020, 1, 1);
    const int days = int(first.daysTo(QDate(2029, 12, 31)));
    // A day drawn inside the bench week is skipped and drawn again, so the loop ends with exactly
    // `count` items. Keys continue from size() + 1 and stay unique.
    while (int(items.size()) < count) {
        QDate day = first.addDays(random() % days);
        if (day >= benchWeek && day < benchWeek.addDays(7))
            continue;
        items.push_back(
            appointment(qint64(items.size()) + 1, day, 14 + int(random() % 24), 1 + int(random() % 3), random));
    }
    return items;
}

// Paint times of one round: the first paint after moving to the week (its
// layout and text shaping included) and painting it again.
void paintWeek(Planner &planner, QImage &image, std::vector<double> &first, std::vector<double> &repeat)
{
    // Moving a week ahead and back makes the next render include laying out the week; the second
    // render repeats it without that work. Fifteen passes per call over three rounds give the 45
    // samples per series.
    for (int i = 0; i < 15; ++i) {
        planner.setFirstDate(benchWeek.addDays(7));
        planner.setFirstDate(benchWeek);
        first.push_back(bench::timeIt([&] { planner.render(&image); }));
        repeat.push_back(bench::timeIt([&] { planner.render(&image); }));
    }
}

void runPlannerBench()
{
    std::vector<double> index;
    PlannerModel small, large;
    small.setItems(appointments(1000));
    const std::vector<PlannerItem> many = appointments(100000);
    for (int round = 0; round < 3; ++round) {
        // The copy is made outside the timed lambda and moved in, so only setItems is measured.
        std::vector<PlannerItem> copy = many;
        index.push_back(bench::timeIt([&] { large.setItems(std::move(copy)); }));
    }

    Planner onSmall, onLarge;
    // Both planners get the same size and week. The processEvents after the loop lets them be laid
    // out and shown before any timing.
    for (auto [planner, model] : {std::pair{&onSmall, &small}, std::pair{&onLarge, &large}}) {
        planner->setModel(model);
        planner->resize(1600, 900);
        planner->setDayCount(7);
        planner->setFirstDate(benchWeek);
        planner->show();
    }
    QCoreApplication::processEvents();
    int shown = 0;
    for (int column = 0; column < 7; ++column)
        shown += int(large.itemsOn(benchWeek.addDays(column)).size());
    // One image, sized from the large planner, is reused for both planners; the two are the same
    // size.
    QImage image(onLarge.size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> smallFirst, smallRepeat, largeFirst, largeRepeat;
    for (int round = 0; round < 3; ++round) { // alternated: this machine's speed drifts
        paintWeek(onSmall, image, smallFirst, smallRepeat);
        paintWeek(onLarge, image, largeFirst, largeRepeat);
    }
    // ms formats seconds as milliseconds with two decimals; times pairs the median with the best
    // sample; verdict judges the median against 16 ms.
    const auto ms = [](double seconds) { return QString::number(seconds * 1000, 'f', 2); };
    const auto times = [&](const std::vector<double> &t) {
        return u"%1 ms (best %2)"_s.arg(ms(bench::median(t)), ms(*std::min_element(t.begin(), t.end())));
    };
    const auto verdict = [](const std::vector<double> &t) {
        return bench::median(t) < 0.016 ? u"under 16 ms"_s : u"OVER 16 ms"_s;
    };
    out(u"planner, one week of %1 appointments in a 1600x900 week view (median of 45):"_s.arg(shown));
    out(u"  index 100,000 appointments (a reload)   %1 ms"_s.arg(ms(bench::median(index))));
    out(u"  1,000 indexed:   first paint %1, repaint %2  (%3)"_s.arg(times(smallFirst), times(smallRepeat),
                                                                     verdict(smallFirst)));
    out(u"  100,000 indexed: first paint %1, repaint %2  (%3)"_s.arg(times(largeFirst), times(largeRepeat),
                                                                     verdict(largeFirst)));
}

// `weekday` counts from 1 for the bench week's Monday, so weekday 3 falls two days later.
PlannerItem sample(qint64 key, int weekday, QTime from, QTime to, int label, const QString &caption,
                   const QString &customer, const QString &plate, const QString &notes = {})
{
    PlannerItem item;
    item.key = key;
    item.start = QDateTime(benchWeek.addDays(weekday - 1), from);
    item.end = QDateTime(benchWeek.addDays(weekday - 1), to);
    item.labelColor = labelColors[label];
    item.caption = caption;
    item.customer = customer;
    item.plate = plate;
    item.notes = notes;
    return item;
}

void writeScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    PlannerModel model;
    // Several items overlap on the same day (Monday, Tuesday and Thursday), so the week image
    // shows how side-by-side appointments are laid out.
    model.setItems({
        sample(101, 1, QTime(8, 0), QTime(9, 30), 0, u"Cambio gomme"_s, u"Rossi Mario"_s, u"AB123CD"_s,
               u"Invernali in deposito, scaffale A3"_s),
        sample(102, 1, QTime(8, 30), QTime(10, 0), 1, u"Officina"_s, u"Bianchi S.r.l."_s, u"FG456HI"_s, u"Freni"_s),
        sample(103, 1, QTime(9, 0), QTime(9, 30), 3, u"Tagliando"_s, u"Verdi Anna"_s, u"LM789NO"_s),
        sample(104, 1, QTime(11, 0), QTime(12, 0), 2, u"Revisione"_s, u"Neri Luca"_s, u"PQ012RS"_s),
        sample(105, 2, QTime(7, 30), QTime(8, 30), 0, u"Cambio gomme"_s, u"Esposito Giulia"_s, u"TU345VZ"_s),
        sample(106, 2, QTime(10, 0), QTime(12, 30), 1, u"Officina"_s, u"Autotrasporti Romano"_s, u"BC678DE"_s,
               u"Frizione da sostituire, chiamare prima"_s),
        sample(107, 2, QTime(10, 30), QTime(11, 30), 0, u"Cambio gomme"_s, u"Colombo Paolo"_s, u"EF901GH"_s),
        sample(108, 3, QTime(9, 0), QTime(10, 30), 0, u"Cambio gomme"_s, u"Ricci Sara"_s, u"HI234JK"_s,
               u"Estive nuove"_s),
        sample(109, 3, QTime(14, 0), QTime(15, 0), 2, u"Revisione"_s, u"Marino Franco"_s, u"KL567MN"_s),
        sample(110, 4, QTime(8, 0), QTime(9, 0), 3, u"Tagliando"_s, u"Greco Elena"_s, u"NO890PQ"_s),
        sample(111, 4, QTime(8, 0), QTime(9, 0), 0, u"Cambio gomme"_s, u"Bruno Marco"_s, u"RS123TU"_s),
        sample(112, 4, QTime(8, 30), QTime(10, 0), 1, u"Officina"_s, u"Gallo Chiara"_s, u"UV456WX"_s),
        sample(113, 5, QTime(15, 0), QTime(17, 30), 1, u"Officina"_s, u"Conti S.p.A."_s, u"XY789ZA"_s,
               u"Tre furgoni"_s),
        sample(114, 6, QTime(9, 0), QTime(11, 0), 0, u"Cambio gomme"_s, u"De Luca Anna"_s, u"ZA012BC"_s),
    });
    model.setImageIndex(104, 2);
    model.setImageIndex(106, 4);

    Planner planner;
    planner.setModel(&model);
    planner.resize(1400, 760);
    planner.setDayCount(7);
    planner.setFirstDate(benchWeek);
    planner.show();
    QCoreApplication::processEvents();
    planner.setSelectedItem(106);
    planner.setCellSelection(4, 20, 22);
    planner.grab().save(folder + u"/planner-week.png"_s);

    // The same model is drawn as a single day at half the width for the day image.
    planner.setDayCount(1);
    planner.setFirstDate(benchWeek);
    planner.resize(700, 760);
    QCoreApplication::processEvents();
    planner.grab().save(folder + u"/planner-day.png"_s);

    planner.setDayCount(7);
    QImage page(1684, 1190, QImage::Format_RGB32); // A4 landscape at 144 dpi
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // Painting into the page rectangle shrunk by 40 pixels on every side leaves a margin.
        planner.paint(painter, page.rect().adjusted(40, 40, -40, -40));
    }
    page.save(folder + u"/planner-print.png"_s);
    out(u"planner screenshots written to %1"_s.arg(folder));
}

// The timings always run; the screenshots are written only when ROVENZIA_SCREENSHOTS is set and
// not empty.
const bench::Registrar plannerBench("planner week paint", [] {
    runPlannerBench();
    const QString folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
    if (!folder.isEmpty())
        writeScreenshots(folder);
});

} // namespace
} // namespace planner_bench
