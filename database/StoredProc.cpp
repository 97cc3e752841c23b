/*
 * Runs a stored procedure by name. The first run reads the procedure's input parameter names from
 * RDB$PROCEDURE_PARAMETERS in parameter-number order and checks that the procedure exists.
 * execProc then builds an EXECUTE PROCEDURE call with one named marker per input and binds the
 * stored inputs. Inputs and outputs are kept under upper-case keys, and setting a new name forgets
 * both along with the loaded list.
 */
#include "database/StoredProc.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/Statement.h"

namespace db {

StoredProc::StoredProc(Database &database, const QString &name)
    : m_database(database)
{
    if (!name.isEmpty())
        setStoredProcName(name);
}

void StoredProc::setStoredProcName(const QString &name)
{
    // A new name invalidates everything tied to the old one, so the next execProc reads the
    // parameter list again.
    m_name = name.trimmed().toUpper();
    m_loaded = false;
    m_inputNames.clear();
    m_inputs.clear();
    m_outputs.clear();
}

void StoredProc::setParam(const QString &name, const QVariant &value)
{
    m_inputs.insert(name.toUpper(), value);
}

QVariant StoredProc::param(const QString &name) const
{
    const QString key = name.toUpper();
    // An output of the last run hides an input with the same name.
    if (m_outputs.contains(key))
        return m_outputs.value(key);
    return m_inputs.value(key);
}

void StoredProc::loadParameters()
{
    if (m_loaded)
        return;
    Statement st(m_database);
    st.prepare(QStringLiteral("select trim(RDB$PARAMETER_NAME) from RDB$PROCEDURE_PARAMETERS "
                              "where RDB$PROCEDURE_NAME = :P and RDB$PARAMETER_TYPE = 0 "
                              "order by RDB$PARAMETER_NUMBER"));
    RowStore rows;
    // The empty loop drains the cursor, because each fetch appends one row to `rows`.
    st.openCursor({{QStringLiteral("P"), m_name}}, rows);
    while (st.fetch(rows)) {
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        m_inputNames.append(rows.value(r, 0).toString().toUpper());
    // A procedure without inputs yields zero parameter rows, so whether it exists is checked
    // separately.
    const QVariant exists = m_database
                                .selectValue(QStringLiteral(
                                                 "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P"),
                                             {{QStringLiteral("P"), m_name}});
    if (exists.toInt() == 0)
        throw DbError(QStringLiteral("Procedura %1 non trovata nel database").arg(m_name));
    m_loaded = true;
}

void StoredProc::execProc()
{
    loadParameters();
    QStringList markers;
    for (const QString &n : m_inputNames)
        markers.append(u':' + n);
    // Quoted: the name is the database's own, never typed by a user.
    QString sql = QStringLiteral("execute procedure \"%1\"").arg(m_name);
    if (!markers.isEmpty())
        sql += u'(' + markers.join(QStringLiteral(", ")) + u')';
    Statement st(m_database);
    st.prepare(sql);
    QVariantMap params;
    // Inputs set under names the procedure lacks are dropped, and missing ones become an invalid
    // QVariant, bound as null.
    for (const QString &n : m_inputNames)
        params.insert(n, m_inputs.value(n));
    const QVariantMap out = st.execute(params);
    // Cleared only after execute returns, so a failed run leaves the previous outputs readable.
    m_outputs.clear();
    for (auto it = out.cbegin(); it != out.cend(); ++it)
        m_outputs.insert(it.key().toUpper(), it.value());
}

} // namespace db
