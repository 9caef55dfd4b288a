// Records, companions, selects, writes, transactions and live queries of AppDatabase.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <random>

#include "data/app_database.h"
#include "support/other_program.h"
#include "support/temp_database.h"

using namespace kalvora::data;

namespace {

// gtest builds a new fixture for each TEST_F, so the tests share no rows through it. Several tests
// lean on the ids that follow from this: the first party inserted is id 1, and the first three
// cashboxes are 1 to 3.
class AppDatabaseTest : public testing::Test {
 protected:
  // The order of these two members matters: db is built from tmp.path(), and since members are
  // destroyed in reverse, db goes before the file it works on.
  TempDatabase tmp;
  AppDatabase db{tmp.path()};

  // Sets only the name and the type, leaves the other columns to their defaults, and returns the
  // id of the new row.
  qint64 addParty(const QString& name, const QString& type = "customer") {
    PartiesCompanion p;
    p.name = name;
    p.type = type;
    return db.insert(p);
  }
  qint64 addProduct(const QString& name) {
    ProductsCompanion p;
    p.name = name;
    return db.insert(p);
  }
  // SQLite keeps in sqlite_sequence the highest id it has handed out for each AUTOINCREMENT table.
  // A table that never had an insert has no row there, which counts as 0.
  int sequence(const QString& table) {
    auto rows = db.rawSelect("SELECT seq FROM sqlite_sequence WHERE name = ?", {table});
    return rows.empty() ? 0 : int(rows.front().intValue("seq"));
  }
};

// Live queries deliver from the event loop, which does not run by itself inside a test, so a test
// turns it by hand wherever a delivery may happen.
void processEvents() { QCoreApplication::processEvents(); }

}  // namespace

TEST_F(AppDatabaseTest, InsertsWithOnlyRequiredColumnsGetTheColumnDefaults) {
  const Product product = db.selectSingle<Product>(eq("id", addProduct("شیر")));
  EXPECT_EQ(product.unit, "عدد");
  EXPECT_EQ(product.buyPrice, 0.0);
  EXPECT_EQ(product.sellPrice, 0.0);
  EXPECT_EQ(product.stockQty, 0.0);
  EXPECT_TRUE(product.isActive);
  EXPECT_FALSE(product.code.has_value());

  const Party party = db.selectSingle<Party>(eq("id", addParty("مینا")));
  EXPECT_EQ(party.openingDebit, 0.0);
  EXPECT_EQ(party.openingCredit, 0.0);
  EXPECT_TRUE(party.isActive);

  // The margin of two seconds is needed because a stored date loses its fraction: an invoice dated
  // 10:00:00.9 reads back as 10:00:00, which is earlier than the moment the test began.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
  InvoicesCompanion inv;
  inv.partyId = party.id;
  const Invoice invoice = db.selectSingle<Invoice>(eq("id", db.insert(inv)));
  EXPECT_EQ(invoice.type, "sale");
  EXPECT_FALSE(invoice.isCredit);
  EXPECT_EQ(invoice.totalAmount + invoice.discountAmount + invoice.taxPercent + invoice.paidAmount, 0.0);
  EXPECT_GE(invoice.date, before);
  EXPECT_LE(invoice.date, QDateTime::currentDateTime().addSecs(2));

  ChequesCompanion cheque;
  cheque.partyId = party.id;
  cheque.direction = "in";
  cheque.amount = 5000.0;
  cheque.dueDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
  const Cheque c = db.selectSingle<Cheque>(eq("id", db.insert(cheque)));
  EXPECT_EQ(c.status, "pending");
  EXPECT_GE(c.issueDate, before);
  // Each of the three is an optional, so a single one that holds a value would make the whole
  // expression true.
  EXPECT_FALSE(c.cashboxId || c.clearedDate || c.paymentId);
}

