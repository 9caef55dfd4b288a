// ServerBackupService: archives of a server book taken with pg_dump, owner-only and whole;
// restores only of checked archives, all rows in one transaction after a safety copy of the
// rows they replace; refusals of anything but this program's book; manager only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "data/app_database.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "state/auth_provider.h"
#include "state/backup_service.h"
#include "state/server_backup.h"
#include "support/pg_test_database.h"
#include "support/temp_database.h"

using kalvora::data::DataError;
using kalvora::data::PgConnection;
using kalvora::data::SqlRow;
using kalvora::state::AuthProvider;
using kalvora::state::BackupError;
using kalvora::state::BackupService;
using kalvora::state::ServerBackupService;
using kalvora::state::ServerRestoreCandidate;
namespace data = kalvora::data;
namespace pg_schema = kalvora::data::pg_schema;

namespace {

// The book's address as the program keeps it: a libpq address without a password.
QString conninfoOf(const PgTestDatabase& db) { return db.location(); }

// A small book: a manager, awkward texts (half-spaces, tabs, new lines, backslashes, a line
// that reads as the end of COPY's rows), NULLs, and a counter past the ids (a deleted row).
void fillBook(PgConnection& db) {
  db.exec("INSERT INTO users (username, password_hash, role, is_active) VALUES ($1, $2, 'manager', 1)",
          {QStringLiteral("admin"), AuthProvider::hashPassword("pevko")});
  db.exec("INSERT INTO products (name, code, category, sell_price) VALUES ($1, $2, NULL, $3), ($4, NULL, $5, $6)",
          {QStringLiteral("چای‌ خشک"), QStringLiteral("A-1"), 0.1 + 0.2, QStringLiteral("tab\there\nline \\ two\n\\.\n"),
           QStringLiteral("لوازم‌التحریر"), 1e-300});
  db.exec("INSERT INTO products (name) VALUES ('gone')");
  db.exec("DELETE FROM products WHERE name = 'gone'");
  db.exec("INSERT INTO parties (name, type, note) VALUES ($1, 'customer', $2)", {QStringLiteral("علی"), QStringLiteral("'quoted' \"twice\"")});
  db.exec("INSERT INTO store_infos (store_name) VALUES ($1)", {QStringLiteral("فروشگاه نمونه")});
  db.exec("INSERT INTO invoices (party_id) VALUES (1)");
  // The cashbox totals the server keeps from the movements come back with them.
  db.exec("INSERT INTO cashboxes (name) VALUES ($1)", {QStringLiteral("صندوق")});
  db.exec("INSERT INTO cashbox_transactions (cashbox_id, amount, type) VALUES (1, 500, 'deposit'), (1, 120, 'withdraw')");
}

// Every row of every table of the book, and each id counter.
QStringList bookState(PgConnection& db) {
  QStringList out;
  const pg_schema::ObjectNames names = pg_schema::objectNames();
  for (const QString& table : names.tables) {
    for (const SqlRow& r : db.query(
             QStringLiteral("SELECT to_jsonb(t)::text AS row FROM %1 t ORDER BY 1").arg(db.quoteIdentifier(table))))
      out << table + QStringLiteral(": ") + r.textValue("row");
  }
  for (const QString& sequence : names.sequences) {
    out << sequence + QStringLiteral(": ") +
               data::FieldType<QString>::fromSql(
                   db.scalar("SELECT coalesce(pg_sequence_last_value($1::regclass)::text, '-')", {sequence}));
  }
  return out;
}

int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class ServerBackupTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  AuthProvider auth{db, "pevko"};
  ServerBackupService service{auth};
  QDateTime at{QDate(2026, 12, 15), QTime(10, 30)};
  QTemporaryDir folder;
  QTemporaryDir safetyFolder;
  std::unique_ptr<PgTestDatabase> _book;

  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    _book = std::make_unique<PgTestDatabase>();
    pg_schema::prepare(book());
    fillBook(book());
  }
  PgConnection& book() { return _book->connection(); }
  QString conninfo() const { return conninfoOf(*_book); }
  QString inFolder(const QString& name) const { return QDir(folder.path()).filePath(name); }
  QString backUp() {
    const QString file = inFolder(ServerBackupService::backupFileName(at));
    service.createBackup(conninfo(), file);
    return file;
  }
  // Safety copies in place (not one pg_dump is still writing).
  QStringList safetyCopies() const { return QDir(safetyFolder.path()).entryList({"*.dump"}, QDir::Files); }
};

