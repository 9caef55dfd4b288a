#include "state/restore_candidate.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "data/app_database.h"
#include "data/schema.h"

Q_LOGGING_CATEGORY(lcRestoreCheck, "kalvora.backup")

namespace kalvora::state {

namespace {

// name|type|notnull|default|pk of every column, as pragma_table_info tells them.
using Columns = QMap<QString, QString>;

struct TableShape {
  int order = 0;  // place in sqlite_master: the program's creation order
  Columns columns;
  QSet<QString> definitions;  // the column definitions and table constraints of its SQL text
};

QString text(const SQLite::Column& c) { return QString::fromUtf8(c.getText()); }

// The items of the outermost parenthesised list of a CREATE TABLE text, split at the commas
// that are outside quotes and inner parentheses. ALTER TABLE ... ADD COLUMN appends to this
// list, so an upgraded file gives the same items as a new one, in another order.
QSet<QString> definitionsOf(const QString& sql) {
  QSet<QString> items;
  const qsizetype open = sql.indexOf(QLatin1Char('('));
  const qsizetype close = sql.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close <= open) return items;
  int depth = 0;
  QChar quote;
  QString current;
  for (qsizetype i = open + 1; i < close; ++i) {
    const QChar c = sql.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      items.insert(current.simplified());
      current.clear();
      continue;
    }
    current += c;
  }
  items.insert(current.simplified());
  return items;
}

QMap<QString, TableShape> tablesOf(SQLite::Database& db) {
  QMap<QString, TableShape> tables;
  SQLite::Statement q(db,
                      "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
  while (q.executeStep()) {
    TableShape& shape = tables[text(q.getColumn(0))];
    shape.order = int(tables.size());
    shape.definitions = definitionsOf(text(q.getColumn(1)));
  }
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    SQLite::Statement info(db, "SELECT name, type, \"notnull\", ifnull(dflt_value, ''), pk FROM pragma_table_info(?)");
    info.bind(1, it.key().toStdString());
    while (info.executeStep()) {
      it->columns.insert(text(info.getColumn(0)), QStringList{text(info.getColumn(1)), text(info.getColumn(2)),
                                                               text(info.getColumn(3)), text(info.getColumn(4))}
                                                       .join(QLatin1Char('|')));
    }
  }
  return tables;
}

// The tables of a new file, made in memory by the same schema code that makes the books.
const QMap<QString, TableShape>& programTables() {
  static const QMap<QString, TableShape> tables = [] {
    SQLite::Database mem(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    data::schema::createAll([&](const QString& sql) { mem.exec(sql.toStdString()); });
    return tablesOf(mem);
  }();
  return tables;
}

// Nothing when the file's tables are the program's; otherwise the reason.
std::optional<QString> tableProblem(SQLite::Database& db) {
  const QMap<QString, TableShape> found = tablesOf(db);
  QStringList names = programTables().keys();
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return programTables().value(a).order < programTables().value(b).order; });
  for (const QString& table : names) {
    const TableShape& want = programTables().constFind(table).value();
    if (!found.contains(table)) return QStringLiteral("جدول «%1» در فایل بکاپ نیست.").arg(table);
    const TableShape& have = found[table];
    for (auto col = want.columns.begin(); col != want.columns.end(); ++col) {
      if (!have.columns.contains(col.key()))
        return QStringLiteral("ستون «%1» از جدول «%2» در فایل بکاپ نیست.").arg(col.key(), table);
    }
    // Same columns, types, nulls, defaults and keys, and no extra column or constraint (a
    // NOT NULL column more, or a CHECK the program does not know, would fail its writes).
    if (have.columns != want.columns || have.definitions != want.definitions)
      return QStringLiteral("تعریف جدول «%1» در فایل بکاپ با این برنامه یکسان نیست.").arg(table);
  }
  return std::nullopt;
}

