// Opening a file: what is refused and why (in Persian, naming the path), and that a refused
// file is left exactly as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <optional>
#include <string_view>
#include <QFileInfo>
#include <functional>
#include <iostream>
#include <sys/stat.h>

#include "data/app_database.h"
#include "data/book_preparation.h"
#include "data/schema.h"
#include "support/other_program.h"
#include "support/temp_database.h"

using namespace kalvora::data;
using Kind = DatabaseOpenError::Kind;

namespace {

// Returns the whole content for before-and-after comparison. A file that cannot be opened gives an
// empty array, so two missing files would compare equal.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// A current file with one user, as the program leaves it.
void makeCurrentFile(const QString& path) {
  // No explicit open is needed: the insert is the first use of the connection, and that creates
  // the file and its tables.
  AppDatabase db(path);
  UsersCompanion u;
  u.username = QString("owner");
  u.passwordHash = QString("h");
  u.role = QString("manager");
  db.insert(u);
}

// A current file turned back into one at version 12: it needs an upgrade to open.
void makeVersion12File(const QString& path) {
  makeCurrentFile(path);
  SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
  raw.exec("DROP TABLE incomes");
  raw.exec("DROP TABLE expenses");
  // The version number must be lowered along with the dropped tables. Otherwise the file would
  // claim to be current while lacking two of them, and no upgrade would be due.
  raw.exec("PRAGMA user_version = 12");
}

// Counts the program's own indexes through a separate connection, so the answer comes from the
// file. The name pattern leaves out the indexes SQLite makes for itself, whose names begin with
// "sqlite_".
int indexCount(const QString& path) {
  SQLite::Database raw(path.toStdString(), SQLite::OPEN_READONLY);
  return raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'").getInt();
}

DatabaseOpenError openError(const QString& path, int busyTimeoutMs = 50) {
  try {
    AppDatabase::prepare(path, busyTimeoutMs);
  } catch (const DatabaseOpenError& e) {
    return e;
  }
  ADD_FAILURE() << path.toStdString() << " was opened";
  return DatabaseOpenError(Kind::CannotOpen, {});
}

// These characters isolate a left-to-right run. Without them the path's slashes and dots could be
// reordered inside a right-to-left Persian message.
const QChar kLri(0x2066), kPdi(0x2069);

}  // namespace

TEST(AppDatabaseOpen, NewFileIsForItsOwnerOnly) {
  TempDatabase tmp;
  AppDatabase(tmp.path()).open();
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  // The mask keeps only the group and other bits, so the result must be empty; the owner's right
  // to write is checked separately.
  EXPECT_EQ(QFileInfo(tmp.path()).permissions() & others, QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo(tmp.path()).permissions() & QFileDevice::WriteOwner);
}