TEST_F(ServerBackupTest, ARestoreBringsBackTheBackedUpRowsAndTheSafetyCopyHoldsTheReplacedOnes) {
  const QStringList backedUp = bookState(book());
  const QString file = inFolder(ServerBackupService::backupFileName(at));
  // Owner-only from the start: the archive holds password hashes while pg_dump writes it too.
  QList<int> modesWhileWritten;
  service.createBackup(conninfo(), file, [&](int, int) { modesWhileWritten << modeOf(file + ".part"); });
  ASSERT_FALSE(modesWhileWritten.isEmpty());
  EXPECT_EQ(modesWhileWritten, QList<int>(modesWhileWritten.size(), 0600));
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("store_backup_۱۴۰۵-۰۹-۲۴_1030.dump"));
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});

  book().exec("INSERT INTO products (name) VALUES ('after')");
  book().exec("UPDATE products SET sell_price = 99 WHERE code = 'A-1'");
  book().exec("DELETE FROM parties");
  book().exec("INSERT INTO cashbox_transactions (cashbox_id, amount, type) VALUES (1, 1000, 'deposit')");
  const QStringList changed = bookState(book());
  ASSERT_NE(changed, backedUp);

  const ServerRestoreCandidate candidate = service.checkBackup(conninfo(), file);
  const QString safety = service.restore(candidate, conninfo(), safetyFolder.path(), at);
  EXPECT_EQ(bookState(book()), backedUp);
  EXPECT_EQ(book().scalar("SELECT balance FROM kalvora_cashbox_totals WHERE cashbox_id = 1"), data::SqlValue(380.0));
  EXPECT_EQ(safety, QDir(safetyFolder.path()).filePath(ServerBackupService::safetyCopyName(at)));
  EXPECT_EQ(modeOf(safety), 0600);
  // New ids go on past the restored counter, not after the largest id.
  EXPECT_EQ(data::FieldType<qint64>::fromSql(book().scalar("INSERT INTO products (name) VALUES ('next') RETURNING id")), 4);

  // The safety copy holds the replaced book: restored into a database without a book (which
  // gets one, and no safety copy of nothing), it gives that book back.
  PgTestDatabase other;
  const QString otherInfo = conninfoOf(other);
  EXPECT_EQ(service.restore(service.checkBackup(otherInfo, safety), otherInfo, safetyFolder.path(), at), QString());
  EXPECT_EQ(bookState(other.connection()), changed);
  EXPECT_EQ(safetyCopies().size(), 1);
}

