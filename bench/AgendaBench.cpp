// Agenda timings on 1,000 and 100,000 appointments over ten years, 200 of
// them in one week: opening the agenda on today against reading the same
// table through the raw API (paired runs), view switches and previous/next,
// and painting that week. A second entry, "agenda screenshots", writes
// agenda-week.png, agenda-editor.png and agenda-labels.png into the folder
// ROVENZIA_SCREENSHOTS names.
#include "bench/BenchSupport.h"

#include "agenda/AgendaQuery.h"
#include "agenda/EventEditorU.h"
#include "agenda/MainU.h"
#include "agenda/PersLabelsU.h"
#include "core/AppContext.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/Statement.h"
#include "platform/planner/Planner.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace agenda_bench {
namespace {

// Monday 5 May 2025. The generated database puts its 200 dense appointments in this week.
const QDate benchWeek(2025, 5, 5); // a Monday
// Wednesday of the bench week. AgendaRun's clock returns this day at 10:00, so VaiAOggi lands
// inside the dense week.
const QDate benchToday = benchWeek.addDays(2);

void out(const QString &line)
{
    // Each line is flushed straight away, so progress shows even when stdout is a pipe and fully
    // buffered.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// `events` appointments in working hours: 200 in the bench week, the rest
// spread over 2020 to 2029 outside it; a third with notes, four label
// colours, 5,000 customers with a vehicle each.
QString agendaDatabase(int events)
{
    // ROVENZIA_BINARY_DIR comes from the build. Databases are cached here per size, so only the
    // first run pays for generating them.
    const QString dir = QStringLiteral(ROVENZIA_BINARY_DIR "/bench-data");
    QDir().mkpath(dir);
    const QString path = dir + u"/agenda-%1.fdb"_s.arg(events);
    if (QFile::exists(path))
        return path;
    out(u"generating %1 appointments..."_s.arg(events));
    // The database is built under a ".new" name and renamed only after it is closed. An
    // interrupted run therefore leaves no file at `path` for a later run to reuse half-filled.
    const QString work = bench::createDatabase(path + u".new"_s);
    {
        db::Database database;
        database.setDatabaseName(work);
        database.open();
        // Customer codes are zero-padded to five digits, "00001" to "05000", and each customer has
        // one vehicle whose plate is "AB" followed by the same code.
        bench::runBlock(database, u"execute block as declare i integer = 1; begin "
                                  u"while (i <= 5000) do begin "
                                  u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, TELEFONO) "
                                  u"values (lpad(:i, 5, '0'), 'CLIENTE NUMERO ' || :i, '02 ' || (1000000 + :i)); "
                                  u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) "
                                  u"values ('AB' || lpad(:i, 5, '0'), lpad(:i, 5, '0'), 'FIAT', 'PANDA'); "
                                  u"i = i + 1; end end"_s);
        // Rows 1 to 200 fall on benchWeek plus (i mod 7) days. The rest are spread from
        // 2020-01-01, and any of them that land in the bench week move one week later. Start times
        // run from 07:00 to 18:30 in half-hour steps, and lengths are 30, 60 or 90 minutes.
        // Example: i = 1 gives Tuesday, 13:30 to 14:30, customer 00002, no note, since only rows
        // with i mod 3 = 0 have one.
        bench::runBlock(
            database, u"execute block as "
                      u"declare i integer = 1; declare d date; declare s timestamp; declare c integer; "
                      u"begin while (i <= %1) do begin "
                      u"  if (i <= 200) then "
                      u"    d = dateadd(mod(i, 7) day to date '%2'); "
                      u"  else begin "
                      u"    d = dateadd(mod(i * 7919, 3652) day to date '2020-01-01'); "
                      u"    if (d >= date '%2' and d < dateadd(7 day to date '%2')) then d = dateadd(7 day to d); "
                      u"  end "
                      u"  s = dateadd((14 + mod(i * 13, 24)) * 30 minute to cast(d as timestamp)); "
                      u"  c = mod(i, 5000) + 1; "
                      u"  insert into AGD_EVENTS (ID, EVENT_START, EVENT_FINISH, CAPTION, MESSAGE, LABELCOLOR, "
                      u"    TARGA, RAGSOCIALE, IDCLIENTE) values (:i, :s, dateadd((1 + mod(:i, 3)) * 30 minute to :s), "
                      u"    'Cambio gomme', case when mod(:i, 3) = 0 then 'Gomme in deposito, scaffale A' || "
                      u"mod(:i, 40) else null end, "
                      u"    case mod(:i, 4) when 0 then 1475574 when 1 then 16491780 when 2 then 1494560 "
                      u"else 65014 end, "
                      u"    'AB' || lpad(:c, 5, '0'), 'CLIENTE NUMERO ' || :c, lpad(:c, 5, '0')); "
                      u"  i = i + 1; "
                      u"end end"_s.arg(events)
                          .arg(benchWeek.toString(u"yyyy-MM-dd"_s)));
        database.close();
    }
    QFile::rename(work, path);
    return path;
}

