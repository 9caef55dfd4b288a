// AppDatabase: the one connection to the shop's SQLite file, opened lazily and brought to the
// current schema before its first operation; typed selects, writes, transactions and live
// queries over the twelve tables.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "data/database_error.h"
#include "data/live_query.h"
#include "data/query.h"
#include "data/records.h"
#include "data/sql_row.h"

struct sqlite3;
class QSocketNotifier;
class QTimer;
namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace kalvora::data {

inline constexpr int kSchemaVersion = 13;
// How long an operation waits for another program's lock on the file before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

struct BusyWait;
class ServerBook;

// What AppDatabase::prepare found out about a file.
struct PreparedFile {
  bool readOnly = false;
};

// What one committed write did to a table: the ids of rows updated in place, and whether rows
// were added or removed (or the table changed in a way the row hook cannot tell).
// `rows` holds every row inserted, updated or deleted, while `rowsKnown`: a reader that keeps
// its own copy of a table re-reads those rows alone, even after rows came or went. It is false
// when SQLite did not name the rows (its truncate shortcut) or there were too many to keep.
struct TableChange {
  QSet<qint64> updated;
  bool structural = false;
  QSet<qint64> rows;
  bool rowsKnown = true;
};
using TableChanges = QHash<QString, TableChange>;

// A left outer join of the main table with a record table: joined."id" = main.<mainColumn>.
struct Join {
  QString mainColumn;
};

class AppDatabase : public QObject {
  Q_OBJECT
 public:
  // `path` is the books' file, or the address of a server book ("postgresql://...", see
  // data::isServerBook), which the same operations serve from the server.
  explicit AppDatabase(QString path, QObject* parent = nullptr);
  ~AppDatabase() override;

  const QString& path() const { return _path; }
  // Whether the books are a server book shared by several tills, not a file.
  bool isServerBook() const { return _onServer; }

  // Checks the file and brings it to the current schema on a short-lived connection of its
  // own, so it may run on a worker thread: creates a missing file (owner-only), refuses a
  // newer or foreign file, checks the integrity before any write and refuses a damaged one,
  // upgrades, adds the read indexes (skipped, and logged, on a read-only file). Throws
  // DatabaseOpenError, whose kind tells a busy file from a bad one.
  // With `mayCreate` false, a missing or empty (zero-byte) file is refused instead (Kind::Missing):
  // books that were at the path and are gone or emptied are never silently replaced by new ones,
  // and nothing is created or written.
  static PreparedFile prepare(const QString& path, int busyTimeoutMs = kBusyTimeoutMs, bool mayCreate = true);

  // Opens the file now if it is not open yet (otherwise the first operation does), running
  // prepare() first. Throws DatabaseOpenError with a Persian sentence naming the path.
  void open();
  // Opens the connection on a file prepare() has just made ready, without preparing again.
  void openPrepared(const PreparedFile& file);
  bool isOpen() const { return _db != nullptr || _server != nullptr; }
  bool isReadOnly() const { return _readOnly; }
  void setBusyTimeout(int msecs);
  // Whether a missing or empty file at the path may become new, empty books (see prepare()):
  // only for a folder the user has just chosen for new books. True unless set.
  void setMayCreate(bool may) { _mayCreate = may; }
  // Closes the connection; the next operation opens the file again.
  void close();
  int schemaVersion();

  // ---- selects ----
  template <class Row>
  std::vector<Row> select(const Where& where = {}, const std::vector<OrderBy>& order = {}, int limit = -1);
  // Exactly one row: throws DataError when there is none or more than one.
  template <class Row>
  Row selectSingle(const Where& where);
  // One row or none: throws DataError when there is more than one.
  template <class Row>
  std::optional<Row> selectSingleOrNull(const Where& where);
  template <class Row, class... Joined>
  std::vector<std::tuple<Row, std::optional<Joined>...>> selectJoined(const std::vector<Join>& joins,
                                                                      const Where& where = {},
                                                                      const std::vector<OrderBy>& order = {});

  // ---- writes ----
  template <class Companion>
  qint64 insert(const Companion& record);
  template <class Companion>
  int update(const Where& where, const Companion& record);
  // Updates the row with `id` when one is given, else inserts; gives the row's id.
  template <class Companion>
  qint64 save(std::optional<qint64> id, const Companion& record);
  template <class Row>
  bool replace(const Row& row);
  template <class Row>
  int remove(const Where& where);

  // Runs `block` in one transaction: commits when it returns, rolls back and rethrows when it
  // throws. A nested call joins the outer transaction.
  void transaction(const std::function<void()>& block);
  // A savepoint inside the current transaction (or its own): undone alone when `block` throws.
  void savepoint(const std::function<void()>& block);
  bool inTransaction() const { return _transactionDepth > 0; }

  // Raw statements with bound arguments, for sequence reads, aggregates and set-wise updates.
  std::vector<SqlRow> rawSelect(const QString& sql, const SqlValues& args = {});
  int execute(const QString& sql, const SqlValues& args = {});
  qint64 lastInsertId();
  // The id the table's counter gives next (ids are never reused, even after a deletion).
  qint64 nextId(const QString& table);
  // Changes whenever the books may have changed since it was last read: a write of this
  // connection or a commit of another one.
  qint64 writeMark();

  // ---- cashbox totals ----
  // The name of this connection's table of cashbox balances ("cashbox_id", "balance": deposits
  // minus withdrawals of all dates), kept in the connection's TEMP schema — never in the file —
  // by TEMP triggers on this connection's writes, and rebuilt when another connection has
  // committed since it was last read. Call freshCashboxTotals() before every read of it.
  static constexpr const char* kCashboxTotals = "kalvora_cashbox_totals";
  void freshCashboxTotals();

  // ---- live queries ----
  // Runs `fetch` now and after every committed write to one of `tables`; owned by `context`.
  // When the first run throws, the exception passes and no query is left behind.
  LiveQuery* watch(const QStringList& tables, std::function<void()> fetch, QObject* context);

 signals:
  // After every commit that wrote tables (already coalesced per event-loop turn).
  void tablesChanged(const QSet<QString>& tables);
  // The same moment, row by row where the writes say which rows they touched; a list uses it
  // to re-read only the rows that changed.
  void rowsChanged(const kalvora::data::TableChanges& changes);
  // A live query could not re-read after a change; `reason` is a Persian sentence. The query
  // keeps what it delivered last and tries again after the next change.
  void liveReadFailed(const QString& reason);

 private:
  std::vector<SqlValues> queryRows(const QString& sql, const SqlValues& args);
  int executeWrite(const QString& sql, const SqlValues& args, const QString& table = {});
  SQLite::Statement& prepared(const QString& sql);
  void exec(const std::string& sql);
  void ensureOpen();
  void openServer();
  // Runs one operation on the server book; a lost connection is told in Persian and the
  // books are reached again by themselves.
  template <class F>
  auto onServer(F&& work) -> decltype(work());
  void serverLost();
  void reconnect();
  void takeServerChanges();
  void serverTransaction(const std::function<void()>& block);
  void afterWrite();
  void scheduleDelivery();
  void deliver();
  static void updateHook(void* self, int op, const char* dbName, const char* table, long long rowid);
  // Rows the hook has seen on this connection: a statement that changed rows unseen wrote them
  // by a path the hook skips.
  quint64 _hookedRows = 0;
  template <class Companion>
  void checkRecord(const Companion& record, bool forInsert) const;
  void checkUsername(const QString& username) const;

  QString _path;
  // The state of the connection's wait for a lock; declared first, so it outlives the connection.
  std::unique_ptr<BusyWait> _busyWait;
  std::unique_ptr<SQLite::Database> _db;
  // PRAGMA data_version when the cashbox totals were last rebuilt; empty until they exist.
  std::optional<qint64> _cashboxTotalsVersion;
  bool _prepared = false;
  bool _readOnly = false;
  int _busyTimeoutMs = kBusyTimeoutMs;
  bool _mayCreate = true;
  std::unordered_map<QString, std::unique_ptr<SQLite::Statement>> _statements;
  int _transactionDepth = 0;
  int _savepointCounter = 0;
  QSet<QString> _uncommitted;  // written in the open transaction
  QSet<QString> _dirty;        // committed, waiting for delivery
  TableChanges _uncommittedRows;
  TableChanges _dirtyRows;
  bool _deliveryScheduled = false;
  std::vector<QPointer<LiveQuery>> _liveQueries;

  // The server book, when the path names one.
  bool _onServer = false;
  std::unique_ptr<ServerBook> _server;
  QSocketNotifier* _serverSignal = nullptr;
  QTimer* _reconnectTimer = nullptr;
  qint64 _serverWrites = 0;
};

// ---------------------------------------------------------------------------------------
// Template implementations

template <class Row>
QString selectPrefix() {
  QStringList cols;
  for (const QString& c : columnNames<Row>())
    cols << QStringLiteral("\"%1\".\"%2\"").arg(QLatin1String(TableTraits<Row>::name()), c);
  return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"") +
         QLatin1String(TableTraits<Row>::name()) + QLatin1Char('"');
}