// Each refusal is tried twice, through prepare and through the first read of an ordinary
// connection, and the bytes are compared after both. A check that came only after an upgrade had
// begun would show up as changed bytes.
TEST(AppDatabaseOpen, RefusalsNameTheirCauseAndThePathAndTouchNothing) {
  TempDatabase tmp;
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
    Kind kind;
    QString says;
  };
  const std::vector<Case> cases = {
      {"damaged",
       [](const QString& p) {
         makeVersion12File(p);  // an upgrade would write to it
         int root = 0, pageSize = 0;
         {
           // This connection is confined to its own block so that it is closed before the file is
           // altered by hand.
           SQLite::Database raw(p.toStdString(), SQLite::OPEN_READONLY);
           root = raw.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'products'").getInt();
           pageSize = raw.execAndGet("PRAGMA page_size").getInt();
         }
         QFile f(p);
         f.open(QIODevice::ReadWrite);
         // SQLite numbers pages from 1, so page 5 with a page size of 4096 starts at byte 16384.
         // The first byte of a table's root page gives its b-tree type, and spoiling it damages
         // the table while the file header stays valid.
         f.seek(qint64(root - 1) * pageSize);
         f.write("\xff", 1);  // no valid b-tree page type
       },
       Kind::Damaged, "آسیب دیده است"},
      {"not a database",
       [](const QString& p) {
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         // Repeated so that the file is far longer than the 100-byte header by which SQLite
         // recognises a database.
         f.write(QByteArray("این یک فایل متنی است و پایگاه داده نیست.\n").repeated(200));
       },
       Kind::NotADatabase, "پایگاه داده معتبر نیست"},
      {"newer (version 14)",
       [](const QString& p) {
         SQLite::Database db(p.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE future (x)");
         db.exec("PRAGMA user_version = 14");
       },
       Kind::NewerVersion, "نسخه‌ی ۱۴"},
      {"read-only and older",
       [](const QString& p) {
         makeVersion12File(p);
         // Being read-only is a reason to refuse only because this older file needs an upgrade
         // written to it. A current read-only file opens, as the next test shows.
         QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
       },
       Kind::ReadOnly, "فقط‌خواندنی است"},
  };
  for (const Case& c : cases) {
    const QString path = tmp.dir() + "/" + c.what + ".sqlite";
    c.make(path);
    const QByteArray before = fileBytes(path);
    const DatabaseOpenError e = openError(path);
    EXPECT_EQ(e.kind(), c.kind) << c.what;
    EXPECT_TRUE(e.text().contains(c.says)) << c.what << ": " << e.what();
    EXPECT_TRUE(e.text().contains(kLri + path + kPdi)) << c.what;  // the path keeps its order
    EXPECT_FALSE(e.text().contains("به‌روز نشد")) << c.what;  // only for a failed upgrade
    AppDatabase db(path);
    EXPECT_THROW(db.select<User>(), DatabaseOpenError) << c.what;
    EXPECT_EQ(fileBytes(path), before) << c.what;
  }

  // Creating is allowed by default here, so a missing folder is reported as a file that could not
  // be made. With creating forbidden, the same situation is reported as Missing in a later test.
  const DatabaseOpenError nowhere = openError(tmp.dir() + "/missing/folder/kalvora.sqlite");
  EXPECT_EQ(nowhere.kind(), Kind::CannotOpen);
  EXPECT_TRUE(nowhere.text().contains("ساخته نشد"));
}

