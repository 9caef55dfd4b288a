#include "data/app_database.h"
#include "data/book_preparation.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>

#include "core/number_utils.h"
#include "core/owner_only_file.h"
#include "data/book_location.h"
#include "data/schema.h"
#include "data/server_book.h"
#include "data/sql_functions.h"

Q_LOGGING_CATEGORY(lcDatabase, "kalvora.data")

namespace kalvora::data {

namespace {

// The most row ids one table's change keeps before it says only that rows changed.
constexpr qsizetype kMaxChangedRows = 500;

QString sqliteText(const std::exception& e) { return QString::fromUtf8(e.what()); }

int sqliteCode(const std::exception& e) {
  const auto* s = dynamic_cast<const SQLite::Exception*>(&e);
  return s && s->getErrorCode() > 0 ? (s->getErrorCode() & 0xff) : SQLITE_ERROR;
}

using Kind = DatabaseOpenError::Kind;

QString quoted(const QString& path) { return QStringLiteral("«") + ltr(path) + QStringLiteral("»"); }

// The reason SQLite gave, Persian first, as the tail of an opening message.
QString because(const std::exception& e) {
  return sqliteReason(sqliteCode(e)) + QStringLiteral(" (") + ltr(sqliteText(e)) + QStringLiteral(")");
}

// A failure while reading an existing file, named by its cause.
DatabaseOpenError readFailure(const QString& path, const std::exception& e) {
  const int code = sqliteCode(e);
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DatabaseOpenError(Kind::Busy,
                               QStringLiteral("پایگاه داده %1 در حال استفاده‌ی برنامه‌ی دیگری است و اکنون باز نمی‌شود. "
                                              "آن برنامه را ببندید و دوباره تلاش کنید.")
                                   .arg(quoted(path)),
                               code);
    case SQLITE_CORRUPT:
      return DatabaseOpenError(Kind::Damaged,
                               QStringLiteral("پایگاه داده %1 آسیب دیده است و باز نشد؛ چیزی در آن نوشته نشد (%2).")
                                   .arg(quoted(path), ltr(sqliteText(e))),
                               code);
    case SQLITE_NOTADB:
      return DatabaseOpenError(Kind::NotADatabase,
                               QStringLiteral("فایل %1 یک پایگاه داده معتبر نیست و باز نشد (%2).")
                                   .arg(quoted(path), ltr(sqliteText(e))),
                               code);
    default:
      return DatabaseOpenError(Kind::CannotOpen,
                               QStringLiteral("فایل پایگاه داده %1 باز نشد: %2").arg(quoted(path), because(e)), code);
  }
}

// A new file holds password hashes: only its owner may read or write it.
void createOwnerOnly(const QString& path) {
  const int error = core::createOwnerOnly(path);
  if (error == 0 || error == EEXIST) return;  // EEXIST: made by another program a moment ago
  throw DatabaseOpenError(Kind::CannotOpen, QStringLiteral("فایل پایگاه داده در مسیر %1 ساخته نشد (%2).")
                                                  .arg(quoted(path), ltr(QString::fromLocal8Bit(std::strerror(error)))));
}

// Books that were at `path` and are gone, or were cut to nothing, are told of, never replaced.
void requireBooks(const QString& path) {
  const QFileInfo info(path);
  const QString choices = QStringLiteral(
      "اگر درایو یا فلشی که دفتر روی آن بود جدا شده است، آن را وصل کنید و برنامه را دوباره باز کنید؛ "
      "یا فایل دفتر را از جای تازه‌اش انتخاب کنید، یا پوشه‌ای برای دفتر تازه برگزینید.");
  if (!info.exists()) {
    throw DatabaseOpenError(Kind::Missing,
                            QStringLiteral("دفتر حساب‌ها دیگر در جای قبلی‌اش نیست: فایل %1 پیدا نشد. ").arg(quoted(path)) +
                                choices,
                            SQLITE_CANTOPEN);
  }
  // The main file of books in WAL mode may still be empty while all of them sit in the log.
  if (info.isFile() && info.size() == 0 && QFileInfo(path + QStringLiteral("-wal")).size() == 0) {
    throw DatabaseOpenError(Kind::Missing,
                            QStringLiteral("فایل دفتر حساب‌ها %1 خالی است (صفر بایت) و هیچ اطلاعاتی در آن نیست؛ "
                                           "شاید ناقص کپی شده یا آسیب دیده باشد. برنامه به آن دست نزد و دفتر تازه‌ای "
                                           "به جای آن نساخت. ")
                                    .arg(quoted(path)) +
                                choices,
                            SQLITE_NOTADB);
  }
}

// A file that nobody may write is opened read-only even by a user who could write it anyway.
bool markedReadOnly(const QString& path) {
  // The mode bits only: WriteUser says what this user may do, which for an administrator is anything.
  constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return !(QFileInfo(path).permissions() & anyWrite);
}

QStringList missingReadIndexes(SQLite::Database& db) {
  QStringList missing;
  SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
  static const QRegularExpression name(QStringLiteral("INDEX IF NOT EXISTS \"([^\"]+)\""));
  for (const QString& sql : schema::readIndexStatements()) {
    const QString index = name.match(sql).captured(1);
    q.reset();
    q.bind(1, index.toStdString());
    if (!q.executeStep()) missing << sql;
  }
  return missing;
}

// The books keep a write-ahead log beside them ("-wal", with its index "-shm"): a sale commits
// with one disk sync instead of the rollback journal's several, readers go on while a sale is
// written, and a backup copies one moment of the books however many sales follow meanwhile.
// The log is folded back into the file when the last connection closes, so closed books are
// one file again; a backup and a safety copy are made through SQLite and hold what the log holds.
// The setting stays in the file. A file that cannot take it (its folder not writable for the
// log's index) keeps its rollback journal: nothing is lost, only the speed.
void keepWriteAheadLog(SQLite::Database& db) {
  try {
    const std::string mode = db.execAndGet("PRAGMA journal_mode = WAL").getString();
    if (mode != "wal") qCWarning(lcDatabase) << "the books keep their" << mode.c_str() << "journal";
  } catch (const std::exception& e) {
    qCWarning(lcDatabase) << "the books keep their journal:" << e.what();
  }
}

}  // namespace