template <class Row>
std::vector<Row> AppDatabase::select(const Where& where, const std::vector<OrderBy>& order, int limit) {
  static const QString prefix = selectPrefix<Row>();
  QString sql = prefix;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
  sql += orderSql(order);
  if (limit >= 0) sql += QStringLiteral(" LIMIT ") + QString::number(limit);
  std::vector<Row> rows;
  for (const SqlValues& values : queryRows(sql, where.args())) rows.push_back(rowFromValues<Row>(values));
  return rows;
}

template <class Row>
Row AppDatabase::selectSingle(const Where& where) {
  std::optional<Row> row = selectSingleOrNull<Row>(where);
  if (!row) throw DataError(QStringLiteral("No row in %1 matches the condition").arg(TableTraits<Row>::name()));
  return *row;
}

template <class Row>
std::optional<Row> AppDatabase::selectSingleOrNull(const Where& where) {
  std::vector<Row> rows = select<Row>(where, {}, 2);
  if (rows.size() > 1)
    throw DataError(QStringLiteral("More than one row in %1 matches the condition").arg(TableTraits<Row>::name()));
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

template <class Row, class... Joined>
std::vector<std::tuple<Row, std::optional<Joined>...>> AppDatabase::selectJoined(const std::vector<Join>& joins,
                                                                                 const Where& where,
                                                                                 const std::vector<OrderBy>& order) {
  static_assert(sizeof...(Joined) > 0);
  if (joins.size() != sizeof...(Joined)) throw DataError(QStringLiteral("one join per joined table is needed"));
  const QString mainTable = QLatin1String(TableTraits<Row>::name());
  QStringList cols;
  auto addCols = [&](const QString& table, const QStringList& names) {
    for (const QString& c : names) cols << QStringLiteral("\"%1\".\"%2\"").arg(table, c);
  };
  addCols(mainTable, columnNames<Row>());
  (addCols(QLatin1String(TableTraits<Joined>::name()), columnNames<Joined>()), ...);
  QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"") + mainTable +
                QLatin1Char('"');
  std::size_t j = 0;
  ((sql += QStringLiteral(" LEFT OUTER JOIN \"%1\" ON \"%1\".\"id\" = %2")
               .arg(QLatin1String(TableTraits<Joined>::name()), quoteColumn(mainTable + QLatin1Char('.') + joins[j++].mainColumn))),
   ...);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
  sql += orderSql(order);

  std::vector<std::tuple<Row, std::optional<Joined>...>> out;
  for (const SqlValues& values : queryRows(sql, where.args())) {
    std::size_t offset = 0;
    Row main = rowFromValues<Row>(values, offset);
    offset += columnNames<Row>().size();
    auto readJoined = [&]<class J>(J*) -> std::optional<J> {
      const std::size_t at = offset;
      offset += columnNames<J>().size();
      if (values[at].isNull()) return std::nullopt;  // no row joined: its "id" is NULL
      return rowFromValues<J>(values, at);
    };
    out.emplace_back(std::move(main), readJoined(static_cast<Joined*>(nullptr))...);
  }
  return out;
}