TEST_F(AppDatabaseTest, RefusedRecordsRunNoSql) {
  UsersCompanion noRole;
  noRole.username = "sara";
  noRole.passwordHash = "x";
  EXPECT_THROW(db.insert(noRole), RecordRefusedError);

  IncomesCompanion noBox;
  noBox.title = "اجاره";
  noBox.amount = 10.0;
  EXPECT_THROW(db.insert(noBox), RecordRefusedError);

  struct NameCase {
    QString name;
    bool accepted;
  };
  // The limits on both sides: 2 characters refused, 3 and 32 accepted, 33 refused.
  const std::vector<NameCase> names = {{"ab", false}, {"abc", true}, {QString(32, 'u'), true}, {QString(33, 'v'), false}};
  for (const NameCase& c : names) {
    UsersCompanion u;
    u.username = c.name;
    u.passwordHash = "h";
    u.role = "user";
    if (c.accepted) {
      const qint64 id = db.insert(u);
      // An update is held to the same limits as an insert, here with a name of 2 and one of 33
      // characters, though the companion carries nothing but the name.
      UsersCompanion rename;
      rename.username = QString("zz");
      EXPECT_THROW(db.update(eq("id", id), rename), RecordRefusedError) << c.name.toStdString();
      rename.username = QString(33, 'w');
      EXPECT_THROW(db.update(eq("id", id), rename), RecordRefusedError) << c.name.toStdString();
    } else {
      EXPECT_THROW(db.insert(u), RecordRefusedError) << c.name.toStdString();
    }
  }
  EXPECT_EQ(db.select<User>().size(), 2u);
  EXPECT_EQ(sequence("users"), 2);  // refusals never reached SQLite

  // This name has a permitted length and every required column is set, so the record passes the
  // checks made before any SQL and it is SQLite that turns it down.
  UsersCompanion dup;
  dup.username = "abc";
  dup.passwordHash = "h";
  dup.role = "user";
  EXPECT_THROW(db.insert(dup), DataError);  // UNIQUE
}

TEST_F(AppDatabaseTest, DatesDropTheFractionAndIdsAreNeverReused) {
  PaymentsCompanion pay;
  pay.partyId = addParty("رضا");
  pay.type = "pay";
  // The 900 milliseconds tell dropping from rounding: the date must read back with 30 seconds,
  // where rounding would give 31.
  pay.date = QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30, 900));
  const qint64 first = db.insert(pay);
  EXPECT_EQ(db.selectSingle<Payment>(eq("id", first)).date, QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30)));
  EXPECT_EQ(db.remove<Payment>(eq("id", first)), 1);
  // The table is empty again at this point. A plain rowid would start over at the same number; the
  // id must go on from the highest one ever given.
  EXPECT_GT(db.insert(pay), first);

  // No cascade and no enforced reference.
  const qint64 product = addProduct("نان");
  InvoiceItemsCompanion item;
  // No invoice 99 exists, and the insert must go through all the same.
  item.invoiceId = 99;
  item.productId = product;
  item.qty = 1.0;
  item.unitPrice = 2.0;
  item.lineTotal = 2.0;
  db.insert(item);
  EXPECT_EQ(db.remove<Product>(eq("id", product)), 1);
  EXPECT_EQ(db.select<InvoiceItem>().size(), 1u);
}

TEST_F(AppDatabaseTest, SelectsConditionsOrderingAndJoins) {
  const qint64 a = addParty("الف", "customer");
  const qint64 b = addParty("ب", "supplier");
  addParty("پ", "both");
  // Two of the three parties match, and descending ids put the one added last in front.
  const auto some = db.select<Party>(isIn("type", {"customer", "both"}), {desc("id")});
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].name, "پ");
  EXPECT_EQ(db.select<Party>(notIn("type", {"customer", "both"})).front().id, b);
  EXPECT_EQ(db.select<Party>(eq("id", a) || eq("id", b)).size(), 2u);
  EXPECT_EQ(db.select<Party>(eq("id", a) && eq("type", "supplier")).size(), 0u);
  EXPECT_THROW(db.selectSingle<Party>(eq("id", 42)), DataError);
  EXPECT_FALSE(db.selectSingleOrNull<Party>(eq("id", 42)).has_value());
  // The condition matches all three parties. The OrNull form forgives a missing row, not several
  // rows.
  EXPECT_THROW(db.selectSingleOrNull<Party>(ne("id", 42)), DataError);

  InvoicesCompanion inv;
  inv.partyId = a;
  db.insert(inv);
  inv.partyId = 777;  // a party that does not exist
  db.insert(inv);
  // The join keeps an invoice whose party is missing and leaves its party empty. Both tables have
  // an id column, so the ordering has to name the table.
  const auto joined = db.selectJoined<Invoice, Party>({Join{"party_id"}}, {}, {asc("invoices.id")});
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(std::get<1>(joined[0])->name, "الف");
  EXPECT_FALSE(std::get<1>(joined[1]).has_value());
}