// How a connection waits for another program's lock on the file. SQLite's own timed wait
// (sqlite3_busy_timeout) sleeps longer and longer between tries, 100 ms apart after the first
// third of a second. A program posting without pause holds the lock almost all the time: each
// commit (a few disk syncs) keeps it for tens of milliseconds, and it is free only for the
// moment between one posting's commit and the next one's BEGIN, well under a millisecond. A
// try every 100 ms keeps missing that moment, and after the 5 s the other posting failed as
// "database is locked" although the file was free hundreds of times meanwhile. This wait tries
// again every fraction of a millisecond for the same time in all, so it takes the first free
// moment and the two programs take turns.
struct BusyWait {
  int timeoutMs = kBusyTimeoutMs;
  std::chrono::steady_clock::time_point since;

  static int onBusy(void* self, int tries) {
    auto* wait = static_cast<BusyWait*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) wait->since = now;  // SQLite counts the tries of each lock it waits for
    if (now - wait->since >= std::chrono::milliseconds(wait->timeoutMs)) return 0;
    // The first tries follow quickly on a lock that is about to go; then a steady short beat.
    std::this_thread::sleep_for(std::chrono::microseconds(tries < 20 ? 50 : 250));
    return 1;
  }
  void install(sqlite3* db) { sqlite3_busy_handler(db, &BusyWait::onBusy, this); }
};

SqlValue SqlRow::value(const QString& name) const {
  const qsizetype i = _names->indexOf(name);
  if (i < 0) throw DataError(QStringLiteral("no column named %1 in the result").arg(name));
  return _values[std::size_t(i)];
}

AppDatabase::AppDatabase(QString path, QObject* parent)
    : QObject(parent), _path(std::move(path)), _onServer(kalvora::data::isServerBook(_path)) {}

AppDatabase::~AppDatabase() { close(); }

void AppDatabase::close() {
  delete _serverSignal;
  _serverSignal = nullptr;
  _server.reset();
  delete _reconnectTimer;
  _reconnectTimer = nullptr;
  _statements.clear();
  if (_db) sqlite3_update_hook(_db->getHandle(), nullptr, nullptr);
  _db.reset();
  _cashboxTotalsVersion.reset();
  _prepared = false;
  _transactionDepth = 0;
  _uncommitted.clear();
  _uncommittedRows.clear();
}