template <class Companion>
void AppDatabase::checkRecord(const Companion& record, bool forInsert) const {
  using Row = typename Companion::Row;
  forEachColumn<Row>([&](const auto& c) {
    const auto& v = record.*(c.companionMember);
    if (forInsert && c.requiredOnInsert() && !v.present())
      throw RecordRefusedError(QStringLiteral("%1.%2 is required").arg(TableTraits<Row>::name(), c.name));
    if constexpr (std::is_same_v<Row, User> && std::is_same_v<std::decay_t<decltype(v.value())>, QString>) {
      if (QLatin1String(c.name) == QLatin1String("username") && v.present()) checkUsername(v.value());
    }
  });
}

template <class Companion>
qint64 AppDatabase::insert(const Companion& record) {
  using Row = typename Companion::Row;
  checkRecord(record, true);
  QStringList names, marks;
  SqlValues args;
  forEachColumn<Row>([&](const auto& c) {
    const auto& v = record.*(c.companionMember);
    if (!v.present()) return;
    names << QStringLiteral("\"%1\"").arg(QLatin1String(c.name));
    marks << QStringLiteral("?");
    args.push_back(SqlValue(v.value()));
  });
  const QString table = QLatin1String(TableTraits<Row>::name());
  const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table)
                                      : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  executeWrite(sql, args);
  return lastInsertId();
}

