#include "database/SchemaUpgrade.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/RowStore.h"
#include "database/Statement.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// The version the schema of this program writes into CONFIG.DBVER.
const QString kSchemaVersion = u"3.2"_s;
// The version whose tyre notes are text blobs.
const QString kTextNotesVersion = u"3.1"_s;

// Up to 3.1 the quote counter's advance wrote the counter read earlier plus
// one: two workstations saving at once left it past the highest quote saved.
// The text is the one database/schema.sql creates (a test compares them).
const QString kQuoteCounterAdvance = uR"(CREATE OR ALTER PROCEDURE AGGIORNA_ULTIMO_NUMERO_PREV
AS
DECLARE VARIABLE MASSIMO INTEGER;
BEGIN
  SELECT COALESCE(MAX(P.NUMERO), 0) FROM G_PREVENTIVI P INTO :MASSIMO;
  UPDATE G_NUMERATORE_PREVENTIVI SET ULTIMO_NUMERO = MAXVALUE(ULTIMO_NUMERO, :MASSIMO);
  IF (ROW_COUNT = 0) THEN
    INSERT INTO G_NUMERATORE_PREVENTIVI (ID, ULTIMO_NUMERO) VALUES (1, :MASSIMO);
END)"_s;

// The tyre notes were VARCHAR(2000) up to version 3.0. Held in the row,
// each took 8 KB of every tyre set's record in memory, blank or not, and
// every scan of the sets (the recall list, its drop-downs) paid for all
// four; as text blobs a row without notes is narrow.
struct NoteColumn
{
    QString name;
    int position; // in the table, from 1, as the sets' datasets list it
};
const NoteColumn kNotes[] = {{u"NOTE_SX_ANT"_s, 23},
                             {u"NOTE_SX_POST"_s, 24},
                             {u"NOTE_DX_ANT"_s, 25},
                             {u"NOTE_DX_POST"_s, 26}};

QString copyName(const QString &note)
{
    return u"TESTO_"_s + note;
}

// The names the first column of a catalogue query gives, blanks trimmed.
QStringList catalogueNames(Database &database, const QString &sql)
{
    Statement statement(database);
    statement.prepare(sql);
    RowStore rows;
    statement.openCursor({}, rows);
    while (statement.fetch(rows)) {
    }
    statement.closeCursor();
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.value(row, 0).toString().trimmed();
    return names;
}

QStringList tyreSetColumns(Database &database)
{
    return catalogueNames(database,
                          u"select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'GOMME'"_s);
}

QStringList tyreSetConstraints(Database &database)
{
    return catalogueNames(
        database, u"select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = 'GOMME'"_s);
}

bool notesAreText(Database &database)
{
    return database
               .selectValue(u"select count(*) from RDB$RELATION_FIELDS RF "
                            "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "where RF.RDB$RELATION_NAME = 'GOMME' and F.RDB$FIELD_TYPE = 261 "
                            "and RF.RDB$FIELD_NAME starting with 'NOTE_'"_s)
               .toInt()
           == static_cast<int>(std::size(kNotes));
}

QString storedVersion(Database &database)
{
    return database.selectValue(u"select min(DBVER) from CONFIG"_s).toString().trimmed();
}

// Step 1: a text blob column beside each note (committed: the engine lets
// a transaction fill a column only once the column is committed).
void addCopyColumns(Database &database)
{
    const QStringList columns = tyreSetColumns(database);
    QStringList added;
    for (const NoteColumn &note : kNotes)
        if (!columns.contains(copyName(note.name)))
            added << u"add %1 blob sub_type text"_s.arg(copyName(note.name));
    if (added.isEmpty())
        return;
    UnitOfWork work(database);
    database.execute(u"alter table GOMME "_s + added.join(u", "_s));
    work.commit();
}

// Step 2, all or nothing: the notes copied, the old columns dropped and the
// copies put in their names and places. The update holds every set until
// the commit, so no note written meanwhile by another workstation is left
// behind in a dropped column: of two writes to one set, one fails at once
// (transactions here do not wait), and when it is the upgrade's, the whole
// step is taken back.
void replaceNotes(Database &database)
{
    QStringList copies, drops, renames, positions;
    for (const NoteColumn &note : kNotes) {
        copies << u"%1 = %2"_s.arg(copyName(note.name), note.name);
        drops << u"drop %1"_s.arg(note.name);
        renames << u"alter %1 to %2"_s.arg(copyName(note.name), note.name);
        positions << u"alter %1 position %2"_s.arg(note.name).arg(note.position);
    }
    UnitOfWork work(database);
    database.execute(u"update GOMME set "_s + copies.join(u", "_s));
    database.execute(u"alter table GOMME "_s + drops.join(u", "_s));
    database.execute(u"alter table GOMME "_s + renames.join(u", "_s));
    database.execute(u"alter table GOMME "_s + positions.join(u", "_s));
    work.commit();
}

QString lengthCheckName(const QString &note)
{
    return u"CHK_GOMME_"_s + note;
}

// Step 3: every set written again in the table's new layout (a record keeps
// the layout it was written in, old columns included, until it is written
// again); the notes held to 2000 characters, as the VARCHAR held them; and
// the version that says the notes are done.
void rewriteSets(Database &database)
{
    const QStringList constraints = tyreSetConstraints(database);
    QStringList checks;
    for (const NoteColumn &note : kNotes)
        if (!constraints.contains(lengthCheckName(note.name)))
            checks << u"add constraint %1 check (char_length(%2) <= 2000)"_s.arg(lengthCheckName(note.name), note.name);
    UnitOfWork work(database);
    database.execute(u"update GOMME set FLG_STOCK = FLG_STOCK"_s);
    if (!checks.isEmpty())
        database.execute(u"alter table GOMME "_s + checks.join(u", "_s));
    database.execute(u"update CONFIG set DBVER = :version"_s, {{u"version"_s, kTextNotesVersion}});
    work.commit();
    // The old versions of the rows go now rather than in the user's first
    // search: a read of the whole table collects them.
    database.selectValue(u"select count(*) from GOMME"_s);
}

// Step 4: the quote counter's advance as this version has it, and the
// version that says the upgrade is complete.
void replaceQuoteCounterAdvance(Database &database)
{
    UnitOfWork work(database);
    Statement statement(database);
    statement.prepare(kQuoteCounterAdvance, false);
    statement.execute({});
    database.execute(u"update CONFIG set DBVER = :version"_s, {{u"version"_s, kSchemaVersion}});
    work.commit();
}

} // namespace

bool schemaNeedsUpgrade(Database &database)
{
    const QString version = storedVersion(database);
    // Without a company row the notes' type alone tells.
    return version.isEmpty() ? !notesAreText(database) : version < kSchemaVersion;
}

int otherAttachments(Database &database)
{
    // The engine's own attachments (garbage collector, cache writer) aside.
    return database
        .selectValue(u"select count(*) from MON$ATTACHMENTS "
                     "where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0"_s)
        .toInt();
}

QString upgradeSchema(Database &database)
{
    try {
        if (!schemaNeedsUpgrade(database))
            return {};
        const QString version = storedVersion(database);
        if (!notesAreText(database)) {
            addCopyColumns(database);
            replaceNotes(database);
        }
        if (version.isEmpty() || version < kTextNotesVersion)
            rewriteSets(database);
        replaceQuoteCounterAdvance(database);
        return {};
    } catch (const DbError &e) {
        return e.message();
    }
}

} // namespace db
