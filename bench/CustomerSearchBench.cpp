// Customer name search on 50,000 customers: the search window's query into
// its grid against the same query through the raw Firebird API. Alternated
// runs, paired ratios (this machine's speed drifts between runs).
#include "bench/BenchSupport.h"
#include "tests/support/WindowParts.h"

#include "core/AppContext.h"
#include "customers/AnagraficaRicU.h"
#include "database/DataSet.h"
#include "database/Database.h"
#include "database/widgets/DataSetGrid.h"
#include "database/widgets/DataSetModel.h"
#include "platform/widgets/Dialogs.h"

#include <firebird/Interface.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace customer_search_bench {
namespace {

// Shared stream for the report; it is flushed after each search text so that its figures appear
// while the bench is still running.
QTextStream out(stdout);

// The statement the search window builds for a name filter.
const QString kSearchSql = u"select * from CLIENTI where (1=1) \n"
                           u" and UPPER(RAGIONE_SOCIALE) like UPPER(CAST(:RAGIONE_SOCIALE AS VARCHAR(512)))\n"
                           u"ORDER BY CODICE_CLIENTE"_s;

// The floor: the OO API fetching every row into its message buffer (the
// pattern as a literal; the bench controls the text).
class RawSearch
{
public:
    // The wrapper throws on any error, so a failed attach leaves the constructor by an exception.
    // The provider and the parameter block serve only the attach, and both are given back as soon
    // as it returns.
    explicit RawSearch(const QString &path)
        : m_master(Firebird::fb_get_master_interface())
        , m_status(m_master->getStatus())
    {
        Firebird::IUtil *util = m_master->getUtilInterface();
        Firebird::IXpbBuilder *dpb = util->getXpbBuilder(&m_status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "UTF8");
        Firebird::IProvider *prov = m_master->getDispatcher();
        m_att = prov->attachDatabase(&m_status, path.toUtf8().constData(), dpb->getBufferLength(&m_status),
                                     dpb->getBuffer(&m_status));
        prov->release();
        dpb->dispose();
    }
    // Detach reports through m_status, so the status must be disposed only after it.
    ~RawSearch()
    {
        m_att->detach(&m_status);
        m_status.dispose();
    }
    // The name is written into the pattern as a literal between percent signs. For "rossi" the
    // condition becomes UPPER(RAGIONE_SOCIALE) like UPPER('%rossi%'), so no input message is
    // needed. Each call runs in its own read-committed, no-wait transaction and commits it at the
    // end. It prepares in dialect 3, counts the rows and never decodes a value.
    int fetchAll(const QString &name)
    {
        QString sql = kSearchSql;
        sql.replace(u"CAST(:RAGIONE_SOCIALE AS VARCHAR(512))"_s, u"'%"_s + name + u"%'"_s);
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_nowait};
        Firebird::ITransaction *tra = m_att->startTransaction(&m_status, sizeof tpb, tpb);
        Firebird::IStatement *stmt = m_att->prepare(&m_status, tra, 0, sql.toUtf8().constData(), 3,
                                                    Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata *meta = stmt->getOutputMetadata(&m_status);
        // The buffer is sized once from the output metadata, and every fetch overwrites it in
        // place.
        std::vector<unsigned char> buffer(meta->getMessageLength(&m_status));
        Firebird::IResultSet *rs = stmt->openCursor(&m_status, tra, nullptr, nullptr, meta, 0);
        int rows = 0;
        while (rs->fetchNext(&m_status, buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        // Releases in the reverse order of creation: cursor, metadata and statement first, and the
        // transaction commits last.
        rs->close(&m_status);
        meta->release();
        stmt->free(&m_status);
        tra->commit(&m_status);
        return rows;
    }

private:
    Firebird::IMaster *m_master;
    // Held by value around the master's status; every call in this class reports through it.
    Firebird::ThrowStatusWrapper m_status;
    Firebird::IAttachment *m_att = nullptr;
};

// Times of one search run, measured on one timer, so `whole` includes `firstScreen`.
struct Timing
{
    double firstScreen = 0; // seconds until the grid shows its first rows
    double whole = 0;       // seconds until every row is fetched
    int rows = 0;
};

// Through the real window: "Ricerca" pressed, the grid filled as the event
// loop fills it, then the rest of the result fetched.
Timing throughWindow(TfrmAnagraficaRic &window, const QString &name)
{
    // Drives the window as a user would: the name goes into the field and the search button is
    // clicked. Timing starts just before the click.
    Timing t;
    testsupport::part<QLineEdit>(window, u"teRagioneSociale"_s)->setText(name);
    QElapsedTimer timer;
    timer.start();
    testsupport::part<QPushButton>(window, u"btnCerca"_s)->click();
    db::DataSetGrid *grid = testsupport::part<db::DataSetGrid>(window, u"gridClienti"_s);
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        // Serving events lets the grid fetch and lay out rows as it does in the running
        // application.
        QCoreApplication::processEvents();
        // The max(1, …) keeps the division defined when the header reports no section size. The
        // wait ends once the model holds more rows than the viewport fits: with 600 px and 30 px
        // rows, 21 rows end it. It also ends when the dataset has fetched everything or after 10
        // s.
        const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
        if (grid->model()->rowCount() > grid->viewport()->height() / rowHeight
            || testsupport::part<db::DataSet>(window, u"qryClienti"_s)->allFetched() || limit.elapsed() > 10000)
            break;
    }
    t.firstScreen = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Fetching the rest on the same timer makes `whole` the time from the click to the last row.
    testsupport::part<db::DataSet>(window, u"qryClienti"_s)->fetchAll();
    t.whole = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    t.rows = testsupport::part<db::DataSet>(window, u"qryClienti"_s)->recordCount();
    return t;
}

// Without a GUI application: the same statement through the dataset and the
// grid's model (its first fetch step), then the rest.
Timing throughModel(db::Database &database, const QString &name)
{
    Timing t;
    QElapsedTimer timer;
    timer.start();
    // The dataset and the model are built inside the timed span, so their setup counts. A single
    // fetchMore stands for the grid's first fetch step, and canFetchMore skips it when the result
    // is empty.
    db::DataSet ds(database);
    db::DataSetModel model(&ds);
    ds.setSql(kSearchSql);
    ds.setParam(u"RAGIONE_SOCIALE"_s, u'%' + name + u'%');
    ds.open();
    if (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    t.firstScreen = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    ds.fetchAll();
    t.whole = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    t.rows = ds.recordCount();
    return t;
}

void runCustomerSearchBench()
{
    const QString path = bench::generatedDatabase(200000); // 50,000 customers
    // The window path runs only when the application object is a QApplication; otherwise the model
    // path measures the same statement.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    db::Database database;
    database.setDatabaseName(path);
    database.open();
    std::unique_ptr<rovenzia::AppContext> context;
    std::unique_ptr<TfrmAnagraficaRic> window;
    // The earlier scripted setting is kept and put back at the end, so the bench leaves it as it
    // found it.
    const bool scripted = rovenzia::Dialogs::isScripted();
    if (gui) {
        rovenzia::Dialogs::setScripted(true);
        context = std::make_unique<rovenzia::AppContext>(database);
        context->openLookups();
        window = std::make_unique<TfrmAnagraficaRic>(*context);
        window->setWindowState(Qt::WindowNoState);
        // A fixed window size makes the first screen hold the same number of rows in every round.
        window->resize(1280, 800);
        window->show();
    }
    // A second attachment to the same file, separate from `database`.
    RawSearch raw(path);
    out << "customer name search on " << database.selectValue(u"select count(*) from CLIENTI"_s).toInt()
        << " customers, " << (gui ? "search window and grid" : "dataset and grid model (no GUI application)")
        << " against the raw API (median of 5, alternated):\n";
    for (const QString &name : {u"srl 4999"_s, u"rossi"_s}) {
        std::vector<double> first, whole, rawT, ratios;
        Timing t;
        // Six rounds, with the first thrown away, leave five samples per median. Raw and
        // application runs alternate within a round, and each ratio pairs the two runs of that
        // round: raw 0.020 s against whole 0.050 s gives 2.5.
        for (int round = 0; round < 6; ++round) {
            const double r = bench::timeIt([&] { raw.fetchAll(name); });
            t = gui ? throughWindow(*window, name) : throughModel(database, name);
            if (round == 0)
                continue; // warm-up
            rawT.push_back(r);
            first.push_back(t.firstScreen);
            whole.push_back(t.whole);
            ratios.push_back(t.whole / r);
        }
        // The row count printed is the one from the last round.
        out << QStringLiteral("  \"%1\": %2 rows; raw %3 s; first screen %4 s; every row %5 s (%6x raw, paired)\n")
                   .arg(name)
                   .arg(t.rows)
                   .arg(bench::median(rawT), 0, 'f', 4)
                   .arg(bench::median(first), 0, 'f', 4)
                   .arg(bench::median(whole), 0, 'f', 4)
                   .arg(bench::median(ratios), 0, 'f', 2);
        out.flush();
    }
    // The window was built on the context, so it goes first; then the scripted setting is
    // restored.
    window.reset();
    context.reset();
    rovenzia::Dialogs::setScripted(scripted);
}

// Built during static initialisation, so the run is already in the registry when the bench program
// reads it.
const bench::Registrar registrar("customer search", runCustomerSearchBench);

} // namespace
} // namespace customer_search_bench
