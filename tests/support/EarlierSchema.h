#pragma once

#include "tests/support/TestDatabase.h"

using namespace Qt::StringLiterals;

namespace testsupport {

// Turns a fresh test database (a TestDatabase or a ServerDatabase) into one
// the previous version made: the tyre notes as VARCHAR(2000) in the row,
// where they were, and DBVER 3.0.
template <class AnyTestDatabase>
void useEarlierSchema(AnyTestDatabase &database)
{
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
