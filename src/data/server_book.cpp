/*
 * Runs the file's SQL on a PostgreSQL connection and gathers the table changes the server
 * announces. query() and write() respell a statement through serverSql(), send it, then drain
 * arrived notifications into _pending; commit() drains them too. takeChanges() later empties
 * _pending and merges it into the caller's per-table sets. begin() must come before the commit()
 * or rollback() that ends its transaction and, with it, the server's lock.
 */
#include "data/server_book.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include "data/app_database.h"
#include "data/pg_schema.h"
#include "data/sql_dialect.h"

namespace kalvora::data {

namespace {

// The key of the server's lock that a write transaction holds to its end.
constexpr qint64 kWriteLock = 0x4b616c766f7261;  // "Kalvora"

// An INSERT into a book table, with its column list.
const QRegularExpression& insertPattern() {
  // Group 1 is the bare table name and group 3 the column list without its parentheses, empty when
  // the statement gives none.
  static const QRegularExpression re(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?([a-z_]+)\"?\\s*(\\(([^)]*)\\))?"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Each set gives up for good once it would pass the limit: rows by clearing rowsKnown, updated by
// setting structural. The sizes are summed before duplicates merge, so ids already held count
// again.
void addRows(TableChange& change, const QStringList& ids, bool inPlace) {
  const qsizetype most = pg_schema::kMaxNotifiedRows;
  if (change.rowsKnown) {
    if (change.rows.size() + ids.size() > most) {
      change.rowsKnown = false;
      change.rows.clear();
    } else {
      for (const QString& id : ids) change.rows.insert(id.toLongLong());
    }
  }
  if (inPlace && !change.structural) {
    if (change.updated.size() + ids.size() > most) {
      change.structural = true;
      change.updated.clear();
    } else {
      for (const QString& id : ids) change.updated.insert(id.toLongLong());
    }
  }
}

}  // namespace

void ServerBook::prepare(const QString& location) {
  PgConnection connection(location);
  pg_schema::prepare(connection);
}

ServerBook::ServerBook(const QString& location, bool prepareSchema) : _connection(location) {
  if (prepareSchema) pg_schema::prepare(_connection);
  // A write waits for another till's as long as the file waits for another program's lock.
  _connection.exec(QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs));
  // Changes committed before this point are not announced to this connection.
  _connection.listen(QLatin1String(pg_schema::kChangeChannel));
}

int ServerBook::schemaVersion() { return pg_schema::version(_connection); }

QString ServerBook::serverSql(const QString& sql) {
  // Keyed by the text as the caller wrote it, and entries are never dropped: values belong in
  // args, or each new value adds an entry.
  auto it = _spelled.constFind(sql);
  if (it != _spelled.constEnd()) return *it;
  QString spelled = sql_dialect::toPostgres(sql);
  // The server gives the new row's id with the insert itself.
  if (insertPattern().match(spelled).hasMatch() && !spelled.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
    spelled += QStringLiteral(" RETURNING \"id\"");
  }
  _spelled.insert(sql, spelled);
  return spelled;
}

std::vector<SqlValues> ServerBook::query(const QString& sql, const SqlValues& args, std::shared_ptr<const QStringList>* names) {
  std::vector<SqlRow> rows = _connection.queryCached(serverSql(sql), args);
  collect();
  std::vector<SqlValues> out;
  out.reserve(rows.size());
  // The names come from the first row, so an empty result sets them to null.
  if (names) *names = rows.empty() ? nullptr : rows.front().names();
  for (SqlRow& row : rows) out.push_back(row.values());
  return out;
}

int ServerBook::write(const QString& sql, const SqlValues& args) {
  const QString spelled = serverSql(sql);
  std::vector<SqlRow> returned;
  const qint64 changed = _connection.execCached(spelled, args, &returned);
  // An insert of three rows returning 7, 8 and 9 leaves 9; a statement that returns no row keeps
  // the earlier id.
  if (!returned.empty() && !returned.back().values().empty()) {
    _lastInsertId = FieldType<qint64>::fromSql(returned.back().values().front());
  }
  // A row given its id by the statement leaves the table's counter behind it: the next row
  // the server numbers would take an id already there.
  const QRegularExpressionMatch insert = insertPattern().match(spelled);
  // Compares whole names, so "invoice_id" does not count as "id".
  const auto namesId = [](const QString& columns) {
    for (const QString& c : columns.split(QLatin1Char(','))) {
      if (c.trimmed().remove(QLatin1Char('"')).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  };
  if (insert.hasMatch() && namesId(insert.captured(3)) && changed > 0) {
    const QString table = insert.captured(1);
    // Moves the counter only forward: with the counter at 5, a row given id 9 sets it to 9 and the
    // next is 10, while a row given id 3 changes nothing. A counter never used reads as null,
    // hence the 0.
    _connection.execCached(
        QStringLiteral("SELECT setval(s.seq, m.top) FROM (SELECT pg_get_serial_sequence($1, 'id')::regclass AS seq) s, "
                       "(SELECT max(\"id\") AS top FROM \"%1\") m "
                       "WHERE m.top > coalesce(pg_sequence_last_value(s.seq), 0)")
            .arg(table),
        {QStringLiteral("\"%1\"").arg(table)});
  }
  collect();
  return int(changed);
}

void ServerBook::begin() {
  _connection.exec(QStringLiteral("BEGIN"));
  try {
    _connection.execCached(QStringLiteral("SELECT pg_advisory_xact_lock($1)"), {kWriteLock});
  } catch (...) {
    // A failed wait for the lock must not leave the connection inside the open transaction;
    // rollback() swallows its own errors, so the caller gets the first one.
    rollback();
    throw;
  }
}

void ServerBook::commit() {
  _connection.commit();
  // The server sends a transaction's notifications only once it commits.
  collect();
}

void ServerBook::rollback() {
  try {
    _connection.exec(QStringLiteral("ROLLBACK"));
  } catch (...) {
    // A lost connection has ended the transaction on the server.
  }
}

void ServerBook::command(const QString& sql) { _connection.exec(sql); }

// Only reads the counter: 41 gives 42, but the number is not reserved and another connection's
// insert may take it.
qint64 ServerBook::nextId(const QString& table) {
  const SqlValue last = _connection.queryCached(QStringLiteral("SELECT coalesce(pg_sequence_last_value("
                                                               "pg_get_serial_sequence($1, 'id')::regclass), 0) + 1"),
                                                {QStringLiteral("\"%1\"").arg(table)})
                            .front()
                            .values()
                            .front();
  return FieldType<qint64>::fromSql(last);
}

void ServerBook::collect() {
  for (PgConnection::Notification& n : _connection.takeNotifications()) {
    if (n.channel == QLatin1String(pg_schema::kChangeChannel)) _pending.push_back(std::move(n));
  }
}

void ServerBook::takeChanges(QSet<QString>& tables, TableChanges& rows) {
  collect();
  for (const PgConnection::Notification& n : std::exchange(_pending, {})) {
    // A payload is table, operation and ids, as in "invoices U 12,15"; one without exactly three
    // parts is skipped and not counted.
    const QStringList parts = n.payload.split(QLatin1Char(' '));
    if (parts.size() != 3) continue;
    ++_changeCount;
    const QString& table = parts[0];
    const QChar op = parts[1].isEmpty() ? QChar() : parts[1].front();
    tables.insert(table);
    TableChange& change = rows[table];
    const bool inPlace = op == u'U';
    // Any operation but U makes the table structural, which drops the in-place ids gathered so
    // far; rows still collects the new ids.
    if (!inPlace && !change.structural) {
      change.structural = true;
      change.updated.clear();
    }
    // A star stands in place of the ids, so neither set can be complete and both are emptied, even
    // for a U.
    if (parts[2] == QLatin1String("*")) {
      change.rowsKnown = false;
      change.rows.clear();
      if (!change.structural) {
        change.structural = true;
        change.updated.clear();
      }
      continue;
    }
    addRows(change, parts[2].split(QLatin1Char(',')), inPlace);
  }
}

}  // namespace kalvora::data
