#pragma once

#include "database/Database.h"
#include "database/Statement.h"
#include "tests/support/TestDatabase.h"

using namespace Qt::StringLiterals;

namespace testsupport {

// Turns a fresh test database (a TestDatabase or a ServerDatabase) into one
// version 3.1 made: the quote counter advanced by the counter read earlier
// plus one.
template <class AnyTestDatabase>
void useSchema31(AnyTestDatabase &database)
{
    db::UnitOfWork work(database.database());
    db::Statement statement(database.database());
    statement.prepare(u"create or alter procedure AGGIORNA_ULTIMO_NUMERO_PREV as "
                      "declare variable CONTATORE integer; declare variable MASSIMO integer; "
                      "begin "
                      "  CONTATORE = null; "
                      "  select first 1 ULTIMO_NUMERO from G_NUMERATORE_PREVENTIVI into :CONTATORE; "
                      "  select max(P.NUMERO) from G_PREVENTIVI P into :MASSIMO; "
                      "  CONTATORE = maxvalue(coalesce(CONTATORE, 0) + 1, coalesce(MASSIMO, 0)); "
                      "  update G_NUMERATORE_PREVENTIVI set ULTIMO_NUMERO = :CONTATORE; "
                      "  if (row_count = 0) then "
                      "    insert into G_NUMERATORE_PREVENTIVI (ID, ULTIMO_NUMERO) values (1, :CONTATORE); "
                      "end"_s,
                      false);
    statement.execute({});
    work.commit();
    database.exec(u"update CONFIG set DBVER = '3.1'"_s);
}

// Turns a fresh test database (a TestDatabase or a ServerDatabase) into one
// the previous version made: the tyre notes as VARCHAR(2000) in the row,
// where they were, and DBVER 3.0.
template <class AnyTestDatabase>
void useEarlierSchema(AnyTestDatabase &database)
{
    useSchema31(database);
    database.exec(u"alter table GOMME drop constraint CHK_GOMME_NOTE_SX_ANT, drop constraint CHK_GOMME_NOTE_SX_POST, "
                  "drop constraint CHK_GOMME_NOTE_DX_ANT, drop constraint CHK_GOMME_NOTE_DX_POST"_s);
    database.exec(u"alter table GOMME drop NOTE_SX_ANT, drop NOTE_SX_POST, drop NOTE_DX_ANT, drop NOTE_DX_POST"_s);
    database.exec(u"alter table GOMME add NOTE_SX_ANT varchar(2000), add NOTE_SX_POST varchar(2000), "
                  "add NOTE_DX_ANT varchar(2000), add NOTE_DX_POST varchar(2000)"_s);
    database.exec(u"alter table GOMME alter NOTE_SX_ANT position 23, alter NOTE_SX_POST position 24, "
                  "alter NOTE_DX_ANT position 25, alter NOTE_DX_POST position 26"_s);
    database.exec(u"update CONFIG set DBVER = '3.0'"_s);
}

} // namespace testsupport
