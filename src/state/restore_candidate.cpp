#include "state/restore_candidate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <tuple>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/schema.h"
#include "ledger/cashbox_posting.h"
#include "ledger/cheque_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "state/auth_provider.h"
#include "state/backup_files.h"

Q_LOGGING_CATEGORY(lcRestoreCheck, "kalvora.backup")

namespace kalvora::state {

namespace {

// Ids past 2^53 no longer survive a double, and the id counter must be able to go on.
constexpr qint64 kLargestId = (qint64(1) << 53) - 1;
// Room the upgrade's journal and the trial postings need beside the copy.
constexpr qint64 kWorkRoom = 64ll * 1024 * 1024;
// The planner's statistics: never written by the program, dropped from a copy.
const QStringList kPlannerStatistics = {QStringLiteral("sqlite_stat1"), QStringLiteral("sqlite_stat2"),
                                        QStringLiteral("sqlite_stat3"), QStringLiteral("sqlite_stat4")};

QString text(const SQLite::Column& c) { return QString::fromUtf8(c.getText()); }

// ---- the program's schema ----------------------------------------------------------------

struct SchemaObject {
  QString type, name, table;
  bool hasSql = false;
  QString sql;
  auto key() const { return std::tie(type, name, table, hasSql, sql); }
  bool operator<(const SchemaObject& o) const { return key() < o.key(); }
  bool operator==(const SchemaObject& o) const { return key() == o.key(); }
};

std::vector<SchemaObject> schemaOf(SQLite::Database& db) {
  std::vector<SchemaObject> objects;
  SQLite::Statement q(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
  while (q.executeStep()) {
    SchemaObject o{text(q.getColumn(0)), text(q.getColumn(1)), text(q.getColumn(2)), !q.getColumn(3).isNull(), {}};
    if (o.hasSql) o.sql = text(q.getColumn(3));
    objects.push_back(o);
  }
  return objects;
}

QString kindOf(const QString& type) {
  if (type == QLatin1String("trigger")) return QStringLiteral("تریگر");
  if (type == QLatin1String("view")) return QStringLiteral("نمای");
  if (type == QLatin1String("table")) return QStringLiteral("جدول");
  if (type == QLatin1String("index")) return QStringLiteral("نمایه");
  return QStringLiteral("شیء");
}

// name|type|notnull|default|pk of every column, as pragma_table_info tells them.
using Columns = QMap<QString, QString>;

struct TableShape {
  int order = 0;  // place in the schema: the program's creation order
  Columns columns;
  QSet<QString> definitions;  // the column definitions and table constraints of its SQL text
  QStringList columnOrder;
  QMap<QString, QString> declaredTypes;
  QSet<QString> notNull;
};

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
      const QString column = text(info.getColumn(0));
      it->columns.insert(column, QStringList{text(info.getColumn(1)), text(info.getColumn(2)),
                                             text(info.getColumn(3)), text(info.getColumn(4))}
                                     .join(QLatin1Char('|')));
      it->columnOrder << column;
      it->declaredTypes.insert(column, text(info.getColumn(1)).toUpper());
      if (info.getColumn(2).getInt() != 0) it->notNull.insert(column);
    }
  }
  return tables;
}

// What the program makes: every schema object a file of it can hold once opened by this
// version, and the tables of a new file.
struct ProgramSchema {
  std::set<SchemaObject> objects;           // exact type, name, table and SQL text
  std::set<std::pair<QString, QString>> names;  // type and name
  std::set<std::pair<QString, QString>> newFile;  // type and name of every object of a new file
  QMap<QString, TableShape> tables;          // of a new file
};

