#include "data/book_transfer.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/book_transfer_format.h"
#include "data/pg_schema.h"
#include "data/schema.h"

namespace kalvora::data {

using namespace transfer;

namespace {

// COPY data goes to the server in pieces of about this size.
constexpr qsizetype kChunkBytes = 1 << 20;

QString quotedPath(const QString& path) {
  return QStringLiteral("«") + ltr(QDir::toNativeSeparators(path)) + QStringLiteral("»");
}

QString firstDifferences(const std::vector<QString>& differences) {
  QStringList shown;
  for (std::size_t i = 0; i < differences.size() && i < 5; ++i) shown << differences[i];
  return shown.join(QStringLiteral("; "));
}

// The read indexes of the book are dropped before the rows come and made again after them:
// built once over whole tables they cost far less than kept up row by row (a busy year's book,
// measured: 10 s to the server and 9 s to a file with them kept up, 4.7 s and 3.2 s so).
QStringList readIndexNames() {
  static const QRegularExpression name(QStringLiteral("INDEX IF NOT EXISTS \"([^\"]+)\""));
  QStringList names;
  for (const QString& sql : schema::readIndexStatements()) names << name.match(sql).captured(1);
  return names;
}

// ---- file to server ----

// The book's tables on the server, held for this transaction alone: no till writes a row into
// the book while it is being filled, nor reads it half made.
void lockEmptyServerBook(PgConnection& server) {
  QStringList tables, probes;
  for (const TransferTable& t : bookTables()) {
    tables << server.quoteIdentifier(t.name);
    probes << QStringLiteral("SELECT 1 FROM %1").arg(server.quoteIdentifier(t.name));
  }
  server.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))));
  const std::vector<SqlRow> any =
      server.query(QStringLiteral("%1 LIMIT 1").arg(probes.join(QStringLiteral(" UNION ALL "))));
  if (!any.empty()) {
    throw DataError(QStringLiteral("دفتر روی سرور خالی نیست. دفتر فایل را فقط به دفتری تازه و خالی روی سرور می‌توان "
                                   "منتقل کرد؛ چیزی روی سرور تغییر نکرد."));
  }
}

// A value of the file that the server's column cannot take as it is.
DataError unfitValue(const TransferTable& table, qint64 id, const QString& column, const QString& why) {
  return DataError(QStringLiteral("دفتر منتقل نشد: در جدول %1، ردیف %2، ستون %3 مقداری هست که از نوع آن ستون نیست "
                                  "(%4). چیزی روی سرور تغییر نکرد.")
                       .arg(ltr(table.name), core::toPersianDigits(QString::number(id)), ltr(column), ltr(why)));
}

void copyTableToServer(sqlite3* file, PgConnection& server, const TransferTable& table, ProgressCounter& progress) {
  progress.startTable(table.name);
  const StatementHandle statement = prepareStatement(file, table.selectSql());
  sqlite3_stmt* st = statement.get();
  const int columns = int(table.columns.size());
  Cell cell;
  server.copyIn(table.name, table.columnNames(), [&](QByteArray& chunk) {
    while (chunk.size() < kChunkBytes) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) return false;
      if (rc != SQLITE_ROW) throw sqliteFailure(file, rc);
      for (int c = 0; c < columns; ++c) {
        const QString why = readFileCell(st, c, table.columns[std::size_t(c)].kind, cell);
        if (!why.isEmpty()) {
          throw unfitValue(table, sqlite3_column_int64(st, 0), table.columns[std::size_t(c)].name, why);
        }
        if (c > 0) chunk.append('\t');
        appendCopyField(chunk, cell);
      }
      chunk.append('\n');
      progress.add();
    }
    return true;
  });
}

// The next id the server gives is the file's next one. The restart gives the sequence new
// storage inside this transaction, so the value set after it goes if the transaction fails:
// setval alone is never undone.
void setServerCounter(PgConnection& server, const QString& table, qint64 counter) {
  server.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN \"id\" RESTART WITH %2")
                  .arg(server.quoteIdentifier(table))
                  .arg(std::max<qint64>(counter, 1)));
  if (counter > 0) {
    server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, 'id'), $2, true)"),
                {server.quoteIdentifier(table), counter});
  }
}

// ---- server to file ----

void requireServerBook(PgConnection& server) {
  const int version = pg_schema::version(server);
  if (version == 0) throw DataError(QStringLiteral("در این پایگاه داده‌ی سرور دفتری نیست."));
  if (version != kSchemaVersion) {
    throw DataError(QStringLiteral("دفتر روی سرور از نسخه‌ی دیگری از برنامه است (نسخه‌ی %1) و این نسخه نمی‌تواند آن را "
                                   "در فایل ذخیره کند.")
                        .arg(core::toPersianDigits(QString::number(version))));
  }
}