TEST_F(AppDatabaseTest, UpdateReplaceAndTheJsonForm) {
  const qint64 id = addParty("کاوه");
  // With no column present there is nothing to set, so the update reports 0 rows although the row
  // exists.
  PartiesCompanion none;
  EXPECT_EQ(db.update(eq("id", id), none), 0);
  PartiesCompanion change;
  change.phone = QString("0912");
  // A companion field has three states: absent leaves the column alone, nullopt writes NULL, and a
  // value writes that value.
  change.code = std::nullopt;  // present and null
  EXPECT_EQ(db.update(eq("id", id), change), 1);
  Party p = db.selectSingle<Party>(eq("id", id));
  EXPECT_EQ(p.phone, QString("0912"));
  p.openingDebit = 1500.0;
  // Unlike an update with a companion, replace takes a whole record read earlier and finds its row
  // by the id inside it.
  EXPECT_TRUE(db.replace(p));
  EXPECT_EQ(db.selectSingle<Party>(eq("id", id)), p);

  const QJsonObject json = toJson(p);
  EXPECT_EQ(json.value("openingDebit").toDouble(), 1500.0);
  // QJsonObject::value() gives Undefined for a missing key, and isNull() is false for that, so
  // this also proves that a null column keeps its key in the JSON.
  EXPECT_TRUE(json.value("code").isNull());
  EXPECT_EQ(json.keys().size(), 12);
  PaymentsCompanion pay;
  pay.partyId = id;
  pay.type = "pay";
  // The JSON form counts milliseconds: 1700000000 seconds become 1700000000000.
  pay.date = QDateTime::fromSecsSinceEpoch(1700000000);
  EXPECT_EQ(toJson(db.selectSingle<Payment>(eq("id", db.insert(pay)))).value("date").toDouble(), 1700000000000.0);
}

