// ServerBook: the engine under AppDatabase for a book kept on a PostgreSQL server, shared by
// several tills: the file's statements in the server's spelling, planned once per connection;
// write transactions one at a time across the tills, as the file's write lock makes them; and
// the committed changes of this till and of the others, read from the server's notifications.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "data/pg_connection.h"
#include "data/sql_row.h"
#include "data/sql_value.h"

namespace kalvora::data {

struct TableChange;
using TableChanges = QHash<QString, TableChange>;

class ServerBook {
 public:
  // Connects to the server book at `location`; with `prepareSchema`, first brings the database
  // to the current schema (a fresh one gets the tables). Throws DataError.
  ServerBook(const QString& location, bool prepareSchema);

  std::vector<SqlValues> query(const QString& sql, const SqlValues& args, std::shared_ptr<const QStringList>* names = nullptr);
  // A statement that writes; gives the rows it changed. An INSERT leaves the id of its last
  // row for lastInsertId().
  int write(const QString& sql, const SqlValues& args);
  qint64 lastInsertId() const { return _lastInsertId; }

  // A write transaction: the tills' writes are taken one at a time, so a posting that reads a
  // stock or a balance and writes it back never meets another posting halfway.
  void begin();
  void commit();
  void rollback();
  // A statement without parameters or rows (a savepoint and its end).
  void command(const QString& sql);

  // The next number the table's id counter gives, as the file's sqlite_sequence tells it.
  qint64 nextId(const QString& table);

  // The committed changes told since the last call, of this till and of the others.
  void takeChanges(QSet<QString>& tables, TableChanges& rows);
  // Grows with every change told, of this till or another.
  qint64 changeCount() const { return _changeCount; }
  int socket() const { return _connection.socket(); }
  bool isBroken() const { return _connection.isBroken(); }
  int schemaVersion();

  static void prepare(const QString& location);

 private:
  QString serverSql(const QString& sql);
  void collect();

  PgConnection _connection;
  QHash<QString, QString> _spelled;
  qint64 _lastInsertId = 0;
  qint64 _changeCount = 0;
  std::vector<PgConnection::Notification> _pending;
};

}  // namespace kalvora::data
