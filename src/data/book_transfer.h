// Moving a book between the SQLite file and a PostgreSQL server book, both ways, and the row
// for row comparison that proves a move lost nothing.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "data/pg_connection.h"

namespace kalvora::data {

// How far a move has come: told when a table starts, every few thousand rows and after each index.
struct TransferStep {
  enum class Stage {
    Copying,   // rows are being written to the other book; counted in rows
    Indexing,  // the read indexes are made over the written rows; counted in indexes
    Checking,  // the written book is read back and compared with the original; counted in rows
  };
  Stage stage = Stage::Copying;
  QString table;     // the table at work
  qint64 done = 0;   // rows (or indexes) of the whole book done in this stage
  qint64 total = 0;  // rows (or indexes) of the whole book
};
// Called on the thread doing the move. It may throw to stop the move: the move then leaves
// nothing behind, and the exception passes on.
using TransferProgress = std::function<void(const TransferStep&)>;

// Copies the book in the SQLite file at `sqlitePath` into the server database, which it first
// brings to the current schema. The file is only read, as one moment of it (other programs
// may go on writing it). Every row keeps its id, and each table's id counter goes on after
// the last id the file ever gave. All in one server transaction, checked row for row against
// the file before it is committed: on any failure nothing stays on the server.
// Refuses (DataError, a Persian sentence) a server book holding any row, a file of another
// schema version, and a value the file holds that its column's type cannot (text in a number
// column, a fraction in an integer one).
void copyFileToServer(const QString& sqlitePath, PgConnection& server, const TransferProgress& progress = {});

// Writes the server book, as one moment of it (the tills may go on working), into a new SQLite
// book at `sqlitePath`, replacing the file there (the caller has asked the user). The file is
// made beside the target under a passing name (owner-only, current schema), filled in one
// transaction, given the server's id counters, checked row for row against the server and only
// then put in the target's place in one step; on any failure the target is untouched and the
// new file removed. Refuses (DataError) a target that is open in a program or was not closed
// cleanly (its journal or write-ahead log beside it), and a server book of another version.
void saveServerAsFile(PgConnection& server, const QString& sqlitePath, const TransferProgress& progress = {});

// Compares the book in the SQLite file with the server book, every table row for row by id
// (every column: numbers exact, doubles to the bit, NULL apart from any value, texts to the
// byte) and each table's id counter. Gives readable English differences, a few per table and a
// count of the rest; empty when the books are equal. Reads each book as one moment of it.
// A double the file stores as 0 where the server holds -0 is equal: SQLite keeps no negative
// zero in a REAL column.
std::vector<QString> compareBooks(const QString& sqlitePath, PgConnection& server);

}  // namespace kalvora::data