qint64 serverRowCount(PgConnection& server) {
  QStringList counts;
  for (const TransferTable& t : bookTables()) {
    counts << QStringLiteral("(SELECT count(*) FROM %1)").arg(server.quoteIdentifier(t.name));
  }
  return FieldType<qint64>::fromSql(server.scalar(QStringLiteral("SELECT %1").arg(counts.join(QStringLiteral(" + ")))));
}

// SQLite applies a journal or write-ahead log lying beside a book to whatever file has the
// book's name: left beside a new file, an old log would be played into it and damage it.
void requireClosedTarget(const QString& path) {
  for (const char* companion : {"-wal", "-journal"}) {
    if (QFileInfo::exists(path + QLatin1String(companion))) {
      throw DataError(QStringLiteral("دفتر %1 هنوز در برنامه‌ای باز است یا درست بسته نشده است. آن را ببندید (یا یک بار "
                                     "با همین برنامه باز و بسته کنید) و دوباره تلاش کنید؛ چیزی در آن نوشته نشد.")
                          .arg(quotedPath(path)));
    }
  }
}

DataError notWritten(const QString& path, int error) {
  return DataError(QStringLiteral("فایل دفتر در %1 نوشته نشد (%2).")
                       .arg(quotedPath(path), ltr(QString::fromLocal8Bit(std::strerror(error)))));
}

void syncFile(const QString& path) {
#ifdef Q_OS_WIN
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) throw notWritten(path, ENOENT);
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())))) throw notWritten(path, EIO);
#else
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw notWritten(path, errno);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0) throw notWritten(path, error);
#endif
}

// Puts `from` in the place of `to` in one step: a crash leaves either the old file or the new.
void renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
  if (!MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                   reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw notWritten(to, GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
  }
#else
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw notWritten(to, errno);
  // The rename itself survives a power cut only once the folder is on the disk.
  const int fd =
      ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#endif
}

// The new file under its passing name, removed with its companions unless it was put in place.
class NewFile {
 public:
  explicit NewFile(const QString& target) {
    const QFileInfo info(target);
    do {
      _path = info.absoluteDir().filePath(QStringLiteral(".%1.%2.new")
                                              .arg(info.fileName())
                                              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(_path));
  }
  ~NewFile() {
    if (_kept) return;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(_path + QLatin1String(suffix));
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  const QString& path() const { return _path; }
  void keep() { _kept = true; }

 private:
  QString _path;
  bool _kept = false;
};

SqliteHandle openNewFile(const QString& path) {
  AppDatabase::prepare(path);  // the schema, the version and owner-only access, as for new books
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) throw sqliteFailure(db.get(), rc);
  // Nobody else knows the file until it is renamed, and it is synced before that.
  execStatement(db.get(), "PRAGMA synchronous = OFF");
  return db;
}

void copyTableToFile(PgConnection& server, sqlite3* file, const TransferTable& table, ProgressCounter& progress) {
  progress.startTable(table.name);
  QStringList marks;
  for (std::size_t i = 0; i < table.columns.size(); ++i) marks << QStringLiteral("?");
  const StatementHandle insert = prepareStatement(
      file, QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                .arg(table.name, table.columnNames().join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", "))));
  sqlite3_stmt* st = insert.get();
  CopyRowReader reader(table);
  server.copyOut(QStringLiteral("COPY (%1) TO STDOUT").arg(table.selectSql()), [&](const char* data, qsizetype size) {
    const std::vector<Cell>& cells = reader.read(data, size);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      const int at = int(i) + 1;
      switch (cell.type) {
        case Cell::Type::Null: sqlite3_bind_null(st, at); break;
        case Cell::Type::Integer: sqlite3_bind_int64(st, at, cell.integer); break;
        case Cell::Type::Real: sqlite3_bind_double(st, at, cell.real); break;
        case Cell::Type::Text:
          // The cells live until the step below is done.
          sqlite3_bind_text(st, at, cell.text.data(), int(cell.text.size()), SQLITE_STATIC);
          break;
      }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throw sqliteFailure(file, rc);
    progress.add();
  });
}