TEST_F(ServerBackupTest, ArchivesOfOtherBooksAreRefusedNamingWhyAndChangeNothing) {
  struct Case {
    const char* what;
    QStringList sql;       // run on a copy of the book before it is backed up
    QStringList expected;  // parts of the refusal
  };
  const Case cases[] = {
      {"an extra table", {"CREATE TABLE extra_notes (id bigint)"}, {"جدول", "extra_notes"}},
      {"a view", {"CREATE VIEW sales_view AS SELECT id FROM invoices"}, {"نمای", "sales_view"}},
      {"a function of another name", {"CREATE FUNCTION helper() RETURNS integer LANGUAGE sql AS 'SELECT 1'"}, {"تابع", "helper()"}},
      {"a newer version", {"UPDATE kalvora_schema_version SET version = version + 1"}, {"نسخه جدیدتری"}},
      {"an older version", {"UPDATE kalvora_schema_version SET version = version - 1"}, {"نسخه قدیمی‌تری"}},
      {"rows the tables refuse",
       {"ALTER TABLE products DROP CONSTRAINT products_is_active_check", "UPDATE products SET is_active = 2"},
       {"این اطلاعات با داده‌های موجود سازگار نیست", "products_is_active_check", "آزموده نشد"}},
      {"no manager", {"UPDATE users SET is_active = 0"}, {"هیچ مدیر فعالی ندارد"}},
      {"a counter behind its table's ids", {"SELECT setval(pg_get_serial_sequence('products', 'id'), 1)"},
       {"شمارنده", "products"}},
  };
  const QStringList before = bookState(book());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PgTestDatabase source;
    pg_schema::prepare(source.connection());
    fillBook(source.connection());
    for (const QString& sql : c.sql) source.connection().exec(sql);
    const QString file = inFolder(QStringLiteral("other.dump"));
    service.createBackup(conninfoOf(source), file);
    try {
      service.checkBackup(conninfo(), file);
      ADD_FAILURE() << "accepted";
    } catch (const BackupError& e) {
      for (const QString& part : c.expected) EXPECT_TRUE(e.text().contains(part)) << e.what();
    }
    EXPECT_EQ(bookState(book()), before);
  }
}

TEST_F(ServerBackupTest, FilesThatAreNoArchiveOfTheServerBookAreRefused) {
  const QString archive = backUp();
  QFile whole(archive);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  struct Case {
    const char* what;
    std::function<QString()> make;
    const char* expected;
  };
  const Case cases[] = {
      {"a text file", [&] { writeFile(inFolder("notes.dump"), "PGDMX not an archive\n"); return inFolder("notes.dump"); },
       "فایل انتخاب‌شده بکاپ پایگاه داده‌ی سرور این برنامه نیست."},
      {"the file book's backup", [&] { return tmp.path(); }, "فایل SQLite"},
      {"a cut archive", [&] { writeFile(inFolder("cut.dump"), bytes.left(bytes.size() / 2)); return inFolder("cut.dump"); },
       "آسیب دیده است"},
      {"a folder", [&] { return folder.path(); }, "یک فایل معمولی نیست"},
      {"no file", [&] { return inFolder("missing.dump"); }, "فایل بکاپ خوانده نشد."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = c.make();
    try {
      service.checkBackup(conninfo(), path);
      ADD_FAILURE() << "accepted";
    } catch (const BackupError& e) {
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.expected))) << e.what();
    }
  }
}

TEST_F(ServerBackupTest, OnlyAManagerMayBackUpOrRestore) {
  const QString file = backUp();
  const ServerRestoreCandidate candidate = service.checkBackup(conninfo(), file);
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  const QString refusal = BackupService(auth).refusal().value();
  EXPECT_EQ(service.refusal(), refusal);
  const QStringList before = bookState(book());
  const auto refused = [&](const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "done";
    } catch (const BackupError& e) {
      EXPECT_EQ(e.text(), refusal);
    }
  };
  refused([&] { service.createBackup(conninfo(), inFolder("by_sara.dump")); });
  refused([&] { service.checkBackup(conninfo(), file); });
  refused([&] { service.restore(candidate, conninfo(), safetyFolder.path(), at); });
  EXPECT_FALSE(QFileInfo::exists(inFolder("by_sara.dump")));
  EXPECT_TRUE(safetyCopies().isEmpty());
  EXPECT_EQ(bookState(book()), before);
}