void AppDatabase::open() { ensureOpen(); }

void AppDatabase::openPrepared(const PreparedFile& file) {
  if (_db) return;
  _prepared = true;
  _readOnly = file.readOnly;
  ensureOpen();
}

void AppDatabase::setBusyTimeout(int msecs) {
  _busyTimeoutMs = msecs;
  if (_busyWait) _busyWait->timeoutMs = msecs;
}

// The user name length rule of the "users" table, checked before any SQL on insert and update.
void AppDatabase::checkUsername(const QString& username) const {
  if (username.size() < 3 || username.size() > 32)
    throw RecordRefusedError(QStringLiteral("نام کاربری باید بین ۳ تا ۳۲ کاراکتر باشد."));
}

PreparedFile AppDatabase::prepare(const QString& path, int busyTimeoutMs, bool mayCreate) {
  return prepareBook(path, busyTimeoutMs, mayCreate, {});
}

namespace {

// The server book could not be reached or made ready: the reason in Persian, the server's own
// words after it. The address is not repeated: it names the server, which the user chose.
DatabaseOpenError serverOpenError(const DataError& e) {
  const Kind kind = e.isBusy() ? Kind::Busy : Kind::CannotOpen;
  return DatabaseOpenError(kind, QStringLiteral("دفتر حساب‌ها روی سرور باز نشد: ") + e.text(), e.sqliteCode());
}

}  // namespace