// The file goes on numbering after the last id the server gave, whether or not that row is
// still there.
void setFileCounter(sqlite3* file, const QString& table, qint64 counter) {
  if (counter == 0) return;
  const QByteArray name = table.toUtf8();
  const StatementHandle update =
      prepareStatement(file, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"));
  sqlite3_bind_int64(update.get(), 1, counter);
  sqlite3_bind_text(update.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
  if (const int rc = sqlite3_step(update.get()); rc != SQLITE_DONE) throw sqliteFailure(file, rc);
  if (sqlite3_changes(file) > 0) return;
  const StatementHandle insert =
      prepareStatement(file, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
  sqlite3_bind_text(insert.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert.get(), 2, counter);
  if (const int rc = sqlite3_step(insert.get()); rc != SQLITE_DONE) throw sqliteFailure(file, rc);
}

}  // namespace

void copyFileToServer(const QString& sqlitePath, PgConnection& server, const TransferProgress& progress) {
  const SqliteHandle file = openFileBook(sqlitePath);
  const qint64 rows = fileRowCount(file.get());
  server.transaction([&] {
    pg_schema::prepare(server);
    lockEmptyServerBook(server);
    for (const QString& index : readIndexNames()) {
      server.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(server.quoteIdentifier(index)));
    }
    ProgressCounter copying(progress, TransferStep::Stage::Copying, rows);
    pg_schema::loadWithoutRowTriggers(server, [&] {
      for (const TransferTable& table : bookTables()) {
        copyTableToServer(file.get(), server, table, copying);
        setServerCounter(server, table.name, fileCounter(file.get(), table.name));
      }
    });
    copying.finish();
    buildIndexes(pg_schema::readIndexStatements(), [&](const QString& sql) { server.exec(sql); }, progress);
    const std::vector<QString> differences = compareOpenBooks(file.get(), server, nullptr, progress, rows);
    if (!differences.empty()) {
      throw DataError(QStringLiteral("دفتر منتقل نشد: آنچه روی سرور نوشته شد با فایل یکی نبود، "
                                     "پس چیزی روی سرور نماند (%1).")
                          .arg(ltr(firstDifferences(differences))));
    }
  });
  // The planner knows nothing of the rows yet, nor are their pages marked all-visible: a day
  // close would read every movement where the file reads its index.
  pg_schema::settleAfterLoad(server);
}

void saveServerAsFile(PgConnection& server, const QString& sqlitePath, const TransferProgress& progress) {
  const QFileInfo target(sqlitePath);
  if (!target.absoluteDir().exists()) {
    throw DataError(QStringLiteral("پوشه‌ی %1 پیدا نشد.").arg(quotedPath(target.absolutePath())), SQLITE_CANTOPEN);
  }
  requireClosedTarget(target.absoluteFilePath());
  NewFile newFile(target.absoluteFilePath());
  const bool outermost = !server.inTransaction();
  server.transaction([&] {
    // One moment of the server book for every table, while the tills go on.
    if (outermost) server.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    requireServerBook(server);
    const qint64 rows = serverRowCount(server);
    SqliteHandle file = openNewFile(newFile.path());
    execStatement(file.get(), "BEGIN");
    for (const QString& index : readIndexNames()) {
      execStatement(file.get(), QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(index).toUtf8().constData());
    }
    ProgressCounter copying(progress, TransferStep::Stage::Copying, rows);
    // Sequences move outside transactions: each counter is read once, after the moment was
    // fixed, so it covers every id of the moment, and the comparison checks that value.
    std::map<QString, qint64> counters;
    for (const TransferTable& table : bookTables()) {
      copyTableToFile(server, file.get(), table, copying);
      counters[table.name] = serverCounter(server, table.name);
      setFileCounter(file.get(), table.name, counters[table.name]);
    }
    copying.finish();
    buildIndexes(
        schema::readIndexStatements(), [&](const QString& sql) { execStatement(file.get(), sql.toUtf8().constData()); },
        progress);
    execStatement(file.get(), "COMMIT");
    execStatement(file.get(), "BEGIN");
    const std::vector<QString> differences = compareOpenBooks(file.get(), server, &counters, progress, rows);
    execStatement(file.get(), "COMMIT");
    if (!differences.empty()) {
      throw DataError(QStringLiteral("فایل دفتر ساخته نشد: آنچه در فایل نوشته شد با دفتر روی سرور یکی نبود (%1).")
                          .arg(ltr(firstDifferences(differences))));
    }
    // Closed here, before it is synced and renamed; after a failed close the handle's own closer tries again.
    if (const int rc = sqlite3_close(file.get()); rc != SQLITE_OK) throw sqliteFailure(file.get(), rc);
    file.release();
  });
  syncFile(newFile.path());
  requireClosedTarget(target.absoluteFilePath());
  renameOver(newFile.path(), target.absoluteFilePath());
  newFile.keep();
}

}  // namespace kalvora::data