// Files made by the program at every version from the first on, each opened through the
// program's own opening path (which upgrades it and adds the read indexes). A table an older
// version made keeps that version's text with the later columns appended by ALTER TABLE, so
// the text of an upgraded table depends on the version that created it: every one is taken.
ProgramSchema buildProgramSchema() {
  ProgramSchema program;
  QTemporaryDir dir;
  if (!dir.isValid()) throw BackupError(QStringLiteral("پوشه موقت برای بررسی فایل بکاپ ساخته نشد."));
  for (int version = 1; version <= data::kSchemaVersion; ++version) {
    const QString path = dir.filePath(QStringLiteral("made_at_%1.sqlite").arg(version));
    {
      SQLite::Database made(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      for (const QString& sql : data::schema::createStatementsAt(version)) made.exec(sql.toStdString());
      made.exec("PRAGMA user_version = " + std::to_string(version));
    }
    data::AppDatabase::prepare(path);
    SQLite::Database opened(path.toStdString(), SQLite::OPEN_READONLY);
    for (const SchemaObject& o : schemaOf(opened)) {
      program.objects.insert(o);
      program.names.emplace(o.type, o.name);
      if (version == data::kSchemaVersion) program.newFile.emplace(o.type, o.name);
    }
    if (version == data::kSchemaVersion) program.tables = tablesOf(opened);
  }
  return program;
}

const ProgramSchema& programSchema() {
  static const ProgramSchema program = buildProgramSchema();
  return program;
}

// ---- the checks --------------------------------------------------------------------------

// An object whose type and name the program never makes: a trigger, view, table or index of
// someone else, whatever its name (names starting with "sqlite_" included).
std::optional<QString> foreignObject(SQLite::Database& db) {
  for (const SchemaObject& o : schemaOf(db)) {
    if (o.type == QLatin1String("table") && kPlannerStatistics.contains(o.name)) continue;  // dropped
    if (programSchema().names.count({o.type, o.name})) continue;
    return QStringLiteral("فایل بکاپ %1 «%2» را دارد که جزو این برنامه نیست.").arg(kindOf(o.type), o.name);
  }
  return std::nullopt;
}

// Nothing when the file's tables are the program's; otherwise the reason.
std::optional<QString> tableProblem(SQLite::Database& db) {
  const QMap<QString, TableShape>& program = programSchema().tables;
  const QMap<QString, TableShape> found = tablesOf(db);
  QStringList names = program.keys();
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return program.value(a).order < program.value(b).order; });
  for (const QString& table : names) {
    const TableShape& want = program.constFind(table).value();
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

// Every schema object is one the program makes, to the letter of its SQL text, and none of
// a new file's is missing. Indexes included: an expression or a partial index condition that
// raises an error would make every write to its table fail; so would a STRICT table.
std::optional<QString> schemaProblem(SQLite::Database& db) {
  if (auto foreign = foreignObject(db)) return foreign;
  if (auto table = tableProblem(db)) return table;
  std::set<std::pair<QString, QString>> present;
  for (const SchemaObject& o : schemaOf(db)) {
    if (!programSchema().objects.count(o))
      return QStringLiteral("تعریف %1 «%2» در فایل بکاپ با این برنامه یکسان نیست.").arg(kindOf(o.type), o.name);
    present.emplace(o.type, o.name);
  }
  for (const auto& [type, name] : programSchema().newFile) {
    if (!present.count({type, name})) return QStringLiteral("%1 «%2» در فایل بکاپ نیست.").arg(kindOf(type), name);
  }
  return std::nullopt;
}

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The id counters can go on: each row of sqlite_sequence names a program table once, holds a
// whole number not below the table's largest id and below 2^53, and no table's ids pass it.
std::optional<QString> sequenceProblem(SQLite::Database& db) {
  const QString badCounter =
      QStringLiteral("شمارنده شناسه‌های جدول «%1» در فایل بکاپ نامعتبر است؛ پس از بازیابی سند تازه‌ای در آن ثبت نمی‌شد.");
  QSet<QString> seen;
  SQLite::Statement q(db, "SELECT name, typeof(name), seq, typeof(seq) FROM sqlite_sequence ORDER BY rowid");
  while (q.executeStep()) {
    const QString name = text(q.getColumn(0));
    if (q.getColumn(1).getText() != std::string("text") || !programSchema().tables.contains(name) || seen.contains(name))
      return QStringLiteral("فایل بکاپ شمارنده شناسه‌ای به نام «%1» دارد که جزو این برنامه نیست.").arg(name);
    seen.insert(name);
    if (q.getColumn(3).getText() != std::string("integer")) return badCounter.arg(name);
    const qint64 seq = q.getColumn(2).getInt64();
    if (seq < 0 || seq > kLargestId) return badCounter.arg(name);
    const qint64 largest = db.execAndGet(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(quoted(name)).toStdString()).getInt64();
    if (seq < largest) return badCounter.arg(name);
  }
  for (auto it = programSchema().tables.begin(); it != programSchema().tables.end(); ++it) {
    const qint64 largest =
        db.execAndGet(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(quoted(it.key())).toStdString()).getInt64();
    if (largest > kLargestId) return badCounter.arg(it.key());
  }
  return std::nullopt;
}

// The kinds of value a column of the declared type holds when the program writes it.
QStringList kindsFor(const QString& declared, bool notNull) {
  QStringList kinds;
  if (declared == QLatin1String("INTEGER")) kinds << QStringLiteral("integer");
  else if (declared == QLatin1String("REAL")) kinds << QStringLiteral("real") << QStringLiteral("integer");
  else if (declared == QLatin1String("TEXT")) kinds << QStringLiteral("text");
  else if (declared == QLatin1String("BLOB")) kinds << QStringLiteral("blob");
  else kinds << QStringLiteral("integer") << QStringLiteral("real") << QStringLiteral("text") << QStringLiteral("blob");
  if (!notNull) kinds << QStringLiteral("null");
  return kinds;
}

// Every column holds values of its declared kind: text in an amount column would turn into
// 0 in every sum, a number of the wrong kind into a wrong id.
std::optional<QString> valueKindProblem(SQLite::Database& db) {
  const QMap<QString, TableShape>& tables = programSchema().tables;
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    QStringList counts;
    for (const QString& column : it->columnOrder) {
      QStringList kinds;
      for (const QString& k : kindsFor(it->declaredTypes.value(column), it->notNull.contains(column)))
        kinds << QLatin1Char('\'') + k + QLatin1Char('\'');
      counts << QStringLiteral("ifnull(sum(typeof(%1) NOT IN (%2)), 0)").arg(quoted(column), kinds.join(QStringLiteral(", ")));
    }
    // One pass over the table for all its columns.
    SQLite::Statement q(db, QStringLiteral("SELECT %1 FROM %2").arg(counts.join(QStringLiteral(", ")), quoted(it.key())).toStdString());
    if (!q.executeStep()) continue;
    for (int i = 0; i < it->columnOrder.size(); ++i) {
      if (q.getColumn(i).getInt64() > 0)
        return QStringLiteral("ستون «%1» از جدول «%2» در فایل بکاپ مقداری دارد که از نوع این ستون نیست.")
            .arg(it->columnOrder.at(i), it.key());
    }
  }
  return std::nullopt;
}

