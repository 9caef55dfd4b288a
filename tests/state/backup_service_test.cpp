// BackupService: backup names, whole owner-only copies that replace older ones safely, what may
// be restored, and restores that keep a safety copy and the books' journal mode; manager only.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string_view>
#include <thread>

#include "data/app_database.h"
#include "ledger/cheque_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/sale_posting.h"
#include "state/auth_provider.h"
#include "state/backup_service.h"
#include "support/older_files.h"
#include "support/other_program.h"
#include "support/temp_database.h"

using kalvora::state::AuthProvider;
using kalvora::state::BackupError;
using kalvora::state::BackupService;
using kalvora::state::RestoreCandidate;
namespace data = kalvora::data;

namespace {

// All rows go in through one transaction, so the call made from inside the progress callback is a
// single commit. The 200 padding characters matter: 6000 rows hold over a megabyte of names,
// enough for a copy to take several steps.
void addProducts(data::AppDatabase& db, int count, const QString& name) {
  db.transaction([&] {
    for (int i = 0; i < count; ++i) {
      data::ProductsCompanion p;
      p.name = name + QString(200, QChar('x'));  // a few pages per hundred rows
      db.insert(p);
    }
  });
}

// Books as the program makes them: every table, the initial manager and `products` rows.
void makeBooks(const QString& path, int products) {
  // A local object, so it is gone when the function returns. Callers then copy the finished file
  // with plain file calls or open it through raw SQLite, without this connection standing in
  // between.
  data::AppDatabase db(path);
  AuthProvider(db, "pevko").ensureAdminUser();
  addProducts(db, products, "کالا");
}

int countRows(const QString& file, const char* sql) {
  SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet(sql).getInt();
}

// Suits journal_mode because WAL is recorded in the file itself: a fresh connection reports "wal"
// for such a file and SQLite's default, "delete", for one that keeps a rollback journal.
std::string pragma(const QString& file, const char* name) {
  SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet(std::string("PRAGMA ") + name).getString();
}

// The ASSERT leaves this helper and not the calling test, which goes on with whatever file is
// there. Only a helper that returns void may use it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened gives an empty array, just like an empty one. Rows still in a
// "-wal" file are not part of the result, so tests that rely on whole books close the database
// first.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mask drops the file type and keeps the nine permission bits. A missing file gives -1, which
// can equal no expected mode, so a comparison with 0600 also proves that the file exists.
int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

// The patterns match part files, the logs or journals beside them, and rollback journals. The
// "-wal" and "-shm" files of books that are still open match none of them, so a test need not
// close the database before asking. Subfolders are not searched.
QStringList leftovers(const QString& dir) {
  return QDir(dir).entryList({"*.part", "*.part-*", "*-journal"}, QDir::Files);
}

// Feeds the file to the hash as a stream instead of loading it whole. A file that does not open
// yields the hash of no data, the same value each time.
QByteArray sha256Of(const QString& path) {
  QFile f(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
  return hash.result();
}

// What a picked file is, told without opening it (a FIFO would block, a huge file is slow):
// the content of a small regular file, else its kind, size and time.
QByteArray fingerprint(const QString& path) {
  const QFileInfo info(path);
  // The limit is 64 << 20 = 67108864 bytes. The sparse file of at least 4 GiB therefore goes by
  // size and time, as do folders, devices and FIFOs, for which isFile() is false. QFileInfo
  // follows links, so a link to a FIFO is judged by the FIFO.
  if (info.isFile() && info.size() < (64 << 20)) return sha256Of(path);
  return QByteArray::number(info.isFile()) + ' ' + QByteArray::number(info.size()) + ' ' +
         info.lastModified().toString(Qt::ISODateWithMs).toUtf8();
}

// Watches FIFOs while a check runs: should anything open one for reading (and so block on
// it), the watcher opens it for writing and closes it again, which ends that wait with an
// empty read, and notes that it happened. Nothing of this depends on how long anything takes.
class FifoWatch {
 public:
  explicit FifoWatch(QStringList fifos) : _fifos(std::move(fifos)), _thread([this] { run(); }) {}
  ~FifoWatch() {
    // Has to come before the join: run() ends its loop on this flag alone, and a join without it
    // would wait for ever.
    _stop = true;
    _thread.join();
  }
  bool sawReader() const { return _sawReader; }

 private:
  void run() {
    while (!_stop) {
      for (const QString& fifo : _fifos) {
        // Succeeds only while a reader has the FIFO open.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        // With no reader, a non-blocking open for writing fails at once (ENXIO) and the loop moves
        // on. Without O_NONBLOCK the watcher would itself hang here, and the join in the
        // destructor with it.
        if (fd >= 0) {
          // Set before the close below. A reader waiting for data gets its end of file once the
          // writing end is closed, so by the time the blocked check returns, sawReader() already
          // answers true.
          _sawReader = true;
          ::close(fd);
        }
      }
      // Just keeps the loop from using a whole core. The length decides nothing, since a blocked
      // reader stays blocked until the next round finds it.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  QStringList _fifos;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _sawReader{false};
  // Must stay the last member. Members are initialised in the order they are declared, so the list
  // and both flags exist before the thread starts run(), which reads them straight away.
  std::thread _thread;
};

// The member order carries the lifetimes: the temporary path comes first, then the database on it,
// the login on the database and the service on the login. Destruction runs backwards, so the
// database is gone before its temporary place is.
class BackupServiceTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  AuthProvider auth{db, "pevko"};
  BackupService service{auth};
  // A fixed moment makes the safety copy's name predictable: 15 December 2026, 10:30 becomes
  // ۱۴۰۵-۰۹-۲۴_1030. Two restores with this value also fall in the same minute, which the name
  // clash test needs.
  QDateTime at{QDate(2026, 12, 15), QTime(10, 30)};

  // The account has to exist before the login. Every test body thus starts as manager, and a
  // failed login ends the test here instead of letting each later call be refused.
  void SetUp() override {
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }
};

}  // namespace

TEST(BackupServiceNames, JalaliDateAndAsciiTime) {
  // The first two rows lie on either side of the Persian new year: 20 March 2024 is the first day
  // of 1403, and the day before it is 29 Esfand, the last day of 1402. The times check the zero
  // padding, 9:05 giving 0905, and that hours and minutes keep ASCII digits beside a date in
  // Persian ones.
  struct Case {
    QDateTime at;
    QString backup, safety;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 20), QTime(9, 5)), "store_backup_۱۴۰۳-۰۱-۰۱_0905.sqlite",
       "kalvora_before_restore_۱۴۰۳-۰۱-۰۱_0905.sqlite"},
      {QDateTime(QDate(2024, 3, 19), QTime(23, 59)), "store_backup_۱۴۰۲-۱۲-۲۹_2359.sqlite",
       "kalvora_before_restore_۱۴۰۲-۱۲-۲۹_2359.sqlite"},
      {QDateTime(QDate(2025, 1, 1), QTime(0, 0)), "store_backup_۱۴۰۳-۱۰-۱۲_0000.sqlite",
       "kalvora_before_restore_۱۴۰۳-۱۰-۱۲_0000.sqlite"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupService::backupFileName(c.at), c.backup);
    EXPECT_EQ(BackupService::safetyCopyName(c.at), c.safety);
  }
}