template <class Companion>
int AppDatabase::update(const Where& where, const Companion& record) {
  using Row = typename Companion::Row;
  checkRecord(record, false);
  QStringList sets;
  SqlValues args;
  forEachColumn<Row>([&](const auto& c) {
    const auto& v = record.*(c.companionMember);
    if (!v.present()) return;
    sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(c.name));
    args.push_back(SqlValue(v.value()));
  });
  if (sets.isEmpty()) return 0;
  QString sql = QStringLiteral("UPDATE \"%1\" SET %2").arg(QLatin1String(TableTraits<Row>::name()), sets.join(QStringLiteral(", ")));
  if (!where.isEmpty()) {
    sql += QStringLiteral(" WHERE ") + where.sql();
    args.insert(args.end(), where.args().begin(), where.args().end());
  }
  return executeWrite(sql, args);
}

template <class Companion>
qint64 AppDatabase::save(std::optional<qint64> id, const Companion& record) {
  if (!id) return insert(record);
  update(eq(QStringLiteral("id"), *id), record);
  return *id;
}

template <class Row>
bool AppDatabase::replace(const Row& row) {
  if constexpr (std::is_same_v<Row, User>) checkUsername(row.username);
  QStringList sets;
  SqlValues args;
  forEachColumn<Row>([&](const auto& c) {
    if (c.isId()) return;
    sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(c.name));
    args.push_back(SqlValue(row.*(c.rowMember)));
  });
  args.push_back(SqlValue(row.id));
  return executeWrite(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"id\" = ?")
                          .arg(QLatin1String(TableTraits<Row>::name()), sets.join(QStringLiteral(", "))),
                      args) > 0;
}

template <class Row>
int AppDatabase::remove(const Where& where) {
  QString sql = QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(TableTraits<Row>::name()));
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
  // A DELETE without a condition may bypass SQLite's update hook: name the table.
  return executeWrite(sql, where.args(), QLatin1String(TableTraits<Row>::name()));
}

}  // namespace kalvora::data
