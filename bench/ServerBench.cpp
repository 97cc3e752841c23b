// Several workstations on a Firebird server: the stock query of 200,000 sets
// through the server on TCP loopback (raw API against the dataset layer,
// paired, beside the same pair through the embedded engine), then the first
// screen of every list and the configuration window's opening, straight to
// the server and through a proxy of our own that delays every message by
// 2 ms each way (what a busy shop LAN or a VPN adds; this kernel has no
// netem). The proxy also counts the round trips of each operation.
#include "bench/BenchSupport.h"
#include "tests/support/WindowParts.h"

#include "app/ConfigU.h"
#include "core/AppContext.h"
#include "customers/AnagraficaRicU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "customers/RicercaStockU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "platform/widgets/Dialogs.h"
#include "sales/DettaglioArticoloMagazzinoU.h"
#include "sales/PreventiviU.h"
#include "sales/RicercaMagazzinoU.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/LoopbackPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTextStream>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace server_bench {
namespace {

// Shared stdout stream; each report line is flushed as soon as its operation ends.
QTextStream out(stdout);

// A TCP proxy on 127.0.0.1 that holds every chunk it reads for `delay`
// before passing it on, in each direction. A round trip is counted each
// time the client speaks after the server did.
class DelayProxy
{
public:
    // The listening socket is bound to loopback, and bindLoopback returns the port it got; the
    // acceptor thread is started last, once m_listen and m_port are set.
    DelayProxy(quint16 target, std::chrono::milliseconds delay)
        : m_target(target)
        , m_delay(delay)
    {
        // SO_REUSEADDR allows a new bind while earlier connections on the address are still
        // closing.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        m_port = LoopbackPeer::bindLoopback(m_listen);
        ::listen(m_listen, 16);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    // Setting m_stop makes the acceptor and every pump exit within their 50 ms poll. The acceptor
    // is joined first, so no new pump can join m_pumps while the pumps are being joined.
    ~DelayProxy()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread &t : m_pumps)
            t.join();
        ::close(m_listen);
    }
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    quint16 port() const { return m_port; }
    // Read from the atomic that the pump threads increment; callers take the difference before and
    // after one operation.
    long roundTrips() const { return m_roundTrips; }

private:
    // Both sockets of one proxied connection, shared by its two pump threads through shared_ptr,
    // so it lives until the second pump has finished.
    struct Link
    {
        int client = -1;
        int server = -1;
        // Starts true so the client's first message counts as the first round trip.
        std::atomic<bool> serverSpokeLast{true};
        // Pumps still running on this link; the one that brings it to zero closes both sockets.
        std::atomic<int> open{2};
    };