// The progress callback serves as the hook into the running copy: on its first call it commits ten
// more rows through the open database, and on every call it watches how the page count moves.
TEST_F(BackupServiceTest, BackupIsOneWholeCommittedStateEvenWhileTheProgramWrites) {
  addProducts(db, 6000, "قبل");
  const QString target = tmp.dir() + "/copy.sqlite";
  writeFile(target, "an older file of the same name");

  int steps = 0, copied = 0;
  bool startedOver = false;
  service.createBackup(db.path(), target, [&](int done, int) {
    // The shop goes on selling in the middle of the copy.
    if (++steps == 1) addProducts(db, 10, "وسط");
    // A restart shows as a count that falls. Reports of 100, 200 and then 100 again would set the
    // flag, and the "or" keeps it set for the rest of the copy.
    startedOver = startedOver || done < copied;
    copied = done;
  });
  // Guards the test itself: with a single step, the rows added in the callback would not have
  // landed in the middle of anything, and the checks below would prove nothing.
  EXPECT_GT(steps, 2);
  EXPECT_EQ(pragma(target, "integrity_check"), "ok");
  // The books as they were when the copy began (most of them still in the write-ahead log),
  // copied in one pass however many sales follow: a copy that started over at every sale
  // would never end on a busy day.
  EXPECT_EQ(countRows(target, "SELECT COUNT(*) FROM products"), 6000);
  EXPECT_FALSE(startedOver);
  // The ten extra rows did reach the live books (6000 + 10), so their absence from the copy comes
  // from the copy's fixed view and not from an insert that failed.
  EXPECT_EQ(countRows(db.path(), "SELECT COUNT(*) FROM products"), 6010);
  EXPECT_EQ(countRows(target, "PRAGMA user_version"), data::kSchemaVersion);
  EXPECT_EQ(leftovers(tmp.dir()), QStringList());
}

// Three copies go to one name: a first one, one that breaks off, and one that succeeds. The second
// must leave the bytes of the first, and the third must replace them.
TEST_F(BackupServiceTest, ABackupOverAnOlderOneLeavesOneWholeOwnerOnlyFileAndNoPartFile) {
  addProducts(db, 3, "قدیم");
  const QString target = tmp.dir() + "/store_backup.sqlite";
  service.createBackup(db.path(), target);
  const QByteArray older = bytesOf(target);
  EXPECT_EQ(modeOf(target), 0600);

  // The copy breaks off half way (a failing disk, a cancelled copy): the older backup stays.
  addProducts(db, 3000, "جدید");
  EXPECT_THROW(service.createBackup(db.path(), target,
                                    [](int done, int) {
                                      // Waits for a report of finished work, so the exception
                                      // strikes once there is a partly written copy to clear away,
                                      // not before the copy has begun.
                                      if (done > 0) throw std::runtime_error("cancelled");
                                    }),
               std::runtime_error);
  // Compares bytes and not row counts, so even a rewrite with the same content in a different
  // layout would be noticed.
  EXPECT_EQ(bytesOf(target), older);
  EXPECT_EQ(leftovers(tmp.dir()), QStringList());

  service.createBackup(db.path(), target);
  EXPECT_EQ(countRows(target, "SELECT COUNT(*) FROM products"), 3003);
  EXPECT_EQ(modeOf(target), 0600);
  EXPECT_EQ(leftovers(tmp.dir()), QStringList());
}