PreparedFile prepareBook(const QString& path, int busyTimeoutMs, bool mayCreate, const PreparationProgress& progress) {
  if (isServerBook(path)) {
    try {
      ServerBook::prepare(path);
    } catch (const DataError& e) {
      throw serverOpenError(e);
    }
    return {};
  }
  if (!mayCreate) requireBooks(path);
  if (!QFileInfo::exists(path)) createOwnerOnly(path);
  PreparedFile result;
  result.readOnly = markedReadOnly(path);

  BusyWait wait;  // outlives the connection that uses it
  wait.timeoutMs = busyTimeoutMs;
  std::optional<SQLite::Database> db;
  try {
    db.emplace(path.toStdString(), result.readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE);
    wait.install(db->getHandle());
  } catch (const std::exception& e) {
    throw DatabaseOpenError(Kind::CannotOpen,
                            QStringLiteral("فایل پایگاه داده %1 باز نشد: %2").arg(quoted(path), because(e)), sqliteCode(e));
  }
  // SQLite falls back to reading when the file cannot be opened for writing.
  if (sqlite3_db_readonly(db->getHandle(), "main") == 1) result.readOnly = true;

  int version = 0;
  try {
    version = db->execAndGet("PRAGMA user_version").getInt();
  } catch (const std::exception& e) {
    throw readFailure(path, e);
  }
  // A file from a newer program would be damaged by writing our version into it.
  if (version > kSchemaVersion) {
    throw DatabaseOpenError(Kind::NewerVersion,
                            QStringLiteral("پایگاه داده %1 با نسخه‌ی جدیدتری از برنامه ساخته شده است (نسخه‌ی %2) "
                                           "و با این نسخه باز نمی‌شود.")
                                .arg(quoted(path), core::toPersianDigits(QString::number(version))));
  }

  const bool upgrade = version != kSchemaVersion;
  if (upgrade && result.readOnly) {
    throw DatabaseOpenError(Kind::ReadOnly,
                            QStringLiteral("فایل پایگاه داده %1 فقط‌خواندنی است و باید برای به‌روزرسانی به نسخه‌ی جاری "
                                           "نوشتنی باشد.")
                                .arg(quoted(path)),
                            SQLITE_READONLY);
  }
  QStringList indexes;
  try {
    indexes = missingReadIndexes(*db);
  } catch (const std::exception& e) {
    throw readFailure(path, e);
  }
  if (!upgrade && indexes.isEmpty()) return result;
  if (result.readOnly) {
    qCInfo(lcDatabase) << "read-only file: the read indexes are not created" << indexes.size() << "missing";
    return result;
  }

  auto rollback = [&] {
    if (sqlite3_get_autocommit(db->getHandle())) return;
    try {
      db->exec("ROLLBACK");
    } catch (const std::exception& r) {
      qCWarning(lcDatabase) << "rollback of the schema work failed:" << r.what();
    }
  };
  // IMMEDIATE: waits for another program's lock now rather than failing halfway.
  try {
    db->exec("BEGIN IMMEDIATE");
  } catch (const std::exception& e) {
    if (!upgrade) {
      qCWarning(lcDatabase) << "read indexes not created:" << e.what();
      return result;
    }
    throw readFailure(path, e);
  }
  PreparationStep step;
  step.total = 1 + (upgrade ? 1 : 0) + int(indexes.size());
  step.upgrading = upgrade;
  auto stepDone = [&] {
    ++step.done;
    if (progress) progress(step);
  };
  if (progress) progress(step);
  try {
    // Nothing is written to a damaged file: an upgrade would spread the damage. Checked only
    // before a write, as it reads the whole file (about a second for five busy years).
    const std::string check = db->execAndGet("PRAGMA quick_check").getString();
    if (check != "ok") {
      throw DatabaseOpenError(Kind::Damaged,
                              QStringLiteral("پایگاه داده %1 آسیب دیده است و باز نشد؛ چیزی در آن نوشته نشد (%2).")
                                  .arg(quoted(path), ltr(QString::fromStdString(check).section(QLatin1Char('\n'), 0, 0))),
                              SQLITE_CORRUPT);
    }
    stepDone();
    auto exec = [&](const QString& sql) { db->exec(sql.toStdString()); };
    auto hasColumn = [&](const QString& table, const QString& column) {
      SQLite::Statement q(*db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
      q.bind(1, table.toStdString());
      q.bind(2, column.toStdString());
      return q.executeStep();
    };
    if (version == 0) {
      schema::createAll(exec);
    } else if (version < kSchemaVersion) {
      qCInfo(lcDatabase) << "upgrading schema from version" << version;
      schema::upgrade(version, exec, hasColumn);
    }
    if (upgrade) {
      db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
      stepDone();
    }
    for (const QString& sql : indexes) {
      exec(sql);
      stepDone();
    }
    db->exec("COMMIT");
  } catch (const DatabaseOpenError&) {
    rollback();
    throw;
  } catch (const std::exception& e) {
    rollback();
    const int code = sqliteCode(e);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) throw readFailure(path, e);
    if (!upgrade) {
      qCWarning(lcDatabase) << "read indexes not created:" << e.what();
      return result;
    }
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw readFailure(path, e);
    throw DatabaseOpenError(Kind::UpgradeFailed,
                            QStringLiteral("پایگاه داده %1 به نسخه‌ی جاری به‌روز نشد: %2").arg(quoted(path), because(e)),
                            code);
  }
  return result;
}

void AppDatabase::ensureOpen() {
  if (_onServer) {
    if (!_server) openServer();
    return;
  }
  if (_db) return;
  if (!_prepared) _readOnly = prepare(_path, _busyTimeoutMs, _mayCreate).readOnly;
  try {
    _db = std::make_unique<SQLite::Database>(_path.toStdString(),
                                             _readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE);
  } catch (const std::exception& e) {
    throw readFailure(_path, e);
  }
  if (!_busyWait) _busyWait = std::make_unique<BusyWait>();
  _busyWait->timeoutMs = _busyTimeoutMs;
  _busyWait->install(_db->getHandle());
  _prepared = true;
  if (!_readOnly) keepWriteAheadLog(*_db);
  registerSqlFunctions(_db->getHandle());
  sqlite3_update_hook(_db->getHandle(), &AppDatabase::updateHook, this);
}

void AppDatabase::openServer() {
  try {
    _server = std::make_unique<ServerBook>(_path, !_prepared);
  } catch (const DataError& e) {
    throw serverOpenError(e);
  }
  _prepared = true;
  _readOnly = false;
  // Other tills' changes wake the window's loop; a connection used on a worker thread reads
  // them after its own statements.
  if (QAbstractEventDispatcher::instance(thread()) && _server->socket() >= 0) {
    _serverSignal = new QSocketNotifier(qintptr(_server->socket()), QSocketNotifier::Read, this);
    connect(_serverSignal, &QSocketNotifier::activated, this, [this] {
      if (!_server) return;
      if (_server->isBroken()) {
        serverLost();
        return;
      }
      takeServerChanges();
    });
  }
}