    // Polling with a 50 ms limit keeps the loop checking m_stop instead of blocking in accept.
    void acceptLoop()
    {
        while (!m_stop) {
            if (!LoopbackPeer::readable(m_listen, 50))
                continue;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Each accepted client gets its own connection to the target port on loopback; if that
            // connect fails, both sockets are closed and the client is dropped.
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(m_target);
            if (::connect(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            // TCP_NODELAY on both legs sends small protocol messages at once, so the proxy's sleep
            // is the only delay added.
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto link = std::make_shared<Link>();
            link->client = client;
            link->server = server;
            // The lock guards m_pumps against the destructor iterating it; two pumps are started
            // per link, one for each direction.
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_pumps.emplace_back([this, link] { pump(*link, link->client, link->server, true); });
            m_pumps.emplace_back([this, link] { pump(*link, link->server, link->client, false); });
        }
    }

    // Copies one direction of a link, delaying each chunk, until the source closes, a write fails
    // or the proxy stops.
    void pump(Link &link, int from, int to, bool fromClient)
    {
        std::vector<char> buffer(256 * 1024);
        while (!m_stop) {
            if (!LoopbackPeer::readable(from, 50))
                continue;
            // Reads up to 256 KiB; 0 (the peer closed) or an error ends this direction.
            const ssize_t got = ::read(from, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            // The arrival time is taken before the sleep, so each chunk leaves 2 ms after it was
            // read; a request and its reply therefore add about 4 ms.
            const auto arrived = std::chrono::steady_clock::now();
            if (fromClient) {
                // exchange(false) counts only the first client chunk after the server spoke, so a
                // request that arrives in several chunks counts as one round trip.
                if (link.serverSpokeLast.exchange(false))
                    ++m_roundTrips;
            } else {
                link.serverSpokeLast = true;
            }
            std::this_thread::sleep_until(arrived + m_delay);
            // Loops because write may send fewer bytes than asked; a failed write stops the copy
            // of this chunk.
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::write(to, buffer.data() + sent, static_cast<size_t>(got - sent));
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        ::shutdown(to, SHUT_WR);
        // After shutdown passes end-of-stream to the other side, the second pump to finish closes
        // both sockets.
        if (--link.open == 0) {
            ::close(link.client);
            ::close(link.server);
        }
    }

    quint16 m_target;
    std::chrono::milliseconds m_delay;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    // Atomic because the pump threads increment it while the main thread reads it.
    std::atomic<long> m_roundTrips{0};
    std::thread m_acceptor;
    // Guards m_pumps between the acceptor thread and destruction.
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};

// One workstation: a connection (straight or through the proxy) and the
// context of the run over it.
struct Workstation
{
    // Connects as SYSDBA with the given password, then builds the context and runs openLookups and
    // applyLoginSetting, in that order.
    Workstation(const QString &name, const QString &password)
    {
        database.setDatabaseName(name);
        database.setUserName(u"SYSDBA"_s);
        database.setPassword(password);
        database.open();
        context = std::make_unique<rovenzia::AppContext>(database);
        context->openLookups();
        context->applyLoginSetting();
    }
    // Declared before context, so the context is destroyed while its connection still exists.
    db::Database database;
    std::unique_ptr<rovenzia::AppContext> context;
};

void place(QWidget &window)
{
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
}

double msSince(const QElapsedTimer &timer)
{
    // Elapsed nanoseconds converted to milliseconds with the fraction kept.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A list window as the main menu opens it, until its first screen is
// painted; `search`, when given, is pressed first (the customer search shows
// rows only after "Ricerca").
template <class Window>
double firstScreen(Workstation &w, const QString &grid, const QString &search = {})
{
    // The timer starts before construction, because opening the window is part of what is
    // measured.
    QElapsedTimer timer;
    timer.start();
    Window window(*w.context);
    place(window);
    window.show();
    // An empty `search` skips the click, for lists that show rows as soon as they open.
    if (!search.isEmpty())
        testsupport::part<QPushButton>(window, search)->click();
    bench::waitForFirstScreen(testsupport::part<db::DataSetGrid>(window, grid), &window);
    return msSince(timer);
}

// The configuration window as a connection opens it: its lookups read, the
// window built and painted.
double configWindow(Workstation &w)
{
    // The lookups are closed outside the timing, so openLookups inside it has to read them again.
    w.context->closeLookups();
    QElapsedTimer timer;
    timer.start();
    w.context->openLookups();
    TfrmConfig window(*w.context);
    window.show();
    QCoreApplication::processEvents();
    // grab forces a full paint of the window into a pixmap, so painting is inside the timing.
    const QPixmap painted = window.grab();
    return msSince(timer);
}

// An editor as a list opens it on a record, until it is painted; it reads
// the lookups again when another workstation changed them.
template <class Window, class Open>
double editor(Workstation &w, Open open)
{
    QElapsedTimer timer;
    timer.start();
    Window window(*w.context);
    // The record is opened before show, so the first paint already shows it.
    open(window);
    window.show();
    QCoreApplication::processEvents();
    const QPixmap painted = window.grab();
    return msSince(timer);
}

// The check alone: nothing changed elsewhere, then a brand renamed by
// another connection (not timed) and the brands read again.
double lookupCheck(Workstation &w)
{
    QElapsedTimer timer;
    timer.start();
    // Only the refresh is timed; any change made before it stays outside the measurement.
    w.context->refreshLookups();
    return msSince(timer);
}

double lookupCheckAfterAChange(Workstation &w)
{
    // Each call writes a new description ('Marca 1', 'Marca 2', and so on), so the row really
    // changes every time; `update or insert` creates the 'BENCH' brand on the first call.
    static int renames = 0;
    w.database.execute(u"update or insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('BENCH', :d) "
                       "matching (COD_MARCA)"_s,
                       {{u"d"_s, u"Marca %1"_s.arg(++renames)}});
    return lookupCheck(w);
}

// Opens the stock query on a new dataset, fetches every row and returns the count.
int fetchThroughLayer(db::Database &database)
{
    db::DataSet ds(database);
    ds.setSql(bench::stockSelect());
    ds.open();
    ds.fetchAll();
    return ds.recordCount();
}

QString load()
{
    // The first three fields of /proc/loadavg (the 1, 5 and 15 minute load), followed by the core
    // count.
    QFile file(u"/proc/loadavg"_s);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
           + u" on %1 cores"_s.arg(std::thread::hardware_concurrency());
}

void runServerBench()
{
    const bool scripted = rovenzia::Dialogs::isScripted();
    rovenzia::Dialogs::setScripted(true);
    out << "load before: " << load() << "\n";
    const QString generated = bench::generatedDatabase(200000);
    testsupport::FirebirdServer server;
    // A copy of its own: the server locks in its own folder, the embedded
    // engine in the system's, so the two must never open one file.
    const QString file = server.rootFolder() + u"/bench.fdb"_s;
    // The embedded runs below use `generated`, while the server and the proxy use this copy.
    QFile::copy(generated, file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The name through which the server opens the copy.
    const QString remote = server.remoteName(file);
    {
        // A short-lived connection for seeding, closed when the block ends.
        db::Database setup;
        setup.setDatabaseName(remote);
        setup.setPassword(server.password());
        setup.open();
        // Seeds 5,000 articles and 5,000 quotes; the customer code is lpad(mod(i, 5000) + 1, 5,
        // '0'), so codes run 00002..05000 and i = 5000 wraps to '00001'.
        bench::runBlock(setup, u"execute block as declare i integer = 1; begin "
                               "insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, IS_ADMIN) values ('ADMIN', "
                               "'Amministratore', '', 'S'); "
                               "while (i <= 5000) do begin "
                               "insert into G_MAGAZZINO (ID_MAGAZZINO, COD_ARTICOLO, COD_RICERCA, COD_RAGGIO, "
                               "COD_LARGHEZZA, COD_ALTEZZA, COD_MARCA, COD_TIPO_GOMME, DESCRIZIONE, GIACENZA, "
                               "PREZZO_LISTINO) values (:i, 'ART' || lpad(:i, 6, '0'), '2055516 ' || :i, '16', "
                               "'205', '55', 'M1', 'EST', 'Pneumatico 205/55 R16 numero ' || :i, mod(:i, 9), 80); "
                               "insert into G_PREVENTIVI (COD_UTENTE, NUMERO, DATA_PREV, CODICE_CLIENTE, "
                               "RAGIONE_SOCIALE) values ('ADMIN', :i, dateadd(minute, -:i, timestamp "
                               "'2026-12-01 18:00:00'), lpad(mod(:i, 5000) + 1, 5, '0'), 'ROSSI MARIO SRL ' || :i); "
                               "i = i + 1; end end"_s);
    }

    // ---- the stock query, whole: raw against layer, server and embedded.
    {
        // One statement text is used for all four paths, so the ratios compare access paths alone.
        const QString sql = bench::stockSelect();
        bench::RawClient rawTcp(remote, server.password());
        bench::RawClient rawLocal(generated);
        db::Database tcp;
        tcp.setDatabaseName(remote);
        tcp.setPassword(server.password());
        tcp.open();
        db::Database local;
        local.setDatabaseName(generated);
        local.open();
        std::vector<double> rawT, layerT, pairsT, rawE, layerE, pairsE;
        int rows = 0;
        for (int round = 0; round < 6; ++round) { // alternated: this machine's speed drifts
            // The row count is taken from the raw server run only; the other three fetch the same
            // statement.
            const double r = bench::timeIt([&] { rows = rawTcp.fetchAll(sql); });
            const double l = bench::timeIt([&] { fetchThroughLayer(tcp); });
            const double re = bench::timeIt([&] { rawLocal.fetchAll(sql); });
            const double le = bench::timeIt([&] { fetchThroughLayer(local); });
            if (round == 0)
                continue; // warm-up
            rawT.push_back(r);
            layerT.push_back(l);
            // Layer over raw within one round; the server ratio is flagged when above 1.10.
            pairsT.push_back(l / r);
            rawE.push_back(re);
            layerE.push_back(le);
            pairsE.push_back(le / re);
        }
        const double paired = bench::median(pairsT);
        out << "stock query, " << rows << " rows fetched whole (median of 5, alternated):\n";
        out << u"  server, TCP loopback: raw OO API %1 s, dataset layer %2 s; median paired ratio %3x -> %4\n"_s
                   .arg(bench::median(rawT), 0, 'f', 3)
                   .arg(bench::median(layerT), 0, 'f', 3)
                   .arg(paired, 0, 'f', 2)
                   .arg(paired <= 1.10 ? u"within 1.10"_s : u"OVER 1.10"_s);
        out << u"  embedded engine:      raw OO API %1 s, dataset layer %2 s; median paired ratio %3x\n"_s
                   .arg(bench::median(rawE), 0, 'f', 3)
                   .arg(bench::median(layerE), 0, 'f', 3)
                   .arg(bench::median(pairsE), 0, 'f', 2);
        out.flush();
    }

    // ---- first screens, straight and at 2 ms each way.
    DelayProxy proxy(server.port(), std::chrono::milliseconds(2));
    // Host, proxy port and file path, in the form the connection accepts for a TCP name.
    const QString proxied = u"127.0.0.1/%1:%2"_s.arg(proxy.port()).arg(file);
    QElapsedTimer attach;
    attach.start();
    // The round-trip counter is read before the far attach, so only the attach and its lookups
    // count.
    long before = proxy.roundTrips();
    // The timing covers the connect, openLookups and applyLoginSetting through the proxy.
    Workstation far(proxied, server.password());
    const double attachMs = msSince(attach);
    const long attachTrips = proxy.roundTrips() - before;
    // The same server and file, straight on loopback, with no delay added.
    Workstation near(remote, server.password());
    out << u"first screens over the server (1280x800 windows, median of 5, alternated), straight on TCP "
           "loopback and through a proxy adding 2 ms each way; attach with the lookups through the proxy "
           "%1 ms, %2 round trips:\n"_s.arg(attachMs, 0, 'f', 0)
               .arg(attachTrips);
    // A plain function pointer; the captureless lambdas below convert to it.
    struct Operation
    {
        const char *name;
        double (*run)(Workstation &);
    };
    const Operation operations[] =
        {{"stock list", [](Workstation &w) { return firstScreen<TfrmRicercaStock>(w, u"AdvgridStock"_s); }},
         {"customer search (\"Ricerca\", no filter)",
          [](Workstation &w) { return firstScreen<TfrmAnagraficaRic>(w, u"gridClienti"_s, u"btnCerca"_s); }},
         {"warehouse articles", [](Workstation &w) { return firstScreen<TfrmRicercaMagazzino>(w, u"DBAdvGrid1"_s); }},
         {"quote list", [](Workstation &w) { return firstScreen<TfrmPreventivi>(w, u"gridClienti"_s); }},
         {"configuration window (lookups read)", configWindow},
         {"tyre-set editor on a set (lookups checked)",
          [](Workstation &w) {
              // Opens the tyre set with id 1.
              return editor<TfrmDettaglioTrenoGomme>(w, [](TfrmDettaglioTrenoGomme &e) { e.CaricaTreno(1); });
          }},
         {"article editor on an article (lookups checked)",
          [](Workstation &w) {
              return editor<TfrmDettaglioArticoloMagazzino>(w, [](TfrmDettaglioArticoloMagazzino &e) {
                  e.ApriArticolo(1);
              });
          }},
         {"lookup check alone, nothing changed", lookupCheck},
         {"lookup check, a brand renamed meanwhile (brands read again)", lookupCheckAfterAChange}};
    // Becomes false as soon as any operation's median at 2 ms is 300 ms or more.
    bool allUnder = true;
    for (const Operation &op : operations) {
        // One untimed run per workstation before the five timed rounds.
        op.run(near); // warm both once
        op.run(far);
        std::vector<double> straight, delayed, ratios;
        long trips = 0;
        for (int round = 0; round < 5; ++round) {
            straight.push_back(op.run(near));
            // Trips are counted around the far run alone; the printed figure is the count from the
            // last round.
            before = proxy.roundTrips();
            delayed.push_back(op.run(far));
            trips = proxy.roundTrips() - before;
            // Delayed over straight within one round, so drift between rounds cancels out.
            ratios.push_back(delayed.back() / straight.back());
        }
        const double at2ms = bench::median(delayed);
        // The 0.3 s limit applies to the delayed median only.
        allUnder = allUnder && at2ms < 300;
        out << u"  %1: straight %2 ms; at 2 ms each way %3 ms (%4 round trips, paired ratio %5x) -> %6\n"_s
                   .arg(QString::fromUtf8(op.name))
                   .arg(bench::median(straight), 0, 'f', 1)
                   .arg(at2ms, 0, 'f', 1)
                   .arg(trips)
                   .arg(bench::median(ratios), 0, 'f', 2)
                   .arg(at2ms < 300 ? u"under 0.3 s"_s : u"OVER 0.3 s"_s);
        out.flush();
    }
    // One summary line over all operations.
    out << (allUnder ? "every first screen at 2 ms each way under 0.3 s\n" : "SOME first screen OVER 0.3 s\n");
    out << "load after: " << load() << "\n";
    out.flush();
    // Restores the dialog mode that was saved at the start.
    rovenzia::Dialogs::setScripted(scripted);
}

// Registers runServerBench with the bench runner under "server".
const bench::Registrar registrar("server", runServerBench);

} // namespace
} // namespace server_bench