// An active manager whose password hash has the form the program writes: otherwise nobody
// could log in after the restore.
std::optional<QString> managerProblem(SQLite::Database& db) {
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{%1}$").arg(AuthProvider::hashPassword(QString()).size()));
  SQLite::Statement q(db, "SELECT password_hash FROM users WHERE role = 'manager' AND is_active = 1");
  bool anyManager = false;
  while (q.executeStep()) {
    anyManager = true;
    if (form.match(text(q.getColumn(0))).hasMatch()) return std::nullopt;
  }
  if (!anyManager)
    return QStringLiteral("فایل بکاپ هیچ مدیر فعالی ندارد؛ پس از بازیابی کسی نمی‌توانست وارد برنامه شود.");
  return QStringLiteral("رمز عبور هیچ مدیر فعالی در فایل بکاپ به شکلی که این برنامه ذخیره می‌کند نیست؛ "
                        "پس از بازیابی کسی نمی‌توانست وارد برنامه شود.");
}

// SQLite's ANALYZE tables steer the planner; the program never writes them, and forged ones
// can make every list crawl. The copy goes without them.
void dropPlannerStatistics(SQLite::Database& db) {
  QStringList present;
  SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  while (q.executeStep()) {
    const QString name = text(q.getColumn(0));
    if (kPlannerStatistics.contains(name)) present << name;
  }
  for (const QString& name : present) {
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(name)).toStdString());
    qCInfo(lcRestoreCheck) << "planner statistics dropped from the backup copy:" << name;
  }
}

void refuseWhenTooLarge(qint64 bytes) { refuseWithoutTemporaryRoom(bytes + kWorkRoom); }

struct TrialFailed {
  QString kind;
};
struct TrialsDone {};

}  // namespace

RestoreCandidate::RestoreCandidate() = default;
RestoreCandidate::RestoreCandidate(RestoreCandidate&&) noexcept = default;
RestoreCandidate& RestoreCandidate::operator=(RestoreCandidate&&) noexcept = default;
RestoreCandidate::~RestoreCandidate() = default;