// Triggers, views and tables of another program would run or lie inside the books; indexes
// on the program's tables only speed up reads, unless they are unique and refuse its writes.
std::optional<QString> foreignObject(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid");
  while (q.executeStep()) {
    const QString type = text(q.getColumn(0));
    const QString name = text(q.getColumn(1));
    const QString table = text(q.getColumn(2));
    if (name.startsWith(QLatin1String("sqlite_"))) continue;  // SQLite's own
    if (type == QLatin1String("table") && programTables().contains(name)) continue;
    if (type == QLatin1String("index") && programTables().contains(table)) {
      SQLite::Statement idx(db, "SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?");
      idx.bind(1, table.toStdString());
      idx.bind(2, name.toStdString());
      if (idx.executeStep() && idx.getColumn(0).getInt() == 0) continue;
      return QStringLiteral("فایل بکاپ نمایه یکتای «%1» را دارد که جزو این برنامه نیست.").arg(name);
    }
    QString kind = QStringLiteral("شیء");
    if (type == QLatin1String("trigger")) kind = QStringLiteral("تریگر");
    else if (type == QLatin1String("view")) kind = QStringLiteral("نمای");
    else if (type == QLatin1String("table")) kind = QStringLiteral("جدول");
    else if (type == QLatin1String("index")) kind = QStringLiteral("نمایه");
    return QStringLiteral("فایل بکاپ %1 «%2» را دارد که جزو این برنامه نیست.").arg(kind, name);
  }
  return std::nullopt;
}

void copyFile(const QString& from, const QString& to) {
  if (!QFile::copy(from, to)) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
}

}  // namespace

RestoreCandidate::RestoreCandidate() = default;
RestoreCandidate::RestoreCandidate(RestoreCandidate&&) noexcept = default;
RestoreCandidate& RestoreCandidate::operator=(RestoreCandidate&&) noexcept = default;
RestoreCandidate::~RestoreCandidate() = default;

RestoreCandidate RestoreCandidate::check(const QString& backupFile) {
  RestoreCandidate c;
  c._source = backupFile;
  {
    QFile raw(backupFile);
    if (!raw.open(QIODevice::ReadOnly)) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
    // Every SQLite 3 file starts with this header; anything else is refused before SQLite sees it.
    if (raw.read(16) != QByteArray("SQLite format 3\0", 16))
      throw BackupError(QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite نیست."));
  }
  // The folder is the owner's only (it holds password hashes) and goes away with the candidate.
  c._dir = std::make_unique<QTemporaryDir>();
  if (!c._dir->isValid()) throw BackupError(QStringLiteral("پوشه موقت برای بررسی فایل بکاپ ساخته نشد."));
  c._path = c._dir->filePath(QStringLiteral("candidate.sqlite"));
  copyFile(backupFile, c._path);
  // Commits still in a write-ahead log beside the file belong to it.
  if (QFile::exists(backupFile + QStringLiteral("-wal"))) copyFile(backupFile + QStringLiteral("-wal"), c._path + QStringLiteral("-wal"));

  try {
    {
      SQLite::Database db(c._path.toStdString(), SQLite::OPEN_READWRITE);
      if (db.execAndGet("PRAGMA integrity_check").getString() != "ok")
        throw BackupError(QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."));
      const int version = db.execAndGet("PRAGMA user_version").getInt();
      if (version < 1) throw BackupError(QStringLiteral("فایل انتخاب‌شده بکاپ این برنامه نیست."));
      if (version > data::kSchemaVersion)
        throw BackupError(QStringLiteral("فایل بکاپ با نسخه جدیدتری از برنامه ساخته شده است و با این نسخه بازیابی نمی‌شود."));
      // Restored books take the live file's journal mode; the copy carries none of its own.
      db.execAndGet("PRAGMA journal_mode = DELETE");
    }
    {
      data::AppDatabase books(c._path);
      try {
        books.open();
      } catch (const data::DatabaseOpenError& e) {
        qCWarning(lcRestoreCheck) << "backup copy did not open:" << e.what();
        // The failed opening changed nothing; a missing table or column is the likely reason.
        SQLite::Database db(c._path.toStdString(), SQLite::OPEN_READONLY);
        if (auto problem = tableProblem(db)) throw BackupError(*problem);
        throw BackupError(QStringLiteral("فایل بکاپ با این نسخه برنامه باز نشد و قابل بازیابی نیست."));
      }
    }
    SQLite::Database db(c._path.toStdString(), SQLite::OPEN_READONLY);
    if (auto problem = foreignObject(db)) throw BackupError(*problem);
    if (auto problem = tableProblem(db)) throw BackupError(*problem);
    const int managers =
        db.execAndGet("SELECT COUNT(*) FROM \"users\" WHERE \"role\" = 'manager' AND \"is_active\" = 1").getInt();
    if (managers == 0)
      throw BackupError(QStringLiteral("فایل بکاپ هیچ مدیر فعالی ندارد؛ پس از بازیابی کسی نمی‌توانست وارد برنامه شود."));
  } catch (const BackupError&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcRestoreCheck) << "backup file check failed:" << e.what();
    throw BackupError(QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite سالم نیست."));
  }
  return c;
}

}  // namespace kalvora::state