// Works in two stages. First the files are built, one deviation each, so a refusal can be traced
// to a single rule. Then the table pairs each file with a piece of the expected refusal, and one
// loop sends them all through checkBackup().
TEST_F(BackupServiceTest, OnlyBooksThisProgramCouldHaveMadeMayBeRestored) {
  const QString dir = tmp.dir();
  makeBooks(dir + "/good.sqlite", 2);
  // A hostile or broken variant of good books, made by SQL on a copy.
  auto variant = [&](const QString& name, const char* sql) {
    // QFile::copy does not overwrite, so each variant needs a name of its own. With a name used
    // twice, the second SQL would run on top of the first variant.
    QFile::copy(dir + "/good.sqlite", dir + "/" + name);
    SQLite::Database v((dir + "/" + name).toStdString(), SQLite::OPEN_READWRITE);
    v.exec(sql);
  };
  variant("dropped_column.sqlite", "ALTER TABLE products DROP COLUMN sell_price");
  variant("trigger.sqlite", "CREATE TRIGGER wipe_stock AFTER INSERT ON invoices BEGIN DELETE FROM products; END;");
  variant("view.sqlite", "CREATE VIEW cheap AS SELECT * FROM products");
  variant("foreign_table.sqlite", "CREATE TABLE notes (t TEXT)");
  variant("no_manager.sqlite", "UPDATE users SET role = 'user'");
  variant("inactive_manager.sqlite", "UPDATE users SET is_active = 0");
  // Were it let in, the second invoice line for the same product would break on this index, so an
  // index that looks harmless can stop sales.
  variant("unique_index.sqlite", "CREATE UNIQUE INDEX one_sale_per_product ON invoice_items (product_id)");
  // The default 'x' violates the column's own CHECK, so an insert that does not name the column
  // fails. The ALTER itself goes through because invoice_items has no rows yet.
  variant("extra_check.sqlite",
          "ALTER TABLE invoice_items ADD COLUMN batch TEXT NOT NULL DEFAULT 'x' CHECK (batch <> 'x')");
  variant("plain_index.sqlite", "CREATE INDEX by_price ON products (sell_price)");
  // Closing the connection folds the log back into the file, but the header goes on saying WAL.
  // The case is thus a backup in one file that still asks for a log when it is opened.
  variant("wal.sqlite", "PRAGMA journal_mode = WAL");
  // Objects named like SQLite's own, written straight into the schema table.
  variant("sqlite_trigger.sqlite",
          "PRAGMA writable_schema = ON; INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
          "('trigger', 'sqlite_wipe', 'invoices', 0, "
          "'CREATE TRIGGER sqlite_wipe BEFORE INSERT ON invoices BEGIN SELECT RAISE(ABORT, ''no''); END');");
  // SQLite refuses to create names that begin with "sqlite_", hence the direct insert into the
  // schema table. The root page is 0 because a view, like a trigger, owns no pages.
  variant("sqlite_view.sqlite",
          "PRAGMA writable_schema = ON; INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
          "('view', 'sqlite_cheap', 'sqlite_cheap', 0, 'CREATE VIEW sqlite_cheap AS SELECT * FROM products');");
  // A table needs a real root page, so an ordinary one is created first and its schema row is then
  // renamed. A bare insert like the two above would have no page to point to.
  variant("sqlite_table.sqlite",
          "CREATE TABLE notes (t TEXT); PRAGMA writable_schema = ON; UPDATE sqlite_master SET name = 'sqlite_notes', "
          "tbl_name = 'sqlite_notes', sql = 'CREATE TABLE sqlite_notes (t TEXT)' WHERE name = 'notes';");
  // Indexes whose expression or condition raises an error on the program's rows.
  variant("json_index.sqlite", "CREATE INDEX json_type ON invoices (json(type))");
  // The payments table is empty at this point, so building the index evaluates json() on no row
  // and succeeds. The error would come with the first real payment, because a plain word such as
  // 'pay' is not valid JSON.
  variant("json_partial_index.sqlite", "CREATE INDEX json_receipts ON payments (party_id) WHERE json(type) IS NOT NULL");
  // Keeps the name of an index the program has and changes what it computes. A check by name would
  // accept it, which is why the expected refusal speaks of the definition.
  variant("redefined_index.sqlite",
          "DROP INDEX idx_invoices_date; CREATE INDEX idx_invoices_date ON invoices (json(type))");
  variant("strict_table.sqlite",
          "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql || ' STRICT' WHERE name = 'cashboxes';");
  // 9223372036854775807 is the largest row id SQLite can give. With AUTOINCREMENT the next id
  // would have to be higher, so the first new invoice would fail with a "full" error.
  variant("sequence_at_max.sqlite", "INSERT INTO sqlite_sequence (name, seq) VALUES ('invoices', 9223372036854775807)");
  // The two products have ids 1 and 2, so a counter of 1 lies below an id already in use.
  variant("sequence_below_rows.sqlite", "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'products'");
  variant("sequence_of_nothing.sqlite", "INSERT INTO sqlite_sequence (name, seq) VALUES ('notes', 1)");
  // SQLite's column types are preferences: text that does not read as a number is stored as text
  // even in a REAL column. The next variant does the same to an INTEGER column.
  variant("text_in_real.sqlite", "UPDATE products SET sell_price = 'گران' WHERE id = 1");
  variant("text_in_integer.sqlite", "INSERT INTO payments (party_id, date, amount, type) VALUES ('nobody', 0, 1, 'pay')");
  variant("empty_hash.sqlite", "UPDATE users SET password_hash = ''");
  // Forged planner statistics: the copy goes without them.
  variant("statistics.sqlite",
          "ANALYZE; INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('invoices', 'idx_invoices_date', '1000000000 1')");
  {
    // A real hash, so that the hand-made files below are judged by their tables and version. The
    // unusable password hash has a case of its own.
    const std::string owner = AuthProvider::hashPassword("owner").toStdString();
    // Only users and products, at the current version: the program would never open again.
    SQLite::Database two((dir + "/two_tables.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Database good((dir + "/good.sqlite").toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement ddl(good, "SELECT sql FROM sqlite_master WHERE name IN ('users', 'products')");
    while (ddl.executeStep()) two.exec(ddl.getColumn(0).getString());
    // The 13 here and the 14 of newer.sqlite are written out and not derived from
    // data::kSchemaVersion, so both have to move along when the schema version rises.
    two.exec("INSERT INTO users (username, password_hash, role) VALUES ('admin', '" + owner +
             "', 'manager'); PRAGMA user_version = 13;");
    // The same two tables at version 1, as the first program version wrote them: upgraded, fine.
    SQLite::Database old((dir + "/v1.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec(R"(CREATE TABLE "users" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "username" TEXT NOT NULL UNIQUE, "password_hash" TEXT NOT NULL, "role" TEXT NOT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
    old.exec(R"(CREATE TABLE "products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "code" TEXT NULL, "name" TEXT NOT NULL, "category" TEXT NULL, "unit" TEXT NOT NULL DEFAULT 'عدد', "buy_price" REAL NOT NULL DEFAULT 0.0, "sell_price" REAL NOT NULL DEFAULT 0.0, "stock_qty" REAL NOT NULL DEFAULT 0.0, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
    old.exec("INSERT INTO users (username, password_hash, role) VALUES ('owner', '" + owner +
             "', 'manager'); PRAGMA user_version = 1;");
    SQLite::Database other((dir + "/other.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE notes (t TEXT); PRAGMA user_version = 3;");
    SQLite::Database empty((dir + "/empty.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Opening a new database writes nothing by itself. Creating and dropping a table leaves a file
    // with a valid SQLite header and no tables, which is a different case from a file of zero
    // bytes.
    empty.exec("CREATE TABLE t (x); DROP TABLE t;");
  }
  {
    data::AppDatabase newer(dir + "/newer.sqlite");
    newer.open();
    newer.execute("PRAGMA user_version = 14");
  }
  writeFile(dir + "/text.sqlite", "شنبه: خرید برنج\n");
  // A real database whose pages were damaged after the header.
  QFile::copy(dir + "/good.sqlite", dir + "/damaged.sqlite");
  {
    QFile f(dir + "/damaged.sqlite");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // With 4096-byte pages this starts ten bytes into page 2 and runs to offset 12106, inside page
    // 3. The header on page 1 survives, so the file still passes for SQLite and the damage has to
    // be found by reading on.
    f.seek(4096 + 10);
    f.write(QByteArray(8000, '\x7f'));
  }
  // Every older version as the program's history left it.
  for (int version = 1; version < data::kSchemaVersion; ++version)
    buildOldFile(dir + QString("/history_v%1.sqlite").arg(version), version);

  // Files that are no regular files: nothing may open them, a FIFO would block for ever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/fifo.sqlite").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(dir + "/fifo.sqlite", dir + "/link_to_fifo.sqlite"));
  ASSERT_TRUE(QDir(dir).mkdir("folder.sqlite"));
  // Here the picked file itself is good and the FIFO sits where SQLite would look for its
  // write-ahead log. The refusal is expected to name that neighbour.
  QFile::copy(dir + "/good.sqlite", dir + "/fifo_log.sqlite");
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/fifo_log.sqlite-wal").constData(), 0600), 0);
  // A sparse file far larger than the free space of the temporary folder (twice it and then
  // some, so no change of the free space meanwhile could make it fit), with a real header.
  QFile::copy(dir + "/good.sqlite", dir + "/huge.sqlite");
  {
    const qint64 available = QStorageInfo(QDir::tempPath()).bytesAvailable();
    ASSERT_GT(available, 0);
    QFile f(dir + "/huge.sqlite");
    // With 1 GiB free the 4 GiB floor applies, since 2 × 1 + 1 = 3; with 10 GiB free the size
    // becomes 21 GiB. Resizing sets only the length, so where sparse files are supported this
    // takes up next to no space.
    ASSERT_TRUE(f.resize(std::max<qint64>(qint64(4) << 30, 2 * available + (qint64(1) << 30))));
  }

  struct Case {
    QString file;
    const char* reasonPart;  // empty: accepted
  };
  std::vector<Case> cases = {
      {"good.sqlite", ""},
      {"v1.sqlite", ""},
      {"wal.sqlite", ""},
      {"statistics.sqlite", ""},
      {"dropped_column.sqlite", "ستون «sell_price» از جدول «products» در فایل بکاپ نیست"},
      {"two_tables.sqlite", "جدول «store_infos» در فایل بکاپ نیست"},
      {"trigger.sqlite", "تریگر «wipe_stock»"},
      {"view.sqlite", "«cheap»"},
      {"foreign_table.sqlite", "جدول «notes»"},
      {"no_manager.sqlite", "مدیر فعال"},
      {"inactive_manager.sqlite", "مدیر فعال"},
      {"unique_index.sqlite", "«one_sale_per_product»"},
      {"extra_check.sqlite", "تعریف جدول «invoice_items»"},
      {"plain_index.sqlite", "نمایه «by_price» را دارد که جزو این برنامه نیست"},
      {"sqlite_trigger.sqlite", "تریگر «sqlite_wipe» را دارد که جزو این برنامه نیست"},
      {"sqlite_view.sqlite", "«sqlite_cheap» را دارد که جزو این برنامه نیست"},
      {"sqlite_table.sqlite", "جدول «sqlite_notes» را دارد که جزو این برنامه نیست"},
      {"json_index.sqlite", "نمایه «json_type» را دارد که جزو این برنامه نیست"},
      {"json_partial_index.sqlite", "نمایه «json_receipts» را دارد که جزو این برنامه نیست"},
      {"redefined_index.sqlite", "تعریف نمایه «idx_invoices_date» در فایل بکاپ با این برنامه یکسان نیست"},
      {"strict_table.sqlite", "تعریف جدول «cashboxes» در فایل بکاپ با این برنامه یکسان نیست"},
      {"sequence_at_max.sqlite", "شمارنده شناسه‌های جدول «invoices»"},
      {"sequence_below_rows.sqlite", "شمارنده شناسه‌های جدول «products»"},
      {"sequence_of_nothing.sqlite", "شمارنده شناسه‌ای به نام «notes»"},
      {"text_in_real.sqlite", "ستون «sell_price» از جدول «products» در فایل بکاپ مقداری دارد"},
      {"text_in_integer.sqlite", "ستون «party_id» از جدول «payments» در فایل بکاپ مقداری دارد"},
      {"empty_hash.sqlite", "رمز عبور هیچ مدیر فعالی"},
      {"text.sqlite", "SQLite نیست"},
      {"other.sqlite", "جدول «users» در فایل بکاپ نیست"},
      {"empty.sqlite", "بکاپ این برنامه نیست"},
      {"newer.sqlite", "نسخه جدیدتر"},
      {"damaged.sqlite", "آسیب دیده"},
      {"fifo.sqlite", "یک فایل معمولی نیست"},
      {"link_to_fifo.sqlite", "یک فایل معمولی نیست"},
      {"folder.sqlite", "یک فایل معمولی نیست"},
      {"/dev/null", "یک فایل معمولی نیست"},
      {"fifo_log.sqlite", "fifo_log.sqlite-wal"},
      {"huge.sqlite", "فضای خالی کافی ندارد"},
  };
  for (int version = 1; version < data::kSchemaVersion; ++version)
    cases.push_back({QString("history_v%1.sqlite").arg(version), ""});

  // Starts before the first check and lives past the last one. The link needs no entry of its own,
  // as opening it would open the first FIFO listed here.
  const FifoWatch watch({dir + "/fifo.sqlite", dir + "/fifo_log.sqlite-wal"});
  for (const Case& c : cases) {
    const std::string name = c.file.toStdString();
    const QString file = c.file.startsWith('/') ? c.file : dir + "/" + c.file;
    // Taken before the check and compared after it, as is the hash of the live books, so a refused
    // file is held to the same rule as an accepted one: neither it nor the books may change.
    const QByteArray picked = fingerprint(file);
    const QByteArray books = sha256Of(db.path());
    std::optional<QString> refusal;
    try {
      const RestoreCandidate candidate = service.checkBackup(file);
      // The checked copy is whole and carries no planner statistics.
      EXPECT_EQ(pragma(candidate.path(), "integrity_check"), "ok") << name;
      // An underscore in LIKE matches any character, so it is escaped to mean itself. The pattern
      // finds tables such as sqlite_stat1 and leaves sqlite_sequence, which a good copy has, out
      // of the count.
      EXPECT_EQ(countRows(candidate.path(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'sqlite\\_stat%' ESCAPE '\\'"), 0)
          << name;
    } catch (const BackupError& e) {
      refusal = e.text();
    }
    const QString expected = QString::fromUtf8(c.reasonPart);
    // Checks both directions: a file with an empty reason must be accepted, and one with a reason
    // must be refused. The text is compared only when there is a refusal.
    EXPECT_EQ(refusal.has_value(), !expected.isEmpty()) << name << " " << refusal.value_or("").toStdString();
    if (refusal) EXPECT_TRUE(refusal->contains(expected)) << name << " " << refusal->toStdString();
    EXPECT_EQ(fingerprint(file), picked) << name << ": the picked file is only read";
    EXPECT_EQ(sha256Of(db.path()), books) << name << ": the books stay as they were";
  }
  EXPECT_FALSE(watch.sawReader()) << "a FIFO was opened for reading";
}

TEST_F(BackupServiceTest, TrialPostingsLeaveNoTraceAndNameTheKindThatFailed) {
  const QString dir = tmp.dir();
  makeBooks(dir + "/good.sqlite", 2);
  auto variant = [&](const QString& name, const char* sql) {
    QFile::copy(dir + "/good.sqlite", dir + "/" + name);
    SQLite::Database v((dir + "/" + name).toStdString(), SQLite::OPEN_READWRITE);
    v.exec(sql);
    return dir + "/" + name;
  };
  struct Case {
    QString file;
    const char* reasonPart;  // empty: every trial went through
  } cases[] = {
      {dir + "/good.sqlite", ""},
      {variant("sequence_at_max.sqlite", "INSERT INTO sqlite_sequence (name, seq) VALUES ('invoices', 9223372036854775807)"),
       "«فاکتور فروش»"},
      {variant("json_cheques.sqlite", "CREATE INDEX json_direction ON cheques (json(direction))"), "«سند پرداخت با چک»"},
      {variant("json_incomes.sqlite", "CREATE INDEX json_title ON incomes (json(title))"), "«درآمد»"},
  };
  for (const Case& c : cases) {
    const QByteArray before = bytesOf(c.file);
    // Called directly on the class, past the other checks of checkBackup(), which refuse a foreign
    // index or a bad counter by themselves. That way the trial postings have to find the trouble
    // on their own, and the reason must name the posting that hit it.
    const auto refusal = RestoreCandidate::trialPostings(c.file);
    const QString expected = QString::fromUtf8(c.reasonPart);
    EXPECT_EQ(refusal.has_value(), !expected.isEmpty()) << c.file.toStdString() << " " << refusal.value_or("").toStdString();
    if (refusal) EXPECT_TRUE(refusal->contains(expected)) << refusal->toStdString();
    EXPECT_EQ(bytesOf(c.file), before) << c.file.toStdString() << ": the trials are rolled back";
  }
}

// Books the program wrote through its postings pass every check: the value kinds, the id
// counters and the schema are what the program itself leaves behind.
TEST_F(BackupServiceTest, BooksWrittenByThePostingsMayBeRestored) {
  const QString file = tmp.dir() + "/worked.sqlite";
  makeBooks(file, 3);
  {
    data::AppDatabase books(file);
    const QDateTime when(QDate(2025, 5, 4), QTime(12, 0));
    data::CashboxesCompanion box;
    box.name = "صندوق";
    const qint64 cashbox = books.insert(box);
    data::PartiesCompanion party;
    party.name = "مشتری";
    party.type = "both";
    const qint64 customer = books.insert(party);
    kalvora::ledger::InvoiceDraft sale;
    sale.partyId = customer;
    sale.date = when;
    sale.lines = {{1, 2.0, 1500.0}};
    sale.note = "نقد";
    kalvora::ledger::PurchasePosting(books).save(sale);  // the stock the sale takes
    // One draft serves both postings. Payment and cashbox are filled in after the purchase has
    // been saved, so the purchase goes in without them and the sale with 1000 paid.
    sale.paid = 1000.0;
    sale.cashboxId = cashbox;
    kalvora::ledger::SalePosting(books).save(sale);
    kalvora::ledger::PaymentDraft pay;
    pay.type = kalvora::ledger::PaymentType::Pay;
    pay.partyId = customer;
    pay.date = when;
    pay.amount = 700.0;
    pay.method = kalvora::ledger::PaymentMethod::Cheque;
    pay.cheque.dueDate = when.addDays(30);
    const qint64 payment = kalvora::ledger::PaymentPosting(books).save(pay);
    // Saving the payment also wrote a cheque row. It is looked up by the payment's id because
    // clearing it takes the cheque's own id, and the clearing then adds the rows of a settled
    // cheque to the books.
    const auto cheque = books.selectSingle<data::Cheque>(data::eq("payment_id", payment));
    kalvora::ledger::ChequePosting(books).clear(cheque.id, cashbox, when.addDays(31));
    kalvora::ledger::MoneyMovementDraft income;
    income.title = "کرایه";
    income.amount = 250.5;
    income.date = when;
    income.cashboxId = cashbox;
    kalvora::ledger::MoneyMovementPosting(books, kalvora::ledger::MoneyMovementPosting::Side::Income).add(income);
  }
  // The block above has ended, so the books are closed before the file is examined. value_or("")
  // turns acceptance into an empty string, and a refusal would show its text in the test output.
  EXPECT_EQ(BackupService::checkRestorable(file).value_or(""), "");
}

TEST_F(BackupServiceTest, RestoreKeepsANamedSafetyCopyAndTheBooksJournalMode) {
  addProducts(db, 7, "امروز");
  const QString backup = tmp.dir() + "/wal_backup.sqlite";
  makeBooks(backup, 5);
  {
    SQLite::Database wal(backup.toStdString(), SQLite::OPEN_READWRITE);
    // The backup is made WAL and the books are switched to a rollback journal further down. As the
    // two differ, the "delete" found after the restore can only have come from the books.
    ASSERT_EQ(wal.execAndGet("PRAGMA journal_mode = WAL").getString(), "wal");
  }
  const RestoreCandidate candidate = service.checkBackup(backup);
  db.close();
  {
    // Books that kept a rollback journal (a file the log could not be set up for).
    SQLite::Database rollback(db.path().toStdString(), SQLite::OPEN_READWRITE);
    ASSERT_EQ(rollback.execAndGet("PRAGMA journal_mode = DELETE").getString(), "delete");
  }
  const QString safety = service.restore(candidate, db.path(), at);
  EXPECT_EQ(safety, tmp.dir() + "/kalvora_before_restore_۱۴۰۵-۰۹-۲۴_1030.sqlite");
  EXPECT_EQ(countRows(db.path(), "SELECT COUNT(*) FROM products"), 5);
  EXPECT_EQ(pragma(db.path(), "journal_mode"), "delete");
  EXPECT_EQ(countRows(safety, "SELECT COUNT(*) FROM products"), 7);
  EXPECT_EQ(modeOf(safety), 0600);

  // A second restore in the same minute keeps the first safety copy.
  const QString second = service.restore(service.checkBackup(backup), db.path(), at);
  EXPECT_EQ(second, tmp.dir() + "/kalvora_before_restore_۱۴۰۵-۰۹-۲۴_1030_2.sqlite");
  EXPECT_EQ(countRows(safety, "SELECT COUNT(*) FROM products"), 7);
  // By the second restore the books already hold the backup's 5 products, so that is what its
  // safety copy contains, while the first still holds the original 7.
  EXPECT_EQ(countRows(second, "SELECT COUNT(*) FROM products"), 5);
}

TEST_F(BackupServiceTest, WalBooksStayWalAfterARestore) {
  const QString backup = tmp.dir() + "/backup.sqlite";
  makeBooks(backup, 2);
  db.close();
  {
    SQLite::Database live(db.path().toStdString(), SQLite::OPEN_READWRITE);
    ASSERT_EQ(live.execAndGet("PRAGMA journal_mode = WAL").getString(), "wal");
  }
  // The candidate is a temporary that lives until the end of the whole statement, so it is still
  // there while restore() works from it.
  const QString safety = service.restore(service.checkBackup(backup), db.path(), at);
  EXPECT_EQ(pragma(db.path(), "journal_mode"), "wal");
  EXPECT_EQ(countRows(db.path(), "SELECT COUNT(*) FROM products"), 2);
  // Copies are single files: the safety copy of WAL books needs no log beside it.
  EXPECT_EQ(pragma(safety, "journal_mode"), "delete");
  EXPECT_EQ(pragma(safety, "integrity_check"), "ok");
}

TEST_F(BackupServiceTest, TheCheckedUpgradedCopyIsRestoredAndThePickedFileStaysAsItWas) {
  const QString backup = tmp.dir() + "/v12.sqlite";
  makeBooks(backup, 4);
  {
    SQLite::Database old(backup.toStdString(), SQLite::OPEN_READWRITE);
    // Turns current books into version 12 by taking away the two tables and lowering the number.
    // The check then has a real upgrade to do before the file fits the program.
    old.exec("DROP TABLE incomes; DROP TABLE expenses; PRAGMA user_version = 12;");
  }
  const RestoreCandidate candidate = service.checkBackup(backup);
  db.close();
  service.restore(candidate, db.path(), at);
  EXPECT_EQ(countRows(db.path(), "PRAGMA user_version"), data::kSchemaVersion);
  EXPECT_EQ(countRows(db.path(), "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('incomes', 'expenses')"), 2);
  EXPECT_EQ(countRows(db.path(), "SELECT COUNT(*) FROM products"), 4);
  // The picked file still says 12, so the upgrade took place in the checked copy and not in the
  // user's backup.
  EXPECT_EQ(countRows(backup, "PRAGMA user_version"), 12);
}

TEST_F(BackupServiceTest, APlainUserCanNeitherBackUpNorRestore) {
  addProducts(db, 3, "دفتر");
  const QString backup = tmp.dir() + "/backup.sqlite";
  makeBooks(backup, 9);
  // Obtained while the manager is logged in, so the plain user later holds a valid candidate. The
  // refusal in restore() must then come from its own look at the role and not from the lack of a
  // checked file.
  const RestoreCandidate checkedByManager = service.checkBackup(backup);
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));

  const QString refusal = "فقط مدیر می‌تواند از اطلاعات بکاپ بگیرد یا بکاپ را بازیابی کند.";
  EXPECT_EQ(service.refusal(), refusal);
  const QString target = tmp.dir() + "/taken.sqlite";
  const QByteArray books = bytesOf(db.path());
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { service.createBackup(db.path(), target); },
           [&] { service.checkBackup(backup); },
           [&] { service.restore(checkedByManager, db.path(), at); },
       }) {
    try {
      attempt();
      // Reached when an attempt returns normally. Without it a call that was let through would
      // pass unnoticed, because the text is compared only in the catch.
      ADD_FAILURE() << "a plain user was let through";
    } catch (const BackupError& e) {
      EXPECT_EQ(e.text(), refusal);
    }
  }
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(bytesOf(db.path()), books);
  EXPECT_EQ(QDir(tmp.dir()).entryList({"kalvora_before_restore_*"}, QDir::Files), QStringList());
}

// ---- why a backup, a restore or a safety copy failed ----

namespace {

using kalvora::state::BackupCause;
using kalvora::state::causeText;

// SQLite's file system with a fault put in: everything goes to the real one, except that writes
// into the database file (or write-ahead log) whose path ends with `failing` fail the way a full or broken disk
// fails them: with SQLite's own code, and the system's error number where SQLite reads it from
// the file. Causes no test can bring about for real (a full disk, a read-only mount) are fed
// through here, so the whole copy runs and only the disk is pretended.
class FaultyDisk {
 public:
  // All state is static because SQLite calls plain functions that carry no object, so two of these
  // must not exist at once. The copied VFS is registered as the default, and databases opened from
  // then on without a named VFS go through it; connections already open keep the one they have.
  FaultyDisk(const QString& failing, int sqliteCode, int osError) {
    s_failing = failing.toStdString();
    s_code = sqliteCode;
    s_osError = osError;
    s_real = sqlite3_vfs_find(nullptr);
    s_vfs = *s_real;
    s_vfs.zName = "kalvora_faulty_disk";
    s_vfs.xOpen = &open;
    sqlite3_vfs_register(&s_vfs, 1);
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&s_vfs);
    sqlite3_vfs_register(s_real, 1);
  }

 private:
  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
    // Leaves alone what must keep working: failed opens, files without methods, unnamed temporary
    // files, and anything that is neither a database nor a write-ahead log, such as a rollback
    // journal.
    if (rc != SQLITE_OK || !file->pMethods || !name || !(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) return rc;
    if (!std::string_view(name).ends_with(s_failing)) return rc;
    s_realMethods = file->pMethods;
    // Works on a copy of the method table, because the real one is shared by other open files.
    // Only writing and file control are replaced, so reads, locks and syncs of the chosen file
    // stay real.
    s_methods = *file->pMethods;
    s_methods.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return s_code; };
    s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      // The error number tells apart failures that share one SQLite code: SQLITE_IOERR_WRITE is
      // expected as a read-only disk with EROFS and as a failing disk with EIO. Other requests go
      // on to the real file.
      if (op != SQLITE_FCNTL_LAST_ERRNO) return s_realMethods->xFileControl(f, op, arg);
      *static_cast<int*>(arg) = s_osError;
      return SQLITE_OK;
    };
    file->pMethods = &s_methods;
    return rc;
  }

  static inline std::string s_failing;
  static inline int s_code = SQLITE_OK;
  static inline int s_osError = 0;
  static inline sqlite3_vfs* s_real = nullptr;
  static inline sqlite3_vfs s_vfs{};
  static inline const sqlite3_io_methods* s_realMethods = nullptr;
  static inline sqlite3_io_methods s_methods{};
};

// The failure of `attempt`, which must fail with a BackupError.
std::optional<BackupError> failureOf(const std::function<void()>& attempt) {
  try {
    attempt();
  } catch (const BackupError& e) {
    return e;
  }
  // Success gives an empty optional, which expectToldBy() reports as "no failure". Exceptions of
  // other types are not caught here and fail the test by themselves.
  return std::nullopt;
}

// The Persian cause comes first, the technical text after it.
void expectToldBy(const std::optional<BackupError>& failure, BackupCause cause, const QString& technical,
                  const std::string& row) {
  ASSERT_TRUE(failure.has_value()) << row << ": no failure";
  EXPECT_EQ(failure->cause(), cause) << row << ": " << failure->text().toStdString();
  EXPECT_TRUE(failure->text().startsWith(causeText(cause))) << row << ": " << failure->text().toStdString();
  const qsizetype at = failure->text().indexOf(technical, 0, Qt::CaseInsensitive);
  // indexOf gives -1 for a missing text, so this one comparison covers both a technical part that
  // is absent and one that stands too early, inside the Persian sentence.
  EXPECT_GT(at, causeText(cause).size()) << row << ": " << failure->text().toStdString();
}

}  // namespace

TEST_F(BackupServiceTest, AFailedBackupSaysItsCauseInPersianBeforeTheTechnicalText) {
  addProducts(db, 300, "دفتر");
  const QString blocker = tmp.dir() + "/blocker";
  writeFile(blocker, "a file where a folder should be");
  const QString out = tmp.dir() + "/out";
  ASSERT_TRUE(QDir().mkpath(out));
  const QString target = out + "/copy.sqlite";

  struct Case {
    const char* row;
    QString target;
    BackupCause cause;
    QString technical;
    // shared_ptr<void> lets one table hold quite different helpers, a lock or a pretended disk;
    // the pointer still runs the right destructor. Rows that need nothing in place leave the
    // function empty.
    std::function<std::shared_ptr<void>()> arrange;  // what stays in place during the copy
  };
  const std::vector<Case> cases = {
      {"missing folder", tmp.dir() + "/gone/copy.sqlite", BackupCause::FolderMissing, "No such file", {}},
      {"a file in the folder's place", blocker + "/copy.sqlite", BackupCause::FolderMissing, "Not a directory", {}},
      {"books locked by another program", target, BackupCause::Busy, "database is locked",
       [&] {
         return std::shared_ptr<void>(std::make_shared<OtherProgramLock>(db.path()));
       }},
      {"disk full (fed)", target, BackupCause::DiskFull, "database or disk is full",
       [&] { return std::make_shared<FaultyDisk>(target + ".part", SQLITE_FULL, 0); }},
      {"read-only disk (fed)", target, BackupCause::ReadOnly, "disk I/O error",
       [&] { return std::make_shared<FaultyDisk>(target + ".part", SQLITE_IOERR_WRITE, EROFS); }},
      {"failing disk (fed)", target, BackupCause::DiskError, "disk I/O error",
       [&] { return std::make_shared<FaultyDisk>(target + ".part", SQLITE_IOERR_WRITE, EIO); }},
  };
  db.close();  // the log folded back into the file
  const QByteArray books = bytesOf(db.path());
  for (const Case& c : cases) {
    {
      // Held in a block of its own, so the lock or pretended disk is gone before the checks below
      // read the folder and the books.
      const std::shared_ptr<void> held = c.arrange ? c.arrange() : nullptr;
      expectToldBy(failureOf([&] { service.createBackup(db.path(), c.target); }), c.cause, c.technical, c.row);
    }
    EXPECT_FALSE(QFile::exists(c.target)) << c.row;
    EXPECT_EQ(leftovers(out), QStringList()) << c.row;
    EXPECT_EQ(bytesOf(db.path()), books) << c.row;
  }
}

TEST_F(BackupServiceTest, AFolderWithoutWritePermissionIsToldAsSuch) {
  // Mode 0500 lets the owner list and enter the folder but not create files in it. Root is not
  // bound by that, so the copy would succeed and the test would fail for no good reason.
  if (::geteuid() == 0) GTEST_SKIP() << "running as root, which may write into any folder whatever its mode";
  const QString locked = tmp.dir() + "/locked";
  ASSERT_TRUE(QDir().mkpath(locked));
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
  // The outcome is stored and judged only after the folder's mode is put back, so the temporary
  // folder can be cleared away even if an expectation fails.
  const auto failure = failureOf([&] { service.createBackup(db.path(), locked + "/copy.sqlite"); });
  ::chmod(QFile::encodeName(locked).constData(), 0700);
  expectToldBy(failure, BackupCause::NoPermission, "Permission denied", "no permission");
}

TEST_F(BackupServiceTest, AFailedSafetyCopyOrRestoreSaysItsCauseAndLeavesTheBooksAsTheyWere) {
  addProducts(db, 7, "امروز");
  const QString backup = tmp.dir() + "/backup.sqlite";
  makeBooks(backup, 5);
  const RestoreCandidate candidate = service.checkBackup(backup);
  db.close();
  const QByteArray books = bytesOf(db.path());
  const QString safety = tmp.dir() + "/" + BackupService::safetyCopyName(at);
  {
    // The restore makes its safety copy first, so a disk that fails there must stop everything
    // before the books are touched. The name is computed in the test from the same moment that
    // restore() is given.
    FaultyDisk full(safety + ".part", SQLITE_FULL, 0);
    const auto failure = failureOf([&] { service.restore(candidate, db.path(), at); });
    expectToldBy(failure, BackupCause::DiskFull, "database or disk is full", "safety copy");
    // Needed although expectToldBy() asserts that there is a failure: that assertion only leaves
    // the helper, and reading an empty optional here would be undefined behaviour.
    if (failure) {
      EXPECT_TRUE(failure->text().contains("نسخه‌ی ایمنی")) << failure->text().toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(safety));
  EXPECT_EQ(bytesOf(db.path()), books);
  {
    // The restore writes into the books' log first.
    FaultyDisk full(db.path() + "-wal", SQLITE_FULL, 0);
    // The same candidate and moment serve again, as the first attempt left no file under the
    // safety name. This time the safety copy can be written and the error comes from the books'
    // own log.
    const auto failure = failureOf([&] { service.restore(candidate, db.path(), at); });
    expectToldBy(failure, BackupCause::DiskFull, "database or disk is full", "restore");
    if (failure) {
      EXPECT_TRUE(failure->text().contains("بازیابی انجام نشد")) << failure->text().toStdString();
    }
  }
  // Nothing of the failed copy was committed to the log: the books open as they were.
  data::AppDatabase after(db.path());
  // Asks through an opened database and not by comparing bytes, because a log may be left beside
  // the file and SQLite has to decide what in it counts. Seven products means that none of the
  // backup's five took their place.
  EXPECT_EQ(after.rawSelect("SELECT COUNT(*) FROM products").front().values().front(), data::SqlValue(qint64(7)));
  EXPECT_EQ(after.rawSelect("PRAGMA integrity_check").front().values().front(), data::SqlValue("ok"));
}

TEST(BackupCauses, EachCauseHasItsOwnPersianSentence) {
  QSet<QString> seen;
  // The causes are listed by hand, so a new one is covered only once it is added here. Persian
  // letters belong to Unicode's Arabic script, which is what the check of the first character
  // relies on.
  for (BackupCause c : {BackupCause::Other, BackupCause::DiskFull, BackupCause::NoPermission, BackupCause::FolderMissing,
                        BackupCause::Busy, BackupCause::ReadOnly, BackupCause::DiskError, BackupCause::CannotOpen,
                        BackupCause::Damaged}) {
    const QString text = causeText(c);
    EXPECT_FALSE(seen.contains(text)) << text.toStdString();
    seen.insert(text);
    EXPECT_TRUE(text.front().script() == QChar::Script_Arabic) << text.toStdString();
  }
}

TEST_F(BackupServiceTest, EveryCopyIsItsOwnersOnlyWhateverTheUmask) {
  // With a umask of 0 nothing is taken away from the mode a file is created with, so 0600 can only
  // come from the program. The umask belongs to the whole process and is therefore put back before
  // the modes are checked.
  const mode_t before = ::umask(0);
  addProducts(db, 3, "دفتر");
  const QString target = tmp.dir() + "/copy.sqlite";
  service.createBackup(db.path(), target);
  const QString backup = tmp.dir() + "/backup.sqlite";
  makeBooks(backup, 2);
  const RestoreCandidate candidate = service.checkBackup(backup);
  db.close();
  const QString safety = service.restore(candidate, db.path(), at);
  // A restore where no books were makes new ones.
  const QString fresh = tmp.dir() + "/fresh/kalvora.sqlite";
  QDir().mkpath(tmp.dir() + "/fresh");
  // Reuses the candidate of the first restore, so restoring does not use it up. The folder is made
  // beforehand, and no database lies at the path yet.
  service.restore(candidate, fresh, at);
  ::umask(before);
  for (const QString& file : {target, safety, fresh}) EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
}
