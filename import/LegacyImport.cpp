#include "import/LegacyImport.h"

#include "core/cvUtils.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Statement.h"
#include "import/ImportQuery.h"
#include "import/LegacySource.h"

#include <QElapsedTimer>

#include <vector>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// Firebird's messages run over several lines; the error list has one per row.
QString oneLine(const QString &message)
{
    return message.simplified();
}

} // namespace

LegacyImport::LegacyImport(db::Database &target, LegacySource &source)
    : m_target(target)
    , m_source(source)
{
}

void LegacyImport::report(const ImportProgress &state)
{
    if (progress && !progress(state))
        throw Cancelled{};
}

bool LegacyImport::run(const QList<int> &tables)
{
    const QList<SourceTable> &all = sourceTables();
    m_counterRead = false;
    try {
        db::UnitOfWork work(m_target);
        for (int index : tables)
            copyTable(all.at(index));
        catchUpGenerators();
        work.commit();
    } catch (const Cancelled &) {
        return false;
    }
    if (m_counterRead)
        writeCounter();
    return true;
}

void LegacyImport::copyTable(const SourceTable &table)
{
    ImportProgress state{table.name, 0, m_source.rowCount(table)};
    report(state);

    db::Statement statement(m_target);
    statement.prepare(targetSql(table));

    // One map of parameters for every row; each source column writes its value
    // through an iterator kept from the start.
    QVariantMap params;
    for (const QString &name : targetParameters(table))
        params.insert(name, QVariant());
    std::vector<std::pair<int, QVariantMap::iterator>> bindings;
    for (int c = 0; c < table.columns.size(); ++c)
        if (!table.columns[c].target.isEmpty())
            bindings.emplace_back(c, params.find(table.columns[c].target));

    // The source names an appointment's customer by the number of its code.
    const auto customer = params.find(u"IDCLIENTE"_s);
    const bool appointments = table.name == u"AGD_EVENTS"_s && customer != params.end();

    QElapsedTimer sinceReport;
    sinceReport.start();
    const std::unique_ptr<LegacySource::RowStream> rows = m_source.stream(table);
    // A slow source keeps the window answering, and its cancel working.
    const auto waiting = [&] {
        if (sinceReport.elapsed() >= 100) {
            report(state);
            sinceReport.restart();
        }
    };
    while (rows->next(waiting)) {
        // A value that cannot be stored as the source holds it refuses its
        // row, with a line that says which and why: nothing changes unsaid.
        QString refusal;
        for (auto &[column, binding] : bindings) {
            const SourceValue &value = rows->value(column);
            const Converted converted = convertValue(value, table.columns[column].kind);
            if (!converted.problem.isEmpty()) {
                refusal = refusedValueLine(table.name, rows->value(table.keyColumn), table.columns[column].source,
                                           value, converted.problem);
                break;
            }
            *binding = converted.value;
        }
        if (!refusal.isEmpty()) {
            if (refused)
                refused(refusal);
        } else {
            try {
                if (table.isCounter()) {
                    m_counterRead = true;
                    m_counter = params.first();
                } else if (!appointments) {
                    statement.execute(params);
                } else if (const std::optional<QVariant> code = appointmentCustomer(*customer)) {
                    *customer = *code;
                    statement.execute(params);
                } else if (refused) {
                    refused(u"Errore Tabella: %1 - l'appuntamento %2 ha il cliente %3, che non è tra i clienti"_s.arg(
                        table.name, params.value(u"ID"_s).toString(), customer->toString()));
                }
            } catch (const db::DbError &e) {
                if (refused)
                    refused(u"Errore Tabella: %1 - %2"_s.arg(table.name, oneLine(e.message())));
            }
        }
        ++state.rows;
        if ((state.rows & 0xFF) == 0 && sinceReport.elapsed() >= 100) {
            report(state);
            sinceReport.restart();
        }
    }
    report(state);
}

std::optional<QVariant> LegacyImport::appointmentCustomer(const QVariant &number)
{
    const QString text = number.isNull() ? QString() : number.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    bool whole = false;
    const qlonglong n = text.toLongLong(&whole);
    if (!whole || n < 0)
        return std::nullopt;
    const QString code = PadLeft(QString::number(n), u'0', 5);
    const QVariant found = m_target.execute(customerCountSql(), {{u"CODICE_CLIENTE"_s, code}}).value(u"FOUND"_s);
    if (found.toLongLong() == 0)
        return std::nullopt;
    return code;
}

void LegacyImport::writeCounter()
{
    try {
        m_target.execute(targetSql(sourceTables().at(6)), {{u"ULTIMO_NUMERO"_s, m_counter}});
    } catch (const db::DbError &e) {
        if (refused)
            refused(u"Errore Tabella: NUMERATORE_CLIENTI - %1"_s.arg(oneLine(e.message())));
    }
}

void LegacyImport::catchUpGenerators()
{
    // The key triggers move a generator past every key given explicitly;
    // this makes sure of it whatever the triggers did.
    for (const GeneratedKey &key : generatedKeys()) {
        const QVariant lag = m_target.execute(generatorLagSql(key)).value(u"LAG"_s);
        if (lag.isValid() && !lag.isNull() && lag.toLongLong() > 0)
            m_target.execute(generatorAdvanceSql(key), {{u"STEP"_s, lag.toLongLong()}});
    }
}

} // namespace legacy