// The agenda as the program has it: a connection, the context with today
// fixed, the label store and the window.
struct AgendaRun
{
    explicit AgendaRun(const QString &path)
    {
        database.setDatabaseName(path);
        database.open();
        // The context is built on this connection, which is declared first and so is destroyed
        // after everything that uses it.
        context = std::make_unique<rovenzia::AppContext>(database);
        // A fixed clock makes "today" the bench Wednesday on every run.
        context->setClock([] { return QDateTime(benchToday, QTime(10, 0)); });
        labels = std::make_unique<TfrmPersLabels>(*context);
        agenda = std::make_unique<TfrmMainAgenda>(*context);
        agenda->setLabelStore(labels.get());
        // Clears any maximized or minimized state, so the resize below sets the size the timings
        // paint at.
        agenda->setWindowState(Qt::WindowNoState);
        agenda->resize(1600, 900);
        agenda->show();
        // Lets the show and first layout finish before anything is timed.
        QCoreApplication::processEvents();
    }
    ~AgendaRun()
    {
        // The agenda goes first, since it reads from the label store, and both go before the
        // context they were built on.
        agenda.reset();
        labels.reset();
        context.reset();
    }
    db::Database database;
    std::unique_ptr<rovenzia::AppContext> context;
    std::unique_ptr<TfrmPersLabels> labels;
    std::unique_ptr<TfrmMainAgenda> agenda;
};

QString ms(double seconds)
{
    // Seconds to milliseconds with two decimals: 0.0123 gives "12.30".
    return QString::number(seconds * 1000, 'f', 2);
}

QString spread(const std::vector<double> &t)
{
    // Needs at least one sample.
    return u"median %1 ms, best %2, worst %3"_s.arg(ms(bench::median(t)), ms(*std::min_element(t.begin(), t.end())),
                                                    ms(*std::max_element(t.begin(), t.end())));
}