template <class F>
auto AppDatabase::onServer(F&& work) -> decltype(work()) {
  ensureOpen();
  try {
    return work();
  } catch (const DataError& e) {
    if (_server && !_server->isBroken()) throw;
    serverLost();
    throw DataError(QStringLiteral("اتصال به سرور دفتر حساب‌ها قطع شد (") + ltr(e.text()) +
                        QStringLiteral("). برنامه خودش دوباره وصل می‌شود؛ چند لحظه بعد دوباره تلاش کنید."),
                    SQLITE_CANTOPEN);
  }
}

// A lost connection takes its transaction with it: the server has rolled it back. The next
// operation connects again; meanwhile a timer tries, so the live screens come back by
// themselves.
void AppDatabase::serverLost() {
  qCWarning(lcDatabase) << "the connection to the server book was lost";
  delete _serverSignal;
  _serverSignal = nullptr;
  _server.reset();
  if (!_reconnectTimer && QAbstractEventDispatcher::instance(thread())) {
    _reconnectTimer = new QTimer(this);
    _reconnectTimer->setInterval(2000);
    connect(_reconnectTimer, &QTimer::timeout, this, &AppDatabase::reconnect);
  }
  if (_reconnectTimer) _reconnectTimer->start();
}

void AppDatabase::reconnect() {
  if (!_server && _transactionDepth == 0) {
    try {
      openServer();
    } catch (const DataError& e) {
      qCInfo(lcDatabase) << "the server book is not reachable yet:" << e.what();
      return;
    }
  }
  if (_reconnectTimer) _reconnectTimer->stop();
  // Changes told while the connection was gone were never heard: every watched table is read
  // again.
  for (const QPointer<LiveQuery>& q : _liveQueries) {
    if (!q) continue;
    for (const QString& table : q->tables()) {
      _dirty.insert(table);
      TableChange& change = _dirtyRows[table];
      change.structural = true;
      change.updated.clear();
      change.rowsKnown = false;
      change.rows.clear();
    }
  }
  if (!_dirty.isEmpty()) scheduleDelivery();
}

void AppDatabase::takeServerChanges() {
  if (!_server) return;
  _server->takeChanges(_dirty, _dirtyRows);
  if (!_dirty.isEmpty()) scheduleDelivery();
}

int AppDatabase::schemaVersion() {
  if (_onServer) return onServer([&] { return _server->schemaVersion(); });
  ensureOpen();
  try {
    return _db->execAndGet("PRAGMA user_version").getInt();
  } catch (const std::exception& e) {
    throw sqliteError(e);
  }
}

void AppDatabase::exec(const std::string& sql) {
  if (_onServer) {
    onServer([&] { _server->command(QString::fromStdString(sql)); });
    return;
  }
  try {
    _db->exec(sql);
  } catch (const std::exception& e) {
    throw sqliteError(e);
  }
}

SQLite::Statement& AppDatabase::prepared(const QString& sql) {
  auto it = _statements.find(sql);
  if (it == _statements.end()) {
    try {
      it = _statements.emplace(sql, std::make_unique<SQLite::Statement>(*_db, sql.toStdString())).first;
    } catch (const std::exception& e) {
      throw sqliteError(e);
    }
  }
  SQLite::Statement& st = *it->second;
  st.tryReset();
  st.clearBindings();
  return st;
}

std::vector<SqlValues> AppDatabase::queryRows(const QString& sql, const SqlValues& args) {
  if (_onServer) return onServer([&] { return _server->query(sql, args); });
  ensureOpen();
  SQLite::Statement& st = prepared(sql);
  std::vector<SqlValues> rows;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) bindValue(st, int(i + 1), args[i]);
    const int n = st.getColumnCount();
    while (st.executeStep()) {
      SqlValues row;
      row.reserve(std::size_t(n));
      for (int c = 0; c < n; ++c) row.push_back(readValue(st.getColumn(c)));
      rows.push_back(std::move(row));
    }
    st.reset();
  } catch (const std::exception& e) {
    st.tryReset();
    throw sqliteError(e);
  }
  return rows;
}