TEST_F(AppDatabaseTest, TransactionsCommitTogetherOrNotAtAll) {
  // The exception comes after the inner transaction has ended normally. If the inner one committed
  // by itself, its party would survive; both must be gone, and the exception must still reach the
  // caller.
  EXPECT_THROW(db.transaction([&] {
    addParty("یک");
    db.transaction([&] { addParty("دو"); });  // joins the outer one
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_TRUE(db.select<Party>().empty());
  db.transaction([&] {
    addParty("یک");
    addParty("دو");
  });
  EXPECT_EQ(db.select<Party>().size(), 2u);

  // The savepoint undoes only its own insert. Its exception is caught inside the outer
  // transaction, which therefore goes on and commits the party added afterwards.
  db.transaction([&] {
    EXPECT_THROW(db.savepoint([&] {
      addParty("سه");
      throw std::runtime_error("row failed");
    }),
                 std::runtime_error);
    addParty("چهار");
  });
  std::vector<QString> names;
  for (const Party& p : db.select<Party>({}, {asc("id")})) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<QString>{"یک", "دو", "چهار"}));
}

TEST_F(AppDatabaseTest, LiveQueriesDeliverOncePerTurnAfterCommitsOnly) {
  QObject context;
  int runs = 0;
  std::size_t seen = 0;
  // The table list decides which commits cause a new run. The callback does its own reading, so
  // runs counts deliveries and seen shows what the last one found.
  db.watch({"parties", "invoices"}, [&] {
    ++runs;
    seen = db.select<Party>().size();
  }, &context);
  EXPECT_EQ(runs, 1);  // delivered at once

  addParty("الف");
  addParty("ب");
  db.transaction([&] { addParty("پ"); });
  EXPECT_EQ(runs, 1);  // not before the event loop turns
  processEvents();
  EXPECT_EQ(runs, 2);  // three commits, one delivery
  EXPECT_EQ(seen, 3u);

  // Two writes that must not wake the query are made before one turn of the loop: one rolled back,
  // one in a table it does not name.
  EXPECT_THROW(db.transaction([&] {
    addParty("ت");
    throw std::runtime_error("rolled back");
  }),
               std::runtime_error);
  addProduct("کالا");  // a table the query does not read
  processEvents();
  EXPECT_EQ(runs, 2);

  // SQLite can empty a whole table without visiting its rows, and then does not call its update
  // hook for them. Notice of changes taken from that hook alone would miss this write.
  db.remove<Party>({});  // a DELETE without condition still counts as a write
  processEvents();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(seen, 0u);
}

TEST_F(AppDatabaseTest, LiveQueryEndsWithItsContext) {
  int runs = 0;
  {
    // The context dies at the end of this block and takes the query with it, so the later write
    // leaves only the first, immediate delivery counted.
    QObject context;
    db.watch({"parties"}, [&] { ++runs; }, &context);
  }
  addParty("الف");
  processEvents();
  EXPECT_EQ(runs, 1);
}

namespace {

// One posting as the ledger makes it: read the balance, write a document, write the balance.
void postOnce(AppDatabase& db) {
  // Reading and writing the balance must share one transaction. Otherwise two programs could both
  // read 5 and both write 6, and one posting would be lost. Party 1 must already exist.
  db.transaction([&] {
    const Party party = db.selectSingle<Party>(eq("id", 1));
    InvoicesCompanion inv;
    inv.partyId = party.id;
    db.insert(inv);
    // Only the balance is present in this companion, so the party's other columns stay untouched.
    PartiesCompanion balance;
    balance.openingDebit = party.openingDebit + 1;
    db.update(eq("id", party.id), balance);
  });
}

constexpr int kPostsPerProgram = 60;
// Carries the path of the parent's file to the programs it starts.
constexpr const char* kPosterEnv = "KALVORA_TEST_POSTER_DB";

}  // namespace

// Run by the test below in other processes: posts into the file it is given.
TEST(AppDatabaseHelper, PostsIntoTheGivenFile) {
  // In an ordinary run the variable is not set and the test skips itself. It does not use the
  // fixture, because it must open the parent's file and not one of its own.
  const QString path = qEnvironmentVariable(kPosterEnv);
  if (path.isEmpty()) GTEST_SKIP() << "run by TwoProgramsPostIntoOneFile";
  AppDatabase db(path);
  for (int i = 0; i < kPostsPerProgram; ++i) ASSERT_NO_THROW(postOnce(db)) << "posting " << i;
}

TEST_F(AppDatabaseTest, TwoProgramsPostIntoOneFileAndEveryPostingSucceeds) {
  // The first party in the new file gets id 1, the one postOnce reads. It must be there before the
  // other programs start.
  addParty("مشتری");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kPosterEnv, tmp.path());
  std::vector<std::unique_ptr<QProcess>> others;
  for (int i = 0; i < 3; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    // Standard error is merged into the output, so that readAll() below shows everything a failed
    // program printed.
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test binary again, limited to the one helper test.
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AppDatabaseHelper.PostsIntoTheGivenFile"});
    ASSERT_TRUE(p->waitForStarted());
    others.push_back(std::move(p));
  }
  // This program posts while the three others are running, so four writers compete for the file.
  for (int i = 0; i < kPostsPerProgram; ++i) ASSERT_NO_THROW(postOnce(db)) << "posting " << i;
  for (auto& p : others) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  // Four programs with 60 postings each make 240 invoices and a balance of 240. A lost update
  // would show as a balance below the number of invoices.
  const int total = 4 * kPostsPerProgram;
  EXPECT_EQ(db.select<Invoice>().size(), std::size_t(total));
  EXPECT_EQ(db.selectSingle<Party>(eq("id", 1)).openingDebit, double(total));  // no update lost
}

TEST_F(AppDatabaseTest, LiveReadUnderAnotherProgramsLockKeepsItsRowsAndRecovers) {
  // Only books that kept a rollback journal can be locked against a reader already open: under
  // the write-ahead log the reader goes on whatever another program holds.
  db.open();
  ASSERT_EQ(db.rawSelect("PRAGMA journal_mode = DELETE").front().textValue("journal_mode"), "delete");
  // A short wait, so that a read under the lock fails after 50 milliseconds and does not hold up
  // the test.
  db.setBusyTimeout(50);
  QObject context;
  std::vector<Party> rows;
  db.watch({"parties"}, [&] { rows = db.select<Party>(); }, &context);
  QSignalSpy failed(&db, &AppDatabase::liveReadFailed);
  addParty("الف");
  processEvents();
  ASSERT_EQ(rows.size(), 1u);

  addParty("ب");  // committed; the re-read waits for the event loop
  // Taken after the commit and before the loop turns, so it is the re-read that meets the lock and
  // not the write.
  OtherProgramLock other(tmp.path());
  processEvents();
  EXPECT_EQ(rows.size(), 1u);  // the last rows delivered stay
  ASSERT_EQ(failed.count(), 1);
  // The spy keeps one list of arguments per signal; this is the first argument of the first
  // signal.
  const QString reason = failed.front().front().toString();
  EXPECT_TRUE(reason.startsWith("پایگاه داده مشغول است")) << reason.toStdString();

  other.release();
  // The next commit brings the query back. It reads the table afresh, so the party missed under
  // the lock arrives too and the rows go from 1 to 3.
  addParty("پ");
  processEvents();
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(failed.count(), 1);
}