// Read indexes affect speed and not content, so a current file that cannot be written must open
// without them instead of failing while trying to build them.
TEST(AppDatabaseOpen, ReadOnlyCurrentFileOpensWithoutItsReadIndexes) {
  TempDatabase tmp;
  makeCurrentFile(tmp.path());
  {
    SQLite::Database raw(tmp.path().toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement q(raw, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
    // The names are gathered first and dropped afterwards, because SQLite refuses to drop an index
    // while a query is still running on the same connection.
    std::vector<std::string> names;
    while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    // Without this, a file that had no indexes to begin with would make the later count of 0
    // meaningless.
    ASSERT_FALSE(names.empty());
    for (const std::string& n : names) raw.exec("DROP INDEX \"" + n + "\"");
  }
  QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const QByteArray before = fileBytes(tmp.path());

  AppDatabase db(tmp.path());
  ASSERT_NO_THROW(db.open());
  EXPECT_TRUE(db.isReadOnly());
  EXPECT_EQ(db.selectSingle<User>(eq("id", 1)).username, "owner");
  EXPECT_EQ(indexCount(tmp.path()), 0);
  // Closed before the bytes are compared, so that anything written on closing would be noticed
  // too.
  db.close();
  EXPECT_EQ(fileBytes(tmp.path()), before);
}

// A current file only has to be read, so it takes a lock that shuts out readers to make it busy.
// An older file must be written for its upgrade, so another connection's write transaction is
// enough.
TEST(AppDatabaseOpen, FileLockedByAnotherProgramIsBusyNotBad) {
  TempDatabase tmp;
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
    const char* lock;
  };
  const std::vector<Case> cases = {
      {"current file, another program writing its pages", makeCurrentFile, "BEGIN EXCLUSIVE"},
      {"older file, another program in a write transaction", makeVersion12File, "BEGIN IMMEDIATE"},
  };
  for (const Case& c : cases) {
    const QString path = tmp.dir() + "/" + c.what + ".sqlite";
    c.make(path);
    const QByteArray before = fileBytes(path);
    std::optional<OtherProgramLock> holdsAll;
    std::optional<SQLite::Database> writing;
    // The lock text is executed as SQL only for the second row. For the first it merely selects
    // the helper, which is given just the path.
    if (std::string_view(c.lock) == "BEGIN EXCLUSIVE") {
      holdsAll.emplace(path);
    } else {
      writing.emplace(path.toStdString(), SQLite::OPEN_READWRITE);
      writing->exec(c.lock);
    }
    const DatabaseOpenError e = openError(path);
    EXPECT_EQ(e.kind(), Kind::Busy) << c.what;
    EXPECT_TRUE(e.isBusy()) << c.what;
    EXPECT_TRUE(e.text().contains("در حال استفاده‌ی برنامه‌ی دیگری است")) << c.what << ": " << e.what();
    holdsAll.reset();
    // Closing the connection rolls back its open transaction. Both holders must be gone before the
    // file is read and prepared again.
    writing.reset();
    EXPECT_EQ(fileBytes(path), before) << c.what;
    EXPECT_NO_THROW(AppDatabase::prepare(path, 50)) << c.what;  // free again: it opens
  }
}

TEST(AppDatabaseOpen, StoredBooksThatAreGoneOrEmptyAreRefusedAndNothingIsMade) {
  TempDatabase tmp;
  const QString empty = tmp.dir() + "/empty.sqlite";
  // Opening for writing creates the file, and the temporary object closes it at the end of the
  // statement, leaving zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);  // cut to nothing, as by a failed copy
  const QString gone = tmp.dir() + "/gone.sqlite";
  struct Case {
    const char* what;
    QString path;
    const char* says;
  } cases[] = {
      {"zero-length file", empty, "خالی است (صفر بایت)"},
      {"no file", gone, "در جای قبلی‌اش نیست"},
      {"no folder", tmp.dir() + "/unplugged/kalvora.sqlite", "در جای قبلی‌اش نیست"},
  };
  // Listing the folder before and after also catches side files such as a journal, and a newly
  // made "unplugged" folder.
  const QStringList before = QDir(tmp.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const Case& c : cases) {
    // Starts with a kind other than the expected one, so a file that opens by mistake also fails
    // the check of the kind.
    DatabaseOpenError e(Kind::CannotOpen, {});
    try {
      AppDatabase::prepare(c.path, 50, false);
      ADD_FAILURE() << c.what << " was opened";
    } catch (const DatabaseOpenError& refused) {
      e = refused;
    }
    EXPECT_EQ(e.kind(), Kind::Missing) << c.what;
    EXPECT_TRUE(e.text().contains(c.says)) << c.what << ": " << e.what();
    EXPECT_TRUE(e.text().contains(kLri + c.path + kPdi)) << c.what;
    EXPECT_TRUE(e.text().contains("پوشه‌ای برای دفتر تازه")) << c.what;  // what the shopkeeper may do

    // Nor does a connection told not to make books make them on its first read.
    AppDatabase db(c.path);
    // Must be set before the first read, since that read is what opens the file.
    db.setMayCreate(false);
    EXPECT_THROW(db.select<User>(), DatabaseOpenError) << c.what;
  }
  EXPECT_EQ(QDir(tmp.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  // The listing compares names only, so the size is needed to show that the empty file was not
  // filled.
  EXPECT_EQ(QFileInfo(empty).size(), 0);

  // Where new books may be made (a folder just chosen for them) both become new books.
  for (const QString& path : {empty, gone}) {
    AppDatabase::prepare(path, 50, true);
    EXPECT_EQ(AppDatabase(path).schemaVersion(), kSchemaVersion) << path.toStdString();
  }
}

// The system removes the mask's bits from the mode a program asks for. With mask 0, SQLite's usual
// 0644 would let others read the books; with 0277, even 0600 shrinks to 0400 and the owner cannot
// write. The final mode must be 0600 in each case, so it cannot be left to the creation mode
// alone.
TEST(AppDatabaseOpen, NewBooksAreTheOwnersOnlyWhateverTheUmask) {
  TempDatabase tmp;
  // 0277 takes even the owner's write away from what a program asks for.
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
    const QString path = tmp.dir() + QStringLiteral("/books_%1.sqlite").arg(int(mask), 0, 8);
    // The mask belongs to the whole process, so it is put back right after opening. An exception
    // from open is caught by the check and cannot skip that step.
    const mode_t before = ::umask(mask);
    AppDatabase db(path);
    EXPECT_NO_THROW(db.open()) << std::oct << mask;
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "umask " << std::oct << mask;
    EXPECT_FALSE(db.isReadOnly()) << std::oct << mask;
  }
}

namespace {

// Drops the read indexes from position keep onwards, in the order the schema lists them; 0 drops
// the whole list. The name is the text between the first pair of double quotes, so each statement
// must quote its index name before anything else.
void dropReadIndexes(const QString& path, int keep) {
  SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
  const QStringList statements = schema::readIndexStatements();
  for (int i = keep; i < statements.size(); ++i)
    raw.exec("DROP INDEX IF EXISTS \"" + statements[i].section('"', 1, 1).toStdString() + "\"");
}

}  // namespace

// The total is one step plus one for each missing index, and one more for an upgrade. If the
// schema had eight indexes and five were kept, that would be 1 + 3 = 4 steps and five reports,
// numbered 0 to 4.
TEST(AppDatabaseOpen, SchemaWorkTellsEachStepAndEndsWithEveryReadIndex) {
  // Taken from the schema, so the expected totals follow when an index is added.
  const int all = int(schema::readIndexStatements().size());
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
    int total;  // 0: nothing to do, nothing told
    bool upgrading;
  } cases[] = {
      {"current, no read indexes", [](const QString& p) { makeCurrentFile(p); dropReadIndexes(p, 0); }, 1 + all, false},
      {"current, some read indexes", [](const QString& p) { makeCurrentFile(p); dropReadIndexes(p, 5); }, 1 + all - 5, false},
      {"older, no read indexes", [](const QString& p) { makeVersion12File(p); dropReadIndexes(p, 0); }, 2 + all, true},
      {"current and complete", [](const QString& p) { makeCurrentFile(p); }, 0, false},
  };
  for (const Case& c : cases) {
    TempDatabase tmp;
    c.make(tmp.path());
    std::vector<PreparationStep> told;
    ASSERT_NO_THROW(prepareBook(tmp.path(), 50, false, [&](const PreparationStep& s) { told.push_back(s); }))
        << c.what;
    EXPECT_EQ(indexCount(tmp.path()), all) << c.what;
    if (c.total == 0) {
      // A complete file must cause no report, so that no progress is announced when there is no
      // work.
      EXPECT_TRUE(told.empty()) << c.what;
      continue;
    }
    // Once before the first step and once after each, counting up to the end.
    ASSERT_EQ(int(told.size()), c.total + 1) << c.what;
    for (int i = 0; i < int(told.size()); ++i) {
      EXPECT_EQ(told[i].done, i) << c.what;
      EXPECT_EQ(told[i].total, c.total) << c.what;
      EXPECT_EQ(told[i].upgrading, c.upgrading) << c.what;
    }
  }
}

// While the books are open, new rows may exist only in the "-wal" file beside them. Closing must
// move them into the main file, or a copy of that file alone would lack the latest entries.
TEST(AppDatabaseOpen, TheBooksKeepAWriteAheadLogFoldedBackIntoTheFileWhenClosed) {
  TempDatabase tmp;
  makeCurrentFile(tmp.path());
  const QString copy = tmp.dir() + "/copied alone.sqlite";
  {
    AppDatabase db(tmp.path());
    PartiesCompanion p;
    p.name = QString("مشتری تازه");
    p.type = QString("customer");
    db.insert(p);
    EXPECT_EQ(db.rawSelect("PRAGMA journal_mode").front().textValue("journal_mode"), "wal");
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "-wal"));  // the sale sits in the log meanwhile
    db.close();
  }
  // Closed books are one file again: copied alone, they hold everything.
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + "-wal"));
  ASSERT_TRUE(QFile::copy(tmp.path(), copy));
  SQLite::Database raw(copy.toStdString(), SQLite::OPEN_READONLY);
  // The party was written during the logged session and the user before it, so the copy must hold
  // both older and newer rows.
  EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM parties WHERE name = 'مشتری تازه'").getInt(), 1);
  EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM users").getInt(), 1);
}
