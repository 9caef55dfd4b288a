// PgConnection: one connection to a PostgreSQL server book through libpq. Statements carry
// their values as parameters ($1, $2, ...), never pasted into the text; rows come back as the
// same SqlValues the SQLite side reads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/database_error.h"
#include "data/sql_row.h"
#include "data/sql_value.h"

struct pg_conn;

namespace kalvora::data {

// A failure reported by the server or by libpq. `sqliteCode()` carries the SQLite result code
// of the same meaning (busy, constraint, full, ...), so code above the data layer reads either
// engine's errors alike; `sqlState()` is the server's own five-character code, empty when
// libpq failed before the server answered.
class PgError : public DataError {
 public:
  PgError(const QString& message, int sqliteCode, QString sqlState)
      : DataError(message, sqliteCode), _sqlState(std::move(sqlState)) {}
  const QString& sqlState() const { return _sqlState; }

 private:
  QString _sqlState;
};

class PgConnection {
 public:
  // Opens a connection. `conninfo` is a libpq connection string ("host=... dbname=..." or a
  // postgresql:// address) or a bare service name from libpq's service file. A password is
  // never taken from it: libpq finds one in its password file or service file. `database`,
  // when given, replaces the connection string's database. Throws PgError.
  explicit PgConnection(const QString& conninfo, const QString& database = {});
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs one statement with its parameters and returns its rows (none for a statement that
  // returns none). Throws PgError.
  std::vector<SqlRow> query(const QString& sql, const SqlValues& params = {});
  // Runs one statement; returns the number of rows it changed.
  qint64 exec(const QString& sql, const SqlValues& params = {});
  // The first column of the first row, null when there is no row.
  SqlValue scalar(const QString& sql, const SqlValues& params = {});

  // Runs `work` in a transaction: committed when it returns, rolled back when it throws (and
  // the exception passed on). A nested call joins the outer transaction.
  void transaction(const std::function<void()>& work);
  bool inTransaction() const { return _depth > 0; }
  // Ends the open transaction (begun with BEGIN); throws when the server rolled it back instead.
  void commit();

  // The same, through a statement the server parses and plans once per text and parameter
  // types (the statements a program repeats), not for statements that change the schema.
  std::vector<SqlRow> queryCached(const QString& sql, const SqlValues& params = {});
  qint64 execCached(const QString& sql, const SqlValues& params = {}, std::vector<SqlRow>* rows = nullptr);

  // Notifications on `channel` reach this connection from now on.
  void listen(const QString& channel);
  // The notifications that have arrived, oldest first, reading whatever the server has sent
  // meanwhile without waiting; the connection's own committed notifications are among them.
  struct Notification {
    QString channel;
    QString payload;
    int pid = 0;
  };
  std::vector<Notification> takeNotifications();
  // The connection's socket, for a notifier that wakes when the server sends something.
  int socket() const;
  // Whether the connection is lost (the server restarted, the cable pulled).
  bool isBroken() const;

  // Bulk loading: runs COPY "table" ("column", ...) FROM STDIN in the text format (no column
  // names: every column in the table's order) and sends
  // what `next` gives. `next` appends whole or partial rows to the chunk (emptied before each
  // call) and returns false once it has given the last of them. When `next` throws, the COPY
  // is ended as failed, so the server keeps none of its rows, and the exception passed on.
  // Returns the number of rows the server took. Throws PgError.
  qint64 copyIn(const QString& table, const QStringList& columns, const std::function<bool(QByteArray& chunk)>& next);
  // Bulk reading: runs `copySql`, a COPY ... TO STDOUT statement in the text format, and
  // hands each row (without its line end) to `row`. When `row` throws, the server's work is
  // cancelled and the exception passed on. Throws PgError.
  void copyOut(const QString& copySql, const std::function<void(const char* data, qsizetype size)>& row);

  // The identifier quoted for the server ("a""b"), for the few statements that name an object
  // and cannot take it as a parameter (CREATE DATABASE).
  QString quoteIdentifier(const QString& name) const;

 private:
  struct Result;
  Result run(const QString& sql, const SqlValues& params, bool cached = false);
  static std::vector<SqlRow> rowsOf(const Result& r);
  // The result that ends the command under way, reading (and dropping) any after it.
  Result finishCommand();

  pg_conn* _conn = nullptr;
  // Names of the statements prepared on this connection, by text and parameter types.
  std::unordered_map<QByteArray, QByteArray> _prepared;
  int _depth = 0;
};

// The conninfo made from a bare service name ("till" -> "service='till'"); any other text is
// returned as it is.
QString pgConnInfo(const QString& conninfoOrService);

}  // namespace kalvora::data