TEST_F(ServerBackupTest, ARestoreThatFailsMidwayLeavesTheOldBookWhole) {
  const ServerRestoreCandidate candidate = service.checkBackup(conninfo(), backUp());
  book().exec("INSERT INTO products (name) VALUES ('after')");
  const QStringList before = bookState(book());
  struct Case {
    const char* what;
    QStringList sql;  // on the live book, undone after the case
    QStringList undo;
    bool cancel;      // the manager cancels while the rows load
  };
  const Case cases[] = {
      // A check the archive's parties break, on the book only: the rows of the tables before
      // them are already in when it fails.
      {"rows the live book refuses",
       {"ALTER TABLE parties ADD CONSTRAINT no_customers CHECK (type <> 'customer') NOT VALID"},
       {"ALTER TABLE parties DROP CONSTRAINT no_customers"},
       false},
      {"a cancel", {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& sql : c.sql) book().exec(sql);
    bool loading = false;
    const qsizetype copiesBefore = safetyCopies().size();
    const ServerBackupService::Progress progress = [&](int, int) {
      // The safety copy is in place once the rows are replaced.
      loading = safetyCopies().size() > copiesBefore;
      if (c.cancel && loading) throw std::runtime_error("cancelled");
    };
    EXPECT_ANY_THROW(service.restore(candidate, conninfo(), safetyFolder.path(), at, progress));
    EXPECT_TRUE(loading);
    EXPECT_EQ(bookState(book()), before);
    EXPECT_FALSE(book().inTransaction());
    for (const QString& sql : c.undo) book().exec(sql);
  }
}

TEST_F(ServerBackupTest, OtherTillsWaitForTheRestoreAndThenSeeTheWholeRestoredBook) {
  const QStringList backedUp = bookState(book());
  const ServerRestoreCandidate candidate = service.checkBackup(conninfo(), backUp());
  book().exec("INSERT INTO products (name) VALUES ('after')");
  const std::unique_ptr<PgConnection> till = _book->connect();
  till->exec("SET lock_timeout = '50ms'");
  till->listen(QLatin1String(pg_schema::kChangeChannel));
  const auto products = [&] { return data::FieldType<qint64>::fromSql(till->scalar("SELECT count(*) FROM products")); };
  bool probedCopy = false;
  bool probedLoad = false;
  const ServerBackupService::Progress progress = [&](int, int) {
    if (!probedCopy && safetyCopies().isEmpty() && !QDir(safetyFolder.path()).isEmpty()) {
      probedCopy = true;
      // pg_dump writes the safety copy: a till reads on, but a sale waits (here: gives up), so
      // none is posted after the copy and then replaced.
      EXPECT_EQ(products(), 3);
      EXPECT_THROW(till->exec("INSERT INTO products (name) VALUES ('late')"), DataError);
    }
    if (!probedLoad && !safetyCopies().isEmpty()) {
      probedLoad = true;
      // The rows are being replaced: a till's read waits rather than seeing a part of them.
      EXPECT_THROW(products(), DataError);
    }
  };
  service.restore(candidate, conninfo(), safetyFolder.path(), at, progress);
  EXPECT_TRUE(probedCopy);
  EXPECT_TRUE(probedLoad);
  EXPECT_EQ(bookState(*till), backedUp);
  // The till is told its tables changed, so its screens read them again.
  QStringList told;
  for (const PgConnection::Notification& n : till->takeNotifications()) told << n.payload.section(' ', 0, 0);
  EXPECT_TRUE(told.contains("products")) << told.join(' ').toStdString();
}

TEST_F(ServerBackupTest, ACancelledOrFailedBackupLeavesTheOldFileAndNoPart) {
  const QString file = inFolder(ServerBackupService::backupFileName(at));
  writeFile(file, "the older backup");
  EXPECT_ANY_THROW(service.createBackup(conninfo(), file, [](int, int) { throw std::runtime_error("cancelled"); }));
  // A password in the connection string is refused, and never shown.
  try {
    service.createBackup(conninfo() + QStringLiteral("&password=hunter22"), file);
    ADD_FAILURE() << "written";
  } catch (const BackupError& e) {
    EXPECT_FALSE(e.text().contains("hunter22")) << e.what();
  }
  // A database without the book.
  PgTestDatabase empty;
  EXPECT_THROW(service.createBackup(conninfoOf(empty), file), BackupError);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("the older backup"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
}

}  // namespace