TEST_F(AppDatabaseTest, FailedFirstReadLeavesNoLiveQuery) {
  db.open();
  db.setBusyTimeout(50);
  // Held before watch() is called. The first read happens inside that call, so its failure goes to
  // the caller as an exception and not through a signal.
  OtherProgramLock other(tmp.path());
  QObject context;
  int runs = 0;
  EXPECT_THROW(db.watch({"parties"}, [&] {
    ++runs;
    db.select<Party>();
  }, &context),
               DataError);
  // A live query would be found among the children of its context.
  EXPECT_TRUE(context.findChildren<LiveQuery*>().isEmpty());
  other.release();
  addParty("الف");
  processEvents();
  // The one run is the failed read, counted before its select threw. The later write must not
  // cause another.
  EXPECT_EQ(runs, 1);
}

TEST_F(AppDatabaseTest, SqliteFailuresSpeakPersianFirst) {
  UsersCompanion u;
  u.username = QString("sara");
  u.passwordHash = QString("h");
  u.role = QString("user");
  db.insert(u);
  try {
    db.insert(u);
    ADD_FAILURE() << "a second user of the same name was stored";
  } catch (const DataError& e) {
    EXPECT_TRUE(e.text().startsWith("این اطلاعات با داده‌های موجود سازگار نیست")) << e.what();
    EXPECT_TRUE(e.text().contains("UNIQUE constraint failed: users.username")) << e.what();
  }

  db.setBusyTimeout(50);
  // A second connection to the same file stands for another program; its exclusive transaction
  // keeps this one from writing.
  SQLite::Database other(tmp.path().toStdString(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN EXCLUSIVE");
  try {
    addParty("الف");
    ADD_FAILURE() << "wrote under another program's lock";
  } catch (const DataError& e) {
    EXPECT_TRUE(e.isBusy());
    EXPECT_TRUE(e.text().startsWith("پایگاه داده مشغول است")) << e.what();
  }
  other.exec("ROLLBACK");

  struct Case {
    int code;
    QString persian;
  };
  // SQLITE_IOERR_WRITE is an extended code, 778, whose low byte is the primary code SQLITE_IOERR,
  // 10. It must get its message like the plain codes.
  const std::vector<Case> cases = {{SQLITE_FULL, "فضای دیسک پر است"},
                                   {SQLITE_CORRUPT, "پایگاه داده آسیب دیده است"},
                                   {SQLITE_READONLY, "فایل پایگاه داده فقط‌خواندنی است"},
                                   {SQLITE_IOERR_WRITE, "خواندن یا نوشتن فایل پایگاه داده ممکن نشد"}};
  for (const Case& c : cases) {
    // The exception is made by hand, so no full disk or damaged file is needed. SQLite's own text
    // has to follow the Persian one.
    const DataError e = sqliteError(SQLite::Exception("technical text", c.code));
    EXPECT_TRUE(e.text().startsWith(c.persian)) << e.what();
    EXPECT_TRUE(e.text().contains("technical text")) << e.what();
  }
}

// The kept cashbox totals equal deposits minus withdrawals summed afresh, through inserts,
// updates that move a movement between boxes or change its type, deletions, a rolled-back
// transaction, and a write by another connection (which runs none of this connection's
// triggers). The random operations replay from their seed.
TEST_F(AppDatabaseTest, KeptCashboxTotalsEqualTheSumsOfTheMovements) {
  // The standard fixes the output of mt19937, and the values are taken with % instead of the
  // library's distributions, whose results may differ between implementations. A seed therefore
  // gives the same operations everywhere.
  const std::uint32_t seed = 20261215;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  db.execute(QStringLiteral("PRAGMA synchronous = OFF"));  // many small commits; durability is not under test
  for (const char* name : {"صندوق", "بانک", "کارت"}) {
    CashboxesCompanion c;
    c.name = name;
    db.insert(c);
  }
  // A deposit of 500, a withdrawal of 200 and a transfer of 900 give 300: types other than the
  // first two count as 0. A box without movements gives 0 as well.
  const QString fresh = QStringLiteral(
      "SELECT cashboxes.id AS id, COALESCE((SELECT TOTAL(CASE type WHEN 'deposit' THEN amount WHEN 'withdraw' THEN "
      "-amount ELSE 0 END) FROM cashbox_transactions WHERE cashbox_id = cashboxes.id), 0) AS balance FROM cashboxes");
  auto expectEqualToFresh = [&](const char* when) {
    SCOPED_TRACE(when);
    // Has to come before the kept table is read: it brings the totals up to date, also after
    // writes that this connection's triggers did not see.
    db.freshCashboxTotals();
    for (const SqlRow& row : db.rawSelect(fresh)) {
      // A table name cannot be bound as a parameter, so it is put into the text; the id is bound.
      const auto kept = db.rawSelect(QStringLiteral("SELECT balance FROM temp.%1 WHERE cashbox_id = ?")
                                         .arg(QLatin1String(AppDatabase::kCashboxTotals)),
                                     {row.intValue("id")});
      // A box without a kept row counts as 0. Comparing doubles exactly is sound here because the
      // amounts are whole numbers and their sums stay far below 2^53, so the order of adding
      // changes nothing.
      EXPECT_EQ(kept.empty() ? 0.0 : kept.front().doubleValue("balance"), row.doubleValue("balance"))
          << "box " << row.intValue("id");
    }
  };
  expectEqualToFresh("before any movement");
  const char* types[] = {"deposit", "withdraw", "transfer"};
  for (int step = 0; step < 300; ++step) {
    // Of ten values, 0 to 4 insert, 5 and 6 update, 7 and 8 delete, and 9 makes a transaction that
    // is rolled back.
    const int op = int(random() % 10);
    const qint64 box = 1 + qint64(random() % 3);
    const double amount = double(1 + random() % 100000);
    const QString type = QLatin1String(types[random() % 3]);
    const auto ids = db.rawSelect(QStringLiteral("SELECT id FROM cashbox_transactions ORDER BY id"));
    // The 0 is never used as an id: without any movement the step always becomes an insert.
    const qint64 someId = ids.empty() ? 0 : ids[random() % ids.size()].intValue("id");
    if (op < 5 || ids.empty()) {
      db.execute(QStringLiteral("INSERT INTO cashbox_transactions (cashbox_id, date, type, amount) VALUES (?, 0, ?, ?)"),
                 {box, type, amount});
    } else if (op < 7) {
      // Box, type and amount may all change at once, so the old amount must leave the old box and
      // the new one enter the new box.
      db.execute(QStringLiteral("UPDATE cashbox_transactions SET cashbox_id = ?, type = ?, amount = ? WHERE id = ?"),
                 {box, type, amount, someId});
    } else if (op < 9) {
      db.execute(QStringLiteral("DELETE FROM cashbox_transactions WHERE id = ?"), {someId});
    } else {
      // The kept totals must return to their former state together with the two undone writes.
      EXPECT_THROW(db.transaction([&] {
                     db.execute(QStringLiteral("DELETE FROM cashbox_transactions WHERE id = ?"), {someId});
                     db.execute(QStringLiteral("INSERT INTO cashbox_transactions (cashbox_id, date, type, amount) "
                                               "VALUES (?, 0, 'deposit', ?)"),
                                {box, amount});
                     throw std::runtime_error("undone");
                   }),
                   std::runtime_error);
    }
    if (step % 50 == 0) expectEqualToFresh("during the random operations");
  }
  expectEqualToFresh("after the random operations");

  // Another program writes into the file: this connection's triggers never saw it.
  {
    SQLite::Database other(tmp.path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("INSERT INTO cashbox_transactions (cashbox_id, date, type, amount) VALUES (2, 0, 'deposit', 777)");
    // Removing the oldest movement changes a total by a deletion too, so adding up new rows alone
    // would not be enough to catch up.
    other.exec("DELETE FROM cashbox_transactions WHERE id = (SELECT MIN(id) FROM cashbox_transactions)");
  }
  expectEqualToFresh("after another connection wrote");
}