std::optional<QString> RestoreCandidate::trialPostings(const QString& path) {
  data::AppDatabase books(path);
  const QDateTime now = QDateTime::fromSecsSinceEpoch(core::now().toSecsSinceEpoch());
  auto step = [](const QString& kind, const std::function<void()>& write) {
    try {
      write();
    } catch (const std::exception& e) {
      qCWarning(lcRestoreCheck) << "trial posting failed:" << kind << e.what();
      throw TrialFailed{kind};
    }
  };
  try {
    books.transaction([&] {
      qint64 cashbox = 0, party = 0, product = 0, sale = 0, chequePayment = 0;
      step(QStringLiteral("صندوق"), [&] { cashbox = ledger::CashboxPosting(books).add({QStringLiteral("صندوق آزمایشی"), {}, {}}); });
      step(QStringLiteral("طرف حساب"), [&] {
        data::PartiesCompanion p;
        p.name = QStringLiteral("طرف حساب آزمایشی");
        p.type = QStringLiteral("both");
        party = books.insert(p);
      });
      step(QStringLiteral("کالا"), [&] {
        data::ProductsCompanion p;
        p.name = QStringLiteral("کالای آزمایشی");
        p.stockQty = 10.0;
        p.buyPrice = 1.0;
        p.sellPrice = 1.0;
        product = books.insert(p);
      });
      auto invoice = [&](double paid) {
        ledger::InvoiceDraft d;
        d.partyId = party;
        d.date = now;
        d.lines = {ledger::InvoiceLine{product, 1.0, 1.0}};
        d.paid = paid;
        d.cashboxId = cashbox;
        return d;
      };
      step(QStringLiteral("فاکتور فروش"), [&] { sale = ledger::SalePosting(books).save(invoice(1.0)); });
      step(QStringLiteral("فاکتور خرید"), [&] { ledger::PurchasePosting(books).save(invoice(0.0)); });
      step(QStringLiteral("برگشت از فروش"), [&] { ledger::SaleReturnPosting(books).save(invoice(0.0)); });
      step(QStringLiteral("برگشت از خرید"), [&] { ledger::PurchaseReturnPosting(books).save(invoice(0.0)); });
      step(QStringLiteral("سند دریافت"), [&] {
        ledger::PaymentDraft d;
        d.type = ledger::PaymentType::Receive;
        d.partyId = party;
        d.date = now;
        d.amount = 1.0;
        d.cashboxId = cashbox;
        ledger::PaymentPosting(books).save(d);
      });
      step(QStringLiteral("سند پرداخت با چک"), [&] {
        ledger::PaymentDraft d;
        d.type = ledger::PaymentType::Pay;
        d.partyId = party;
        d.date = now;
        d.amount = 1.0;
        d.method = ledger::PaymentMethod::Cheque;
        d.cheque.dueDate = now;
        d.cheque.chequeNumber = QStringLiteral("1");
        chequePayment = ledger::PaymentPosting(books).save(d);
      });
      step(QStringLiteral("وصول چک"), [&] {
        const data::Cheque cheque = books.selectSingle<data::Cheque>(data::eq(QStringLiteral("payment_id"), chequePayment));
        ledger::ChequePosting(books).clear(cheque.id, cashbox, now);
      });
      auto movement = [&] {
        ledger::MoneyMovementDraft d;
        d.title = QStringLiteral("آزمایشی");
        d.amount = 1.0;
        d.date = now;
        d.cashboxId = cashbox;
        return d;
      };
      step(QStringLiteral("درآمد"), [&] { ledger::MoneyMovementPosting(books, ledger::MoneyMovementPosting::Side::Income).add(movement()); });
      step(QStringLiteral("هزینه"), [&] { ledger::MoneyMovementPosting(books, ledger::MoneyMovementPosting::Side::Expense).add(movement()); });
      step(QStringLiteral("حذف فاکتور فروش"), [&] { ledger::SalePosting(books).remove(sale); });
      step(QStringLiteral("کاربر"), [&] {
        data::UsersCompanion u;
        u.username = QStringLiteral("trial_user_%1").arg(now.toSecsSinceEpoch());
        u.passwordHash = AuthProvider::hashPassword(QStringLiteral("trial"));
        u.role = QStringLiteral("user");
        books.insert(u);
      });
      step(QStringLiteral("اطلاعات فروشگاه"), [&] {
        data::StoreInfosCompanion s;
        s.storeName = QStringLiteral("فروشگاه آزمایشی");
        books.insert(s);
      });
      throw TrialsDone{};  // every trial went through: roll them all back
    });
  } catch (const TrialsDone&) {
    return std::nullopt;
  } catch (const TrialFailed& failed) {
    return QStringLiteral("ثبت آزمایشی «%1» روی نسخه‌ی بررسی فایل بکاپ انجام نشد؛ پس از بازیابی چنین ثبتی ممکن نبود و "
                          "این فایل بازیابی نمی‌شود.")
        .arg(failed.kind);
  } catch (const std::exception& e) {
    qCWarning(lcRestoreCheck) << "trial postings failed:" << e.what();
    return QStringLiteral("ثبت آزمایشی روی نسخه‌ی بررسی فایل بکاپ انجام نشد و این فایل بازیابی نمی‌شود.");
  }
  return std::nullopt;
}

