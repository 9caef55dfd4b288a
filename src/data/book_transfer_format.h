// The book's values on their way between the SQLite file and the server: the tables with each
// column's kind from the table descriptions, a file value read by its column's kind (not by
// how SQLite happens to store it), and PostgreSQL's COPY text format both ways. Shared by the
// moves and the comparison in book_transfer.cpp and book_comparison.cpp.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/book_transfer.h"
#include "data/database_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kalvora::data::transfer {

// A column's kind: bigint, double precision or text on the server; INTEGER (also flags and
// date-times), REAL or TEXT in the file.
enum class Kind { Integer, Real, Text };

struct TransferColumn {
  QString name;
  Kind kind;
};

struct TransferTable {
  QString name;
  std::vector<TransferColumn> columns;  // "id" first

  QStringList columnNames() const;
  // SELECT of every column in id order, the same text for either engine.
  QString selectSql() const;
};

// The twelve tables in creation order.
const std::vector<TransferTable>& bookTables();

// One value of a row. A text points into the row it was read from and lives as long as it.
struct Cell {
  enum class Type { Null, Integer, Real, Text };
  Type type = Type::Null;
  qint64 integer = 0;
  double real = 0.0;
  std::string_view text;
};

// Equal values: the same type, integers and texts exactly, doubles to the bit, except that
// 0 and -0 are equal (a REAL column of the file cannot keep -0).
bool sameCell(const Cell& a, const Cell& b);
// The value for a reader of a difference: NULL, a number in its exact shortest form, a text in
// quotes with its line breaks and tabs shown as \n, \r and \t.
QString describeCell(const Cell& cell);

// ---- the file ----

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// SQLite's failure `code` on `db` as a DataError: the Persian reason, SQLite's words after it.
DataError sqliteFailure(sqlite3* db, int code);
StatementHandle prepareStatement(sqlite3* db, const QString& sql);
void execStatement(sqlite3* db, const char* sql);
// One whole-number result (0 for none or NULL).
qint64 integerResult(sqlite3* db, const QString& sql, const QString& textArgument = {});

// Opens the book at `path` for reading only (query_only: no statement may write) and starts
// the read transaction that keeps one moment of it for the whole move. Refuses (DataError,
// Persian) a missing file, one that is not a database, and a book of another schema version.
SqliteHandle openFileBook(const QString& path);

// Reads column `index` of the statement's current row as a value of `kind`. An INTEGER in a
// REAL column is read as its double; a number in a TEXT column as SQLite's own text of it; a
// whole REAL in an INTEGER column as that integer. Returns why the stored value is not of the
// column's kind (English, for a message), empty when it is.
QString readFileCell(sqlite3_stmt* statement, int index, Kind kind, Cell& out);

// The table's id counter in the file: the highest id it ever gave (sqlite_sequence), at least
// its highest id; 0 for a table that never had a row.
qint64 fileCounter(sqlite3* db, const QString& table);

// ---- the server ----

// The table's id counter on the server: the last value its identity sequence gave, at least its
// highest id; 0 for a table that never had a row.
qint64 serverCounter(PgConnection& server, const QString& table);

// ---- COPY's text format ----

// Appends the value as one field of a COPY text row: \N for NULL, numbers in their exact
// shortest text, texts with backslash, tab, line feed and carriage return escaped.
void appendCopyField(QByteArray& out, const Cell& cell);

// Splits rows of COPY's text output into the cells of one table's columns.
class CopyRowReader {
 public:
  explicit CopyRowReader(const TransferTable& table);
  // The row's cells, valid until the next call and while `data` lives. Throws DataError for a
  // row that is not of the table's shape.
  const std::vector<Cell>& read(const char* data, qsizetype size);

 private:
  const TransferTable& _table;
  std::vector<Cell> _cells;
  std::vector<std::string> _unescaped;  // per column, reused from row to row
};

// ---- progress and comparison ----

// Tells a TransferProgress how far one stage has come: at the start of each table and after
// every `reportEvery` things done.
class ProgressCounter {
 public:
  static constexpr qint64 kRowsPerReport = 10000;
  ProgressCounter(const TransferProgress& progress, TransferStep::Stage stage, qint64 total,
                  qint64 reportEvery = kRowsPerReport);
  void startTable(const QString& table);
  void add() {
    if (++_step.done % _reportEvery == 0 && _progress) _progress(_step);
  }
  // Tells the stage finished.
  void finish();

 private:
  const TransferProgress& _progress;
  const qint64 _reportEvery;
  TransferStep _step;
};

// Runs the read index statements (CREATE INDEX ... ON "table" ...) with `exec`, telling the
// Indexing stage after each.
void buildIndexes(const QStringList& statements, const std::function<void(const QString& sql)>& exec,
                  const TransferProgress& progress);

// The comparison of compareBooks() on a file already in a read transaction and a server inside
// a transaction. `serverCounters`, when given, are the server's id counters by table as read
// once by the caller (sequences move outside transactions).
std::vector<QString> compareOpenBooks(sqlite3* file, PgConnection& server,
                                      const std::map<QString, qint64>* serverCounters, const TransferProgress& progress,
                                      qint64 rowsTotal);

// The rows of all tables of the file.
qint64 fileRowCount(sqlite3* db);

}  // namespace kalvora::data::transfer
