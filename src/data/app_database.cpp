#include "data/app_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>

#include "data/schema.h"
#include "data/sql_functions.h"

Q_LOGGING_CATEGORY(lcDatabase, "kalvora.data")

namespace kalvora::data {

namespace {

QString sqliteText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

SqlValue SqlRow::value(const QString& name) const {
  const qsizetype i = _names->indexOf(name);
  if (i < 0) throw DataError(QStringLiteral("no column named %1 in the result").arg(name));
  return _values[std::size_t(i)];
}

AppDatabase::AppDatabase(QString path, QObject* parent) : QObject(parent), _path(std::move(path)) {}

AppDatabase::~AppDatabase() { close(); }

void AppDatabase::close() {
  _statements.clear();
  if (_db) sqlite3_update_hook(_db->getHandle(), nullptr, nullptr);
  _db.reset();
  _transactionDepth = 0;
  _uncommitted.clear();
  _uncommittedRows.clear();
}

void AppDatabase::open() { ensureOpen(); }

// The user name length rule of the "users" table, checked before any SQL on insert and update.
void AppDatabase::checkUsername(const QString& username) const {
  if (username.size() < 3 || username.size() > 32)
    throw RecordRefusedError(QStringLiteral("نام کاربری باید بین ۳ تا ۳۲ کاراکتر باشد."));
}

void AppDatabase::ensureOpen() {
  if (_db) return;
  std::unique_ptr<SQLite::Database> db;
  try {
    db = std::make_unique<SQLite::Database>(_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  } catch (const std::exception& e) {
    throw DatabaseOpenError(QStringLiteral("فایل پایگاه داده در مسیر «%1» باز یا ساخته نشد: %2").arg(_path, sqliteText(e)));
  }

  int version = 0;
  try {
    version = db->execAndGet("PRAGMA user_version").getInt();
  } catch (const std::exception& e) {
    throw DatabaseOpenError(
        QStringLiteral("فایل «%1» یک پایگاه داده معتبر نیست و باز نشد (%2).").arg(_path, sqliteText(e)));
  }
  // A file from a newer program would be damaged by writing our version into it.
  if (version > kSchemaVersion) {
    throw DatabaseOpenError(QStringLiteral("پایگاه داده «%1» با نسخه جدیدتری از برنامه ساخته شده است (نسخه %2) "
                                           "و با این نسخه باز نمی‌شود.")
                                .arg(_path)
                                .arg(version));
  }

  try {
    SQLite::Transaction tx(*db);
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
    if (version != kSchemaVersion) db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    for (const QString& sql : schema::readIndexStatements()) exec(sql);
    tx.commit();
  } catch (const std::exception& e) {
    throw DatabaseOpenError(
        QStringLiteral("پایگاه داده «%1» به نسخه جاری به‌روز نشد: %2").arg(_path, sqliteText(e)));
  }

  _db = std::move(db);
  registerSqlFunctions(_db->getHandle());
  sqlite3_update_hook(_db->getHandle(), &AppDatabase::updateHook, this);
}

int AppDatabase::schemaVersion() {
  ensureOpen();
  return _db->execAndGet("PRAGMA user_version").getInt();
}

SQLite::Statement& AppDatabase::prepared(const QString& sql) {
  auto it = _statements.find(sql);
  if (it == _statements.end()) {
    try {
      it = _statements.emplace(sql, std::make_unique<SQLite::Statement>(*_db, sql.toStdString())).first;
    } catch (const std::exception& e) {
      throw DataError(sqliteText(e));
    }
  }
  SQLite::Statement& st = *it->second;
  st.tryReset();
  st.clearBindings();
  return st;
}

std::vector<SqlValues> AppDatabase::queryRows(const QString& sql, const SqlValues& args) {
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
    throw DataError(sqliteText(e));
  }
  return rows;
}

std::vector<SqlRow> AppDatabase::rawSelect(const QString& sql, const SqlValues& args) {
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
  ensureOpen();
  SQLite::Statement& st = prepared(sql);
  int changed = 0;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) bindValue(st, int(i + 1), args[i]);
    changed = st.exec();
    st.reset();
  } catch (const std::exception& e) {
    st.tryReset();
    throw DataError(sqliteText(e));
  }
  if (!table.isEmpty() && changed > 0) {
    _uncommitted.insert(table);
    // Rows the hook did not see (SQLite's truncate shortcut) still change the list.
    if (!_uncommittedRows.contains(table)) _uncommittedRows[table].structural = true;
  }
  afterWrite();
  return changed;
}

int AppDatabase::execute(const QString& sql, const SqlValues& args) { return executeWrite(sql, args); }

qint64 AppDatabase::lastInsertId() {
  ensureOpen();
  return _db->getLastInsertRowid();
}

void AppDatabase::updateHook(void* self, int op, const char*, const char* table, long long rowid) {
  auto* db = static_cast<AppDatabase*>(self);
  const QString name = QString::fromUtf8(table);
  db->_uncommitted.insert(name);
  TableChange& change = db->_uncommittedRows[name];
  if (change.structural) return;
  // Past a few hundred rows a list re-reads anyway; do not keep a long id set.
  if (op != SQLITE_UPDATE || change.updated.size() >= 500) {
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
  try {
    _db->exec("BEGIN");
  } catch (const std::exception& e) {
    throw DataError(sqliteText(e));
  }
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
    throw DataError(sqliteText(e));
  }
  _transactionDepth = 0;
  afterWrite();
}

void AppDatabase::savepoint(const std::function<void()>& block) {
  ensureOpen();
  const std::string name = "kalvora_sp_" + std::to_string(++_savepointCounter);
  auto body = [&] {
    _db->exec("SAVEPOINT " + name);
    try {
      block();
    } catch (...) {
      _db->exec("ROLLBACK TO " + name);
      _db->exec("RELEASE " + name);
      throw;
    }
    _db->exec("RELEASE " + name);
  };
  if (_transactionDepth > 0) {
    body();
  } else {
    transaction(body);
  }
}

LiveQuery* AppDatabase::watch(const QStringList& tables, std::function<void()> fetch, QObject* context) {
  auto* query = new LiveQuery(QSet<QString>(tables.begin(), tables.end()), std::move(fetch), context);
  _liveQueries.emplace_back(query);
  query->refresh();
  return query;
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
    if (q && q->tables().intersects(written)) q->refresh();
  }
  emit tablesChanged(written);
  emit rowsChanged(rows);
}

}  // namespace kalvora::data