RestoreCandidate RestoreCandidate::check(const QString& backupFile) {
  RestoreCandidate c;
  c._source = backupFile;
  const QString walFile = backupFile + QStringLiteral("-wal");
  std::unique_ptr<RegularFile> source =
      RegularFile::open(backupFile, QStringLiteral("فایل انتخاب‌شده یک فایل معمولی نیست (پوشه، دستگاه یا لوله) و بازیابی نمی‌شود."));
  if (!source) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  // Every SQLite 3 file starts with this header; anything else is refused before SQLite sees it.
  if (source->head(16) != QByteArray("SQLite format 3\0", 16))
    throw BackupError(QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite نیست."));
  // Commits still in a write-ahead log beside the file belong to it.
  std::unique_ptr<RegularFile> wal = RegularFile::open(
      walFile, QStringLiteral("فایل %1 کنار فایل بکاپ یک فایل معمولی نیست و بازیابی نمی‌شود.")
                   .arg(data::ltr(QFileInfo(walFile).fileName())));
  refuseWhenTooLarge(source->size() + (wal ? wal->size() : 0));

  // The folder is the owner's only (it holds password hashes) and goes away with the candidate.
  c._dir = std::make_unique<QTemporaryDir>();
  if (!c._dir->isValid()) throw BackupError(QStringLiteral("پوشه موقت برای بررسی فایل بکاپ ساخته نشد."));
  c._path = c._dir->filePath(QStringLiteral("candidate.sqlite"));
  source->copyTo(c._path);
  if (wal) wal->copyTo(c._path + QStringLiteral("-wal"));
  source.reset();
  wal.reset();

  try {
    int version = 0;
    {
      SQLite::Database db(c._path.toStdString(), SQLite::OPEN_READWRITE);
      if (db.execAndGet("PRAGMA integrity_check").getString() != "ok")
        throw BackupError(QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."));
      version = db.execAndGet("PRAGMA user_version").getInt();
      if (version < 1) throw BackupError(QStringLiteral("فایل انتخاب‌شده بکاپ این برنامه نیست."));
      if (version > data::kSchemaVersion)
        throw BackupError(QStringLiteral("فایل بکاپ با نسخه جدیدتری از برنامه ساخته شده است و با این نسخه بازیابی نمی‌شود."));
      // Restored books take the live file's journal mode; the copy carries none of its own.
      db.execAndGet("PRAGMA journal_mode = DELETE");
      dropPlannerStatistics(db);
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
    {
      SQLite::Database db(c._path.toStdString(), SQLite::OPEN_READONLY);
      for (auto check : {schemaProblem, sequenceProblem, valueKindProblem, managerProblem}) {
        if (auto problem = check(db)) throw BackupError(*problem);
      }
    }
    if (auto problem = trialPostings(c._path)) throw BackupError(*problem);
  } catch (const BackupError&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcRestoreCheck) << "backup file check failed:" << e.what();
    const auto* s = dynamic_cast<const SQLite::Exception*>(&e);
    if (s && (s->getErrorCode() & 0xff) == SQLITE_CORRUPT)
      throw BackupError(QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."));
    throw BackupError(QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite سالم نیست."));
  }
  return c;
}

}  // namespace kalvora::state
