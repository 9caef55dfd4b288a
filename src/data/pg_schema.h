// The schema of a PostgreSQL server book: the same twelve tables as the SQLite file, written
// from the same table descriptions in the server's dialect, with a version table in the role
// of SQLite's user_version.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kalvora::data {
class PgConnection;
}

namespace kalvora::data::pg_schema {

// The table holding the book's schema version, one row.
inline constexpr const char* kVersionTable = "kalvora_schema_version";
// The channel on which every committed change of a book table is told to every till.
inline constexpr const char* kChangeChannel = "kalvora_books";
// The most row ids one notification names; past it, it says only that rows changed.
inline constexpr int kMaxNotifiedRows = 500;

// CREATE TABLE statements of the twelve tables in creation order.
QStringList createStatements();
// The read indexes of the SQLite file, in the server's dialect.
QStringList readIndexStatements();
// The names of every object a prepared book holds in its schema, by kind: what a backup of the
// book may contain and nothing more. Each kind lists the names the server gives the objects.
struct ObjectNames {
  QStringList tables;       // the described tables, the version table, the tables the server keeps
  QStringList sequences;    // the identity sequences numbering the tables' ids
  QStringList constraints;  // primary keys, unique and check constraints
  QStringList indexes;      // the read indexes (a key's index is named as its constraint)
  QStringList functions;    // functions and aggregates, by name: overloads share one
  QStringList collations;
  QStringList triggers;
};
ObjectNames objectNames();

// The schema version of the database, 0 for a database without the version table.
int version(PgConnection& connection);
// Brings the database to the current schema: a fresh database gets the tables, the version
// and the indexes in one transaction; a current one gets any missing read index. Refuses
// (DataError) a database of a newer program, an older schema, and one holding tables of the
// same names without the version table. Two tills preparing the same fresh database at once
// are served one after the other.
void prepare(PgConnection& connection);
// Runs `load`, which writes many cashbox movements at once (a move or a restore, inside the
// caller's transaction, the tables locked), with the cashbox totals' row trigger off, and then
// counts the totals once from all the movements: kept row by row, the same few total rows
// would be rewritten for every movement loaded.
void loadWithoutRowTriggers(PgConnection& connection, const std::function<void()>& load);
// Vacuums and analyses the book after many rows came at once (a move, a restore): fresh
// statistics for the planner and pages marked all-visible for the index-only reads. Outside a
// transaction. A failure is logged, never thrown: the rows are there either way.
void settleAfterLoad(PgConnection& connection);

}  // namespace kalvora::data::pg_schema