std::vector<SqlRow> AppDatabase::rawSelect(const QString& sql, const SqlValues& args) {
  if (_onServer) {
    std::shared_ptr<const QStringList> names;
    std::vector<SqlValues> rows = onServer([&] { return _server->query(sql, args, &names); });
    std::vector<SqlRow> out;
    out.reserve(rows.size());
    for (SqlValues& values : rows) out.emplace_back(names, std::move(values));
    return out;
  }
  ensureOpen();
  auto names = std::make_shared<QStringList>();
  {
    SQLite::Statement& st = prepared(sql);
    for (int c = 0; c < st.getColumnCount(); ++c) *names << QString::fromUtf8(st.getColumnName(c));
  }
  std::vector<SqlRow> out;
  for (SqlValues& values : queryRows(sql, args)) out.emplace_back(names, std::move(values));
  return out;
}

int AppDatabase::executeWrite(const QString& sql, const SqlValues& args, const QString& table) {
  if (_onServer) {
    // The server tells every change, with its rows, at the commit.
    const int changed = onServer([&] { return _server->write(sql, args); });
    ++_serverWrites;
    afterWrite();
    return changed;
  }
  ensureOpen();
  SQLite::Statement& st = prepared(sql);
  int changed = 0;
  const quint64 hookedBefore = _hookedRows;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) bindValue(st, int(i + 1), args[i]);
    changed = st.exec();
    st.reset();
  } catch (const std::exception& e) {
    st.tryReset();
    throw sqliteError(e);
  }
  if (!table.isEmpty() && changed > 0) {
    _uncommitted.insert(table);
    // Rows the hook did not see (SQLite's truncate shortcut) still change the list, and nobody
    // can tell which rows they were.
    if (_hookedRows == hookedBefore || !_uncommittedRows.contains(table)) {
      TableChange& change = _uncommittedRows[table];
      change.structural = true;
      change.updated.clear();
      change.rowsKnown = false;
      change.rows.clear();
    }
  }
  afterWrite();
  return changed;
}

int AppDatabase::execute(const QString& sql, const SqlValues& args) { return executeWrite(sql, args); }

namespace {

// The balance rule of a cashbox movement, for the triggers: a deposit adds, a withdrawal takes
// away, any other type changes nothing.
QString movementEffect(const char* row) {
  return QStringLiteral("CASE %1.\"type\" WHEN 'deposit' THEN COALESCE(%1.\"amount\", 0) "
                        "WHEN 'withdraw' THEN -COALESCE(%1.\"amount\", 0) ELSE 0 END")
      .arg(QLatin1String(row));
}

}  // namespace

void AppDatabase::freshCashboxTotals() {
  ensureOpen();
  // The server book keeps the totals in a table of its own, in each movement's transaction.
  if (_onServer) return;
  const QString table = QLatin1String(kCashboxTotals);
  try {
    if (!_cashboxTotalsVersion) {
      // Each trigger adds its row's effect; a change of box or amount is a removal and an addition.
      const QString add = QStringLiteral(
                              "INSERT INTO \"%1\" (\"cashbox_id\", \"balance\") VALUES (NEW.\"cashbox_id\", %2) "
                              "ON CONFLICT (\"cashbox_id\") DO UPDATE SET \"balance\" = \"balance\" + excluded.\"balance\";")
                              .arg(table, movementEffect("NEW"));
      const QString take = QStringLiteral("UPDATE \"%1\" SET \"balance\" = \"balance\" - (%2) WHERE \"cashbox_id\" = OLD.\"cashbox_id\";")
                               .arg(table, movementEffect("OLD"));
      const QString on = QStringLiteral(" ON \"main\".\"cashbox_transactions\" BEGIN ");
      _db->exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"%1\" (\"cashbox_id\" INTEGER PRIMARY KEY, \"balance\" REAL NOT NULL);")
                    .arg(table)
                    .toStdString());
      _db->exec((QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"%1_insert\" AFTER INSERT").arg(table) + on + add +
                 QStringLiteral(" END;"))
                    .toStdString());
      _db->exec((QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"%1_delete\" AFTER DELETE").arg(table) + on + take +
                 QStringLiteral(" END;"))
                    .toStdString());
      _db->exec((QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"%1_update\" AFTER UPDATE").arg(table) + on + take +
                 QLatin1Char(' ') + add + QStringLiteral(" END;"))
                    .toStdString());
    }
    // Writes of other connections never ran this connection's triggers: rebuild after them.
    const qint64 version = _db->execAndGet("PRAGMA data_version").getInt64();
    if (_cashboxTotalsVersion == version) return;
    // Its own savepoint: outside a transaction it writes the TEMP schema only and locks no
    // more of the file than the read.
    _db->exec("SAVEPOINT kalvora_cashbox_totals");
    try {
      _db->exec(QStringLiteral("DELETE FROM \"temp\".\"%1\";").arg(table).toStdString());
      _db->exec(QStringLiteral("INSERT INTO \"temp\".\"%1\" (\"cashbox_id\", \"balance\") SELECT \"cashbox_id\", "
                               "TOTAL(CASE \"type\" WHEN 'deposit' THEN \"amount\" WHEN 'withdraw' THEN -\"amount\" ELSE 0 END) "
                               "FROM \"main\".\"cashbox_transactions\" GROUP BY \"cashbox_id\";")
                    .arg(table)
                    .toStdString());
    } catch (...) {
      _db->exec("ROLLBACK TO kalvora_cashbox_totals");
      _db->exec("RELEASE kalvora_cashbox_totals");
      throw;
    }
    _db->exec("RELEASE kalvora_cashbox_totals");
    _cashboxTotalsVersion = version;
  } catch (const DataError&) {
    throw;
  } catch (const std::exception& e) {
    throw sqliteError(e);
  }
}