// Wall and CPU times of repeated runs.
struct Samples
{
    std::vector<double> wall, cpu;
    void add(const bench::Timing &t)
    {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    QString text() const { return u"%1; CPU median %2 ms"_s.arg(spread(wall), ms(bench::median(cpu))); }
    // The verdict on the CPU median: the wall time on a machine shared by
    // several builds measures the load more than the work.
    QString verdict(double limit) const
    {
        // A limit of 0.050 prints as "50 ms"; the verdict is "under" only when the CPU median is
        // strictly below the limit.
        const QString bound = QString::number(limit * 1000, 'f', 0) + u" ms"_s;
        return bench::median(cpu) < limit ? u"under "_s + bound : u"OVER "_s + bound;
    }
};

// This machine is shared: the load says how far to trust a worst case.
QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    // The first three fields of /proc/loadavg, the 1-, 5- and 15-minute averages. The text is
    // empty when the file cannot be read.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

void openingBench(const QString &path, int events)
{
    bench::RawClient raw(path);
    AgendaRun run(path);
    TfrmMainAgenda &agenda = *run.agenda;
    // The agenda starts closed, so every timed opening does the full open.
    agenda.ApriDati(false);
    const QString sql = agenda::eventsSql();
    Samples rawTimes, agendaTimes;
    std::vector<double> ratios, cpuRatios;
    int rows = 0;
    // Seven pairs: rounds 0, 2, 4 and 6 open the agenda first, rounds 1, 3 and 5 read raw first.
    // Each pair gives one ratio, and the medians of those ratios are reported.
    for (int round = 0; round < 7; ++round) { // paired and alternated: this machine's speed drifts
        bench::Timing r, a;
        const auto readRaw = [&] { r = bench::timeBoth([&] { rows = raw.fetchAll(sql, true); }); };
        const auto openAgenda = [&] {
            a = bench::timeBoth([&] {
                agenda.ApriDati(true);
                agenda.VaiAOggi();
            });
            // Closing is outside the timed part, so each round measures only opening and moving to
            // today.
            agenda.ApriDati(false);
        };
        if (round % 2) {
            readRaw();
            openAgenda();
        } else {
            openAgenda();
            readRaw();
        }
        rawTimes.add(r);
        agendaTimes.add(a);
        // A ratio of 1.2 or less is reported as within; agenda 12 ms against raw 10 ms gives 1.20.
        ratios.push_back(a.wall / r.wall);
        cpuRatios.push_back(a.cpu / r.cpu);
    }
    const auto within = [](double ratio) {
        return QString::number(ratio, 'f', 2) + (ratio <= 1.2 ? u" (within 1.2)"_s : u" (OVER 1.2)"_s);
    };
    out(u"opening the agenda on today, %1 appointments (%2 rows read):"_s.arg(events).arg(rows));
    out(u"  raw API, rows and notes read: %1"_s.arg(rawTimes.text()));
    out(u"  agenda (table, planner items, grid, customer and vehicles): %1"_s.arg(agendaTimes.text()));
    out(u"  paired ratio agenda/raw: median wall %1, median CPU %2"_s.arg(within(bench::median(ratios)),
                                                                          within(bench::median(cpuRatios))));
}

void navigationBench(const QString &path, int events)
{
    AgendaRun run(path);
    TfrmMainAgenda &agenda = *run.agenda;
    agenda.ApriDati(true);
    agenda.VaiAOggi();
    // Finds the planner part by object name. The image matches its size, so each render is an
    // off-screen paint of the whole planner.
    rovenzia::Planner &planner = *testsupport::part<rovenzia::Planner>(agenda, u"DBPlanner"_s);
    QImage image(planner.size(), QImage::Format_ARGB32_Premultiplied);
    auto *next = planner.findChild<QToolButton *>(u"nextButton"_s);
    auto *previous = planner.findChild<QToolButton *>(u"previousButton"_s);

    // Each step as the user meets it: the command, then the planner painted.
    Samples views, moves;
    // Ten rounds give 30 view-switch samples and 40 move samples. The moves go next, previous,
    // previous, next, so each round ends on the week it started from.
    for (int round = 0; round < 10; ++round) {
        for (QAction *view :
             {testsupport::part<QAction>(agenda, u"acDay"_s), testsupport::part<QAction>(agenda, u"acWorkWeek"_s),
              testsupport::part<QAction>(agenda, u"acWeek"_s)})
            views.add(bench::timeBoth([&] {
                view->trigger();
                planner.render(&image);
            }));
        for (QToolButton *button : {next, previous, previous, next})
            moves.add(bench::timeBoth([&] {
                button->click();
                planner.render(&image);
            }));
    }
    out(u"%1 appointments, view switch and paint: %2 (%3)"_s.arg(events).arg(views.text(), views.verdict(0.050)));
    out(u"%1 appointments, previous/next and paint: %2 (%3)"_s.arg(events).arg(moves.text(), moves.verdict(0.050)));

    // The bench week in the seven-day view: the first paint after moving to
    // it (layout and text shaping) and painting it again.
    testsupport::part<QAction>(agenda, u"acWeek"_s)->trigger();
    // Counts what the day source holds for each of the seven days, which is the number of items
    // the paint has to draw.
    int shown = 0;
    for (int column = 0; column < 7; ++column)
        shown += int(testsupport::part<rovenzia::PlannerModel>(agenda, u"DBDaySource"_s)
                         ->itemsOn(benchWeek.addDays(column))
                         .size());
    Samples first, repeat;
    for (int round = 0; round < 20; ++round) {
        // Moving a week away and back each round makes the first render after it a paint of a
        // freshly shown week; the second render repaints the same week unchanged.
        agenda.VaiAData(benchWeek.addDays(7));
        agenda.VaiAData(benchWeek);
        first.add(bench::timeBoth([&] { planner.render(&image); }));
        repeat.add(bench::timeBoth([&] { planner.render(&image); }));
    }
    out(u"%1 appointments, week of %2 painted at %3x%4:"_s.arg(events)
            .arg(shown)
            .arg(planner.width())
            .arg(planner.height()));
    out(u"  first: %1 (%2)"_s.arg(first.text(), first.verdict(0.016)));
    out(u"  again: %1 (%2)"_s.arg(repeat.text(), repeat.verdict(0.016)));
}

void runAgendaBench()
{
    // The label store writes its defaults: into a folder of the bench's own.
    QTemporaryDir config;
    // qgetenv gives a null array when the variable is unset. The end of the function uses that to
    // unset it again rather than set it empty.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    out(u"load average: "_s + loadAverage());
    // Smaller database first; each is generated on first use and reused afterwards.
    for (const int events : {1000, 100000}) {
        const QString path = agendaDatabase(events);
        openingBench(path, events);
        navigationBench(path, events);
    }
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

// ---- screenshots -------------------------------------------------------------

void fillScreenshotData(db::Database &database)
{
    // Fills a small, readable data set: five customers, six vehicles, one tyre row, and twelve
    // appointments from Monday to Saturday of the bench week.
    db::Statement customer(database);
    customer.prepare(u"insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, TELEFONO, CELLULARE, INDIRIZZO, CAP, "
                     u"LOCALITA, PROVINCIA) values (:c, :n, :t, :m, :a, :z, :l, :p)"_s);
    const QList<QStringList> customers = {
        {u"00001"_s, u"ROSSI MARIO"_s, u"02 8056712"_s, u"3471234567"_s, u"VIA GIUSEPPE GARIBALDI 112"_s, u"20121"_s,
         u"MILANO"_s, u"MI"_s},
        {u"00002"_s, u"D'ANGELO LUCIA"_s, u"0862 22341"_s, u"3289876543"_s, u"PIAZZA DEL DUOMO 3"_s, u"67100"_s,
         u"L'AQUILA"_s, u"AQ"_s},
        {u"00003"_s, u"AUTOTRASPORTI BERGAMASCHI S.R.L."_s, u"035 318822"_s, QString(), u"VIA DELL'INDUSTRIA 45/B"_s,
         u"24126"_s, u"BERGAMO"_s, u"BG"_s},
        {u"00004"_s, u"ESPOSITO GENNARO"_s, QString(), u"3395551122"_s, u"CORSO UMBERTO I 201"_s, u"80138"_s,
         u"NAPOLI"_s, u"NA"_s},
        {u"00005"_s, u"FERRARI GIULIA"_s, u"059 371100"_s, u"3356667788"_s, u"VIA EMILIA EST 1020"_s, u"41122"_s,
         u"MODENA"_s, u"MO"_s},
    };
    // Each entry is one row, with its fields in the order of the parameters :c to :p; empty
    // strings such as a missing phone are bound as they are.
    for (const QStringList &c : customers)
        customer.execute({{u"c"_s, c[0]},
                          {u"n"_s, c[1]},
                          {u"t"_s, c[2]},
                          {u"m"_s, c[3]},
                          {u"a"_s, c[4]},
                          {u"z"_s, c[5]},
                          {u"l"_s, c[6]},
                          {u"p"_s, c[7]}});
    db::Statement vehicle(database);
    vehicle.prepare(u"insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO) values (:t, :c, :b, :m)"_s);
    const QList<QStringList> vehicles = {{u"FG482KL"_s, u"00001"_s, u"VOLKSWAGEN"_s, u"GOLF VARIANT"_s},
                                         {u"EZ119PT"_s, u"00001"_s, u"FIAT"_s, u"PANDA"_s},
                                         {u"GA551RT"_s, u"00002"_s, u"TOYOTA"_s, u"YARIS"_s},
                                         {u"DK204LM"_s, u"00003"_s, u"IVECO"_s, u"DAILY 35C"_s},
                                         {u"FB909XC"_s, u"00004"_s, u"ALFA ROMEO"_s, u"GIULIETTA"_s},
                                         {u"GH310AA"_s, u"00005"_s, u"RENAULT"_s, u"CLIO"_s}};
    for (const QStringList &v : vehicles)
        vehicle.execute({{u"t"_s, v[0]}, {u"c"_s, v[1]}, {u"b"_s, v[2]}, {u"m"_s, v[3]}});
    bench::runBlock(database,
                    u"execute block as begin "
                    u"insert into GOMME (TARGA, COD_TIPO_GOMME, FLG_MONTATE, FLG_STOCK, UBICAZIONE, UBICAZIONE_2) "
                    u"values ('FG482KL', 'EST', 'S', 'N', 'SCAFFALE 12', 'PIANO B'); end"_s);
    struct Event
    {
        int day, fromHour, fromMinute, toHour, toMinute;
        QString caption, customer, plate, code, notes;
        int color;
    };
    const QList<Event> events = {
        {0, 8, 0, 9, 30, u"Cambio gomme"_s, u"ROSSI MARIO"_s, u"FG482KL"_s, u"00001"_s, u"Invernali in deposito"_s,
         1475574},
        {0, 8, 30, 10, 0, u"Tagliando"_s, u"FERRARI GIULIA"_s, u"GH310AA"_s, u"00005"_s, QString(), 65014},
        {0, 11, 0, 12, 0, u"Revisione"_s, u"ESPOSITO GENNARO"_s, u"FB909XC"_s, u"00004"_s, QString(), 1494560},
        {1, 9, 0, 10, 30, u"Cambio gomme"_s, u"D'ANGELO LUCIA"_s, u"GA551RT"_s, u"00002"_s, QString(), 1475574},
        {1, 9, 30, 11, 0, u"Officina: freni"_s, u"AUTOTRASPORTI BERGAMASCHI S.R.L."_s, u"DK204LM"_s, u"00003"_s,
         u"Pastiglie anteriori"_s, 16491780},
        {1, 10, 0, 11, 30, u"Cambio gomme"_s, u"ROSSI MARIO"_s, u"EZ119PT"_s, u"00001"_s, QString(), 1475574},
        {2, 8, 0, 9, 0, u"Cambio gomme"_s, u"FERRARI GIULIA"_s, u"GH310AA"_s, u"00005"_s, QString(), 1475574},
        {2, 14, 0, 16, 0, u"Officina"_s, u"ESPOSITO GENNARO"_s, u"FB909XC"_s, u"00004"_s,
         u"Rumore sospensione posteriore"_s, 16491780},
        {3, 15, 30, 17, 0, u"Revisione"_s, u"D'ANGELO LUCIA"_s, u"GA551RT"_s, u"00002"_s, QString(), 1494560},
        {4, 8, 0, 10, 0, u"Cambio gomme flotta"_s, u"AUTOTRASPORTI BERGAMASCHI S.R.L."_s, u"DK204LM"_s, u"00003"_s,
         u"Tre furgoni"_s, 1475574},
        {4, 9, 0, 10, 0, u"Tagliando"_s, u"ROSSI MARIO"_s, u"FG482KL"_s, u"00001"_s, QString(), 65014},
        {5, 9, 0, 12, 0, u"Cambio gomme"_s, u"FERRARI GIULIA"_s, u"GH310AA"_s, u"00005"_s, QString(), 1475574},
    };
    // Only the appointment inserts run inside this unit of work, which commits after the loop.
    db::UnitOfWork work(database);
    db::Statement insert(database);
    insert.prepare(u"insert into AGD_EVENTS (ID, EVENT_START, EVENT_FINISH, CAPTION, RAGSOCIALE, TARGA, IDCLIENTE, "
                   u"MESSAGE, LABELCOLOR) values (:i, :s, :e, :c, :r, :t, :k, :m, :l)"_s);
    int id = 0;
    for (const Event &e : events) {
        const QDate day = benchWeek.addDays(e.day);
        // Ids run from 1 in list order. An empty note is written as a null value rather than an
        // empty string.
        insert.execute({{u"i"_s, ++id},
                        {u"s"_s, QDateTime(day, QTime(e.fromHour, e.fromMinute))},
                        {u"e"_s, QDateTime(day, QTime(e.toHour, e.toMinute))},
                        {u"c"_s, e.caption},
                        {u"r"_s, e.customer},
                        {u"t"_s, e.plate},
                        {u"k"_s, e.code},
                        {u"m"_s, e.notes.isEmpty() ? QVariant() : QVariant(e.notes)},
                        {u"l"_s, e.color}});
    }
    work.commit();
}

void runAgendaScreenshots()
{
    const QString folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
    // Without the variable nothing is created or written, and the database is not built.
    if (folder.isEmpty()) {
        out(u"ROVENZIA_SCREENSHOTS not set: no screenshots"_s);
        return;
    }
    QDir().mkpath(folder);
    QTemporaryDir work;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Like the timings, the label store writes its defaults into the temporary folder; the
    // previous value is restored at the end.
    qputenv("XDG_CONFIG_HOME", work.path().toLocal8Bit());
    rovenzia::Dialogs::setScripted(true);
    rovenzia::installItalianTranslations(*qApp);
    // A fresh database in the temporary folder each time, so the screenshots always show the same
    // data.
    const QString path = bench::createDatabase(work.filePath(u"agenda.fdb"_s));
    {
        db::Database database;
        database.setDatabaseName(path);
        database.open();
        fillScreenshotData(database);
        database.close();
    }
    {
        AgendaRun run(path);
        TfrmMainAgenda &agenda = *run.agenda;
        agenda.resize(1400, 860);
        agenda.ApriDati(true);
        testsupport::part<QAction>(agenda, u"acWeek"_s)->trigger();
        agenda.VaiAOggi();
        testsupport::part<rovenzia::Planner>(agenda, u"DBPlanner"_s)->setTopRow(14);
        testsupport::part<rovenzia::Planner>(agenda, u"DBPlanner"_s)->setSelectedItem(5);
        QCoreApplication::processEvents();
        const auto save = [&folder](QWidget &widget, const QString &name) {
            const QString file = folder + u'/' + name;
            // Prints the file written, or "FAILED" when grabbing or saving it failed.
            out(widget.grab().save(file) ? u"wrote "_s + file : u"FAILED "_s + file);
        };
        save(agenda, u"agenda-week.png"_s);

        // Scheduled before ModificaAppuntamento, whose editor runs modally. The timer fires inside
        // that modal loop, grabs the editor if it is the active modal widget, and rejects it so
        // the call returns.
        QTimer::singleShot(200, &agenda, [&] {
            if (auto *editor = qobject_cast<TcxSchedulerEventCustomEditor *>(QApplication::activeModalWidget())) {
                save(*editor, u"agenda-editor.png"_s);
                editor->reject();
            }
        });
        agenda.ModificaAppuntamento();

        // The label store is shown and its events processed before the grab, so it is painted; it
        // is hidden again afterwards.
        run.labels->show();
        QCoreApplication::processEvents();
        save(*run.labels, u"agenda-labels.png"_s);
        run.labels->hide();
    }
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

// Registers the two entries under the names the bench runner offers: the timings and the
// screenshots.
const bench::Registrar agendaBench("agenda", runAgendaBench);
const bench::Registrar agendaShots("agenda screenshots", runAgendaScreenshots);

} // namespace
} // namespace agenda_bench
