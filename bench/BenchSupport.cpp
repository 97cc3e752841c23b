/*
 * Supplies the shared bench toolkit: a registry of named benchmarks, wall and CPU timers, a
 * median, and peak memory read from /proc. It also supplies the stock query text, a client that
 * fetches rows straight through the Firebird OO interface, and generated test databases.
 * generatedDatabase creates the schema with a script into a ".new" file, fills it with execute
 * blocks through the dataset layer's Database and Statement, and renames it only at the end, so a
 * file under the final name is always complete. RawClient attaches in its constructor and detaches
 * in its destructor; each fetchAll call runs in a transaction of its own. Firebird errors surface
 * as exceptions through the throwing status wrapper.
 */
#include "bench/BenchSupport.h"

#include "database/Database.h"
#include "database/Statement.h"
#include "database/widgets/DataSetGrid.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace bench {

std::vector<Registration> &registry()
{
    // A function-local static, so Registrar objects in other files can append during static
    // initialisation whatever the order in which those files are initialised.
    static std::vector<Registration> r;
    return r;
}

double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Converts elapsed nanoseconds to seconds, for example 1,500,000,000 ns to 1.5.
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

Timing timeBoth(const std::function<void()> &f)
{
    const auto cpuNow = [] {
        timespec t{};
        // Process CPU time sums all threads, so CPU time above wall time means work ran in
        // parallel.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    QElapsedTimer wall;
    const double cpuStart = cpuNow();
    wall.start();
    f();
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    return {elapsed, cpuNow() - cpuStart};
}

void waitForFirstScreen(db::DataSetGrid *grid, QWidget *window)
{
    // The view fetches on its own until the visible rows are there.
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        QCoreApplication::processEvents();
        const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
        const int visible = grid->viewport()->height() / rowHeight;
        // Stops when the model holds more rows than fit in the viewport, when the dataset has
        // everything, or after ten seconds.
        if (grid->model()->rowCount() > visible || grid->dataSet()->allFetched() || limit.elapsed() > 10000)
            break;
    }
    // Grabbing forces a paint, so the caller's timing includes drawing the first screen. The
    // pixmap itself is not used.
    const QPixmap painted = window->grab();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: {1,2,3,4} gives 3. An empty vector
    // gives 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

long processStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon in the prefix keeps a field from matching a longer name that starts the same way.
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double peakResidentMiB()
{
    // VmHWM is the process's peak resident set. For example, 204800 KiB becomes 200.0 MiB.
    return static_cast<double>(processStatusKiB("VmHWM")) / 1024.0;
}

QString stockSelect()
{
    // NUOVO_USATO is 'U' when DATA_USATO is set, 'N' when there is no plate, and empty otherwise.
    return QStringLiteral(
        "select\n"
        "  G.ID_TRENO_GOMMA,\n  C.CODICE_CLIENTE,\n  G.COD_RAGGIO,\n  G.COD_LARGHEZZA,\n  G.COD_MARCA,\n"
        "  M.DESCRIZIONE MARCA,\n  G.COD_TIPO_GOMME,\n  G.COD_ALTEZZA,\n  G.TARGA,\n  G.COD_CATEGORIA,\n"
        "  A.DESCRIZIONE CATEGORIA,\n  G.RINFORZATO,\n  G.FLG_COMPLETE,\n  C.EMAIL,\n  C.CELLULARE,\n"
        "  G.BATTI_SX_ANT,\n  G.BATTI_SX_POST,\n  G.BATTI_DX_ANT,\n  G.BATTI_DX_POST,\n  G.FLG_STOCK,\n"
        "  G.FLG_MONTATE,\n  G.UBICAZIONE,\n  G.UBICAZIONE_2,\n  G.DATA_SMALTIMENTO,\n  G.DATA_USATO,\n"
        "  case when G.DATA_USATO is not null then 'U' else\n"
        "         (case when G.TARGA is null then 'N' else '' end) end as NUOVO_USATO,\n"
        "       C.RAGIONE_SOCIALE || COALESCE(' '||NOME, '') as CLIENTE\n"
        "  from GOMME G\n"
        " left outer join VEICOLI V on(V.TARGA = G.TARGA)\n"
        " left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)\n"
        " left outer join MARCHE M on(M.COD_MARCA = G.COD_MARCA)\n"
        " left outer join CATEGORIA A on(A.COD_CATEGORIA = G.COD_CATEGORIA)\n"
        " where (1=1)\n");
}

RawClient::RawClient(const QString &path, const QString &password)
    : m_master(Firebird::fb_get_master_interface())
    , m_status(new Firebird::ThrowStatusWrapper(m_master->getStatus()))
{
    Firebird::IUtil *util = m_master->getUtilInterface();
    Firebird::IXpbBuilder *dpb = util->getXpbBuilder(m_status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(m_status, isc_dpb_user_name, "SYSDBA");
    // An empty password is not sent at all, so the attach relies on the server accepting SYSDBA
    // without one.
    if (!password.isEmpty())
        dpb->insertString(m_status, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(m_status, isc_dpb_lc_ctype, "UTF8");
    Firebird::IProvider *prov = m_master->getDispatcher();
    m_att = prov->attachDatabase(m_status, path.toUtf8().constData(), dpb->getBufferLength(m_status),
                                 dpb->getBuffer(m_status));
    // The attachment holds its own reference, so the dispatcher and the parameter builder can be
    // released here.
    prov->release();
    dpb->dispose();
}

RawClient::~RawClient()
{
    // Detaches first, while the status is still valid, and only then disposes of the status.
    m_att->detach(m_status);
    m_status->dispose();
    delete m_status;
}

QString withLiterals(QString sql, const QVariantMap &params)
{
    QStringList names = params.keys();
    // Longer names first, so :DATA_DA is not taken for :DATA.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names) {
        const QVariant value = params.value(name);
        QString literal;
        // Timestamps become quoted 'yyyy-MM-dd HH:mm:ss' text and integers and doubles stay bare.
        // Anything else is quoted with inner quotes doubled, so O'Neil becomes 'O''Neil'.
        if (value.typeId() == QMetaType::QDateTime)
            literal = u"'"_s + value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"'"_s;
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double)
            literal = value.toString();
        else
            literal = u"'"_s + value.toString().replace(u"'"_s, u"''"_s) + u"'"_s;
        // Matching ignores case. The \b requires a non-word character or the end of the text after
        // the name, so :DATA does not match inside :DATA_DA.
        sql.replace(QRegularExpression(u":"_s + name + u"\\b"_s, QRegularExpression::CaseInsensitiveOption), literal);
    }
    return sql;
}

void runBlock(db::Database &database, const QString &psql)
{
    db::Statement st(database);
    st.prepare(psql, false);
    st.execute({}); // committed at once
}

namespace {

void fill(const QString &path, int sets)
{
    // For 10,000 sets this gives 2,500 customers and 3,000 vehicles.
    const int customers = sets / 4;
    const int vehicles = sets * 3 / 10;
    db::Database database;
    database.setDatabaseName(path);
    database.open();
    // Creates 40 brands M1..M40 and 40 categories C1..C40.
    runBlock(database, QStringLiteral(
                           "execute block as declare i integer = 1; begin "
                           "while (i <= 40) do begin "
                           "insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('M' || :i, 'Marca numero ' || :i); "
                           "insert into CATEGORIA (COD_CATEGORIA, DESCRIZIONE) values ('C' || :i, 'Categoria ' || :i); "
                           "i = i + 1; end end"));
    // Customer codes are zero-padded to five characters, for example 00001, which matches the
    // codes the vehicles below refer to.
    runBlock(
        database,
        QStringLiteral(
            "execute block as declare i integer = 1; begin "
            "while (i <= %1) do begin "
            "insert into CLIENTI (CODICE_CLIENTE, RAGIONE_SOCIALE, NOME, INDIRIZZO, CAP, LOCALITA, PROVINCIA, CELLULARE, EMAIL) "
            "values (lpad(:i, 5, '0'), 'ROSSI MARIO SRL ' || :i, 'GIOVANNI', 'VIA GARIBALDI ' || :i, '20100', 'MILANO', 'MI', "
            "'33912345' || mod(:i, 100), 'cliente' || :i || '@esempio.it'); "
            "i = i + 1; end end")
            .arg(customers));
    // Plates run from AB000001 upwards. Vehicle i belongs to customer mod(i, customers) + 1, so
    // owners repeat in turn.
    runBlock(database,
             QStringLiteral("execute block as declare i integer = 1; begin "
                            "while (i <= %1) do begin "
                            "insert into VEICOLI (TARGA, CODICE_CLIENTE, MARCA, MODELLO, COD_TIPO_GOMME) "
                            "values ('AB' || lpad(:i, 6, '0'), lpad(mod(:i, %2) + 1, 5, '0'), 'FIAT', 'PANDA', 'EST'); "
                            "i = i + 1; end end")
                 .arg(vehicles)
                 .arg(customers));
    // Six in ten sets get the plate of vehicle mod(i, vehicles) + 1, and the rest have none.
    // Winter and summer types alternate, and every 97th set is marked as used with the current
    // timestamp.
    runBlock(
        database,
        QStringLiteral(
            "execute block as declare i integer = 1; declare t varchar(20); begin "
            "while (i <= %1) do begin "
            "t = case when mod(:i, 10) < 6 then 'AB' || lpad(mod(:i, %2) + 1, 6, '0') else null end; "
            "insert into GOMME (TARGA, COD_TIPO_GOMME, COD_MARCA, COD_LARGHEZZA, COD_ALTEZZA, COD_RAGGIO, COD_CATEGORIA, "
            "RINFORZATO, FLG_COMPLETE, FLG_MONTATE, FLG_STOCK, BATTI_SX_ANT, BATTI_DX_ANT, BATTI_SX_POST, BATTI_DX_POST, "
            "UBICAZIONE, UBICAZIONE_2, DATA_USATO) values (:t, case when mod(:i, 2) = 0 then 'INV' else 'EST' end, "
            "'M' || mod(:i, 40), '205', '55', '16', 'C' || mod(:i, 40), '0', 'S', "
            "case when mod(:i, 2) = 0 then 'S' else 'N' end, case when mod(:i, 2) = 0 then 'N' else 'S' end, "
            "6.5, 6, 5.5, 4, 'A' || mod(:i, 500), 'B' || mod(:i, 300), "
            "case when mod(:i, 97) = 0 then current_timestamp else null end); "
            "i = i + 1; end end")
            .arg(sets)
            .arg(vehicles));
    database.close();
}

} // namespace

int RawClient::fetchAll(const QString &sql, bool readBlobs)
{
    using namespace Firebird;
    // Read committed with record versions and no wait, so the fetch reads the latest committed
    // rows without blocking on lock conflicts.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    ITransaction *tra = m_att->startTransaction(m_status, sizeof tpb, tpb);
    IStatement *stmt = m_att->prepare(m_status, tra, 0, sql.toUtf8().constData(), 3,
                                      IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *meta = stmt->getOutputMetadata(m_status);
    std::vector<unsigned char> buffer(meta->getMessageLength(m_status));
    struct BlobColumn
    {
        unsigned offset, nullOffset;
    };
    std::vector<BlobColumn> blobs;
    if (readBlobs)
        for (unsigned i = 0; i < meta->getCount(m_status); ++i)
            if ((meta->getType(m_status, i) & ~1u) == SQL_BLOB)
                blobs.push_back({meta->getOffset(m_status, i), meta->getNullOffset(m_status, i)});
    // A segment larger than the buffer comes back as RESULT_SEGMENT and the remainder arrives on
    // the next call, so the loop continues on both results. Blob contents are read and discarded.
    std::vector<char> contents(32 * 1024); // a segment is at most 65535 bytes
    IResultSet *rs = stmt->openCursor(m_status, tra, nullptr, nullptr, meta, 0);
    int rows = 0;
    // Each row overwrites the same buffer. Only the null flag and the blob id are read from it.
    while (rs->fetchNext(m_status, buffer.data()) == IStatus::RESULT_OK) {
        ++rows;
        for (const BlobColumn &b : blobs) {
            short isNull = 0;
            std::memcpy(&isNull, buffer.data() + b.nullOffset, sizeof isNull);
            if (isNull)
                continue;
            ISC_QUAD id;
            std::memcpy(&id, buffer.data() + b.offset, sizeof id);
            IBlob *blob = m_att->openBlob(m_status, tra, &id, 0, nullptr);
            int result;
            do {
                unsigned got = 0;
                result = blob->getSegment(m_status, static_cast<unsigned>(contents.size()), contents.data(), &got);
            } while (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT);
            blob->close(m_status);
        }
    }
    rs->close(m_status);
    meta->release();
    stmt->free(m_status);
    tra->commit(m_status);
    return rows;
}

QString createDatabase(const QString &path)
{
    // Any earlier file is deleted first so that the script builds the schema from scratch.
    QFile::remove(path);
    QProcess create;
    create.start(QStringLiteral(ROVENZIA_SOURCE_DIR "/scripts/create-database"),
                 {QStringLiteral("--solo-schema"), path});
    create.waitForFinished(120000);
    // A non-zero exit aborts the whole run and shows the script's error output.
    if (create.exitCode() != 0)
        qFatal("create-database failed: %s", create.readAllStandardError().constData());
    return path;
}

QString generatedDatabase(int sets)
{
    const QString dir = QStringLiteral(ROVENZIA_BINARY_DIR "/bench-data");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/stock-%1.fdb").arg(sets);
    // The database is cached per size, for example bench-data/stock-200000.fdb, and reused on
    // later runs.
    if (QFile::exists(path))
        return path;
    const QString work = createDatabase(path + QStringLiteral(".new"));
    QTextStream(stdout) << "generating " << sets << " tyre sets..." << Qt::endl;
    fill(work, sets);
    // The rename happens only after the fill, so an interrupted run leaves just the ".new" file
    // behind.
    QFile::rename(work, path);
    return path;
}

} // namespace bench