qint64 AppDatabase::writeMark() {
  if (_onServer) {
    onServer([&] { takeServerChanges(); });
    return _serverWrites + _server->changeCount();
  }
  ensureOpen();
  try {
    // Both counters only grow: their sum moves with either.
    return sqlite3_total_changes64(_db->getHandle()) + _db->execAndGet("PRAGMA data_version").getInt64();
  } catch (const std::exception& e) {
    throw sqliteError(e);
  }
}

qint64 AppDatabase::lastInsertId() {
  ensureOpen();
  if (_onServer) return _server->lastInsertId();
  return _db->getLastInsertRowid();
}

qint64 AppDatabase::nextId(const QString& table) {
  if (_onServer) return onServer([&] { return _server->nextId(table); });
  const auto rows = rawSelect(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
  return rows.empty() ? 1 : rows.front().intValue("seq") + 1;
}

void AppDatabase::updateHook(void* self, int op, const char* schema, const char* table, long long rowid) {
  // The connection's own TEMP tables (the cashbox totals) are no change of the books.
  if (qstrcmp(schema, "temp") == 0) return;
  auto* db = static_cast<AppDatabase*>(self);
  ++db->_hookedRows;
  const QString name = QString::fromUtf8(table);
  db->_uncommitted.insert(name);
  TableChange& change = db->_uncommittedRows[name];
  // Past a few hundred rows a list re-reads anyway; do not keep a long id set.
  if (change.rowsKnown) {
    if (change.rows.size() >= kMaxChangedRows) {
      change.rowsKnown = false;
      change.rows.clear();
    } else {
      change.rows.insert(rowid);
    }
  }
  if (change.structural) return;
  if (op != SQLITE_UPDATE || change.updated.size() >= kMaxChangedRows) {
    change.structural = true;
    change.updated.clear();
  } else {
    change.updated.insert(rowid);
  }
}

namespace {

void mergeChanges(TableChanges& into, TableChanges& from) {
  for (auto it = from.begin(); it != from.end(); ++it) {
    TableChange& target = into[it.key()];
    if (target.rowsKnown && it->rowsKnown && target.rows.size() + it->rows.size() <= kMaxChangedRows) {
      target.rows.unite(it->rows);
    } else {
      target.rowsKnown = false;
      target.rows.clear();
    }
    if (target.structural) continue;
    if (it->structural) {
      target.structural = true;
      target.updated.clear();
    } else {
      target.updated.unite(it->updated);
    }
  }
  from.clear();
}

}  // namespace

// Outside a transaction every statement commits by itself: its tables are then committed.
void AppDatabase::afterWrite() {
  if (_onServer) {
    if (_transactionDepth == 0) takeServerChanges();
    return;
  }
  if (_transactionDepth > 0 || _uncommitted.isEmpty()) return;
  _dirty.unite(_uncommitted);
  _uncommitted.clear();
  mergeChanges(_dirtyRows, _uncommittedRows);
  scheduleDelivery();
}

void AppDatabase::transaction(const std::function<void()>& block) {
  ensureOpen();
  if (_transactionDepth > 0) {
    block();  // joins the outer transaction
    return;
  }
  if (_onServer) {
    serverTransaction(block);
    return;
  }
  // IMMEDIATE takes the write lock now, waiting for another program's: a deferred BEGIN that
  // reads first could meet a second writer halfway and fail without waiting.
  exec(_readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
  _transactionDepth = 1;
  try {
    block();
  } catch (...) {
    try {
      _db->exec("ROLLBACK");
    } catch (const std::exception& e) {
      qCWarning(lcDatabase) << "rollback failed:" << e.what();
    }
    _transactionDepth = 0;
    _uncommitted.clear();
    _uncommittedRows.clear();
    throw;
  }
  try {
    _db->exec("COMMIT");
  } catch (const std::exception& e) {
    if (!sqlite3_get_autocommit(_db->getHandle())) {
      try {
        _db->exec("ROLLBACK");
      } catch (...) {
      }
    }
    _transactionDepth = 0;
    _uncommitted.clear();
    _uncommittedRows.clear();
    throw sqliteError(e);
  }
  _transactionDepth = 0;
  afterWrite();
}

void AppDatabase::serverTransaction(const std::function<void()>& block) {
  onServer([&] { _server->begin(); });
  _transactionDepth = 1;
  try {
    block();
  } catch (...) {
    _transactionDepth = 0;
    if (_server) _server->rollback();
    throw;
  }
  _transactionDepth = 0;
  onServer([&] { _server->commit(); });
  afterWrite();
}

void AppDatabase::savepoint(const std::function<void()>& block) {
  ensureOpen();
  const std::string name = "kalvora_sp_" + std::to_string(++_savepointCounter);
  auto body = [&] {
    exec("SAVEPOINT " + name);
    try {
      block();
    } catch (...) {
      exec("ROLLBACK TO " + name);
      exec("RELEASE " + name);
      throw;
    }
    exec("RELEASE " + name);
  };
  if (_transactionDepth > 0) {
    body();
  } else {
    transaction(body);
  }
}

LiveQuery* AppDatabase::watch(const QStringList& tables, std::function<void()> fetch, QObject* context) {
  // Other tills' changes are heard on the open connection.
  if (_onServer) ensureOpen();
  auto query = std::make_unique<LiveQuery>(QSet<QString>(tables.begin(), tables.end()), std::move(fetch));
  query->refresh();  // a first read that fails leaves nothing registered
  query->setParent(context);
  _liveQueries.emplace_back(query.get());
  return query.release();
}

void AppDatabase::scheduleDelivery() {
  if (_deliveryScheduled) return;
  _deliveryScheduled = true;
  QMetaObject::invokeMethod(this, &AppDatabase::deliver, Qt::QueuedConnection);
}

void AppDatabase::deliver() {
  _deliveryScheduled = false;
  const QSet<QString> written = std::exchange(_dirty, {});
  const TableChanges rows = std::exchange(_dirtyRows, {});
  if (written.isEmpty()) return;
  std::erase_if(_liveQueries, [](const QPointer<LiveQuery>& q) { return q.isNull(); });
  const std::vector<QPointer<LiveQuery>> queries = _liveQueries;
  for (const QPointer<LiveQuery>& q : queries) {
    if (!q || !q->tables().intersects(written)) continue;
    // A failed re-read leaves the screen its last rows; it must not leave the event loop.
    try {
      q->refresh();
    } catch (const std::exception& e) {
      const DataError error = sqliteError(e);
      qCWarning(lcDatabase) << "live query not refreshed:" << e.what();
      emit liveReadFailed(error.text());
      if (error.isBusy()) {
        // The others would wait out the same lock one by one: they run again, with this
        // query, after the next committed change.
        _dirty.unite(written);
        break;
      }
    }
  }
  emit tablesChanged(written);
  emit rowsChanged(rows);
}

}  // namespace kalvora::data
