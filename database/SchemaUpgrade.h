#pragma once

#include <QString>

namespace db {

class Database;

// Brings a database made by an earlier version of the program up to the
// schema this version creates. Each step reads the catalogue (or the
// version in CONFIG.DBVER) to learn whether it is still needed, so a step
// cut short, or done meanwhile by another workstation, is found and
// finished at the next connection.

// One query: whether upgradeSchema has anything to do.
bool schemaNeedsUpgrade(Database &database);

// How many other connections (workstations, isql, a backup) are attached to
// the database now. An upgrade waits until there are none: a workstation
// connected meanwhile keeps statements prepared on the old tables and would
// read and write the notes through them. The monitoring tables show every
// attachment to SYSDBA and to the database's owner, but only his own to any
// other user: the program's user must own the database (README).
int otherAttachments(Database &database);

// A step that cannot run now (another workstation holds a row it must
// change, or the user may not alter tables) is rolled back whole and the
// engine's message is returned; the program works on the earlier schema
// all the same and tries again at the next connection. An empty result:
// the schema is current.
QString upgradeSchema(Database &database);

} // namespace db
