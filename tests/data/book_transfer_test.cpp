// Moving a book between the SQLite file and a server book: awkward values and id counters kept
// both ways, the refusals, a move stopped halfway leaving nothing, and the comparison's findings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

#include "data/app_database.h"
#include "data/book_transfer.h"
#include "data/pg_schema.h"
#include "data/records.h"
#include "data/schema.h"
#include "data/schema_tables.h"
#include "support/older_files.h"
#include "support/pg_test_database.h"
#include "support/temp_database.h"

using namespace kalvora::data;
using ::testing::HasSubstr;

namespace {

// Values a careless move would change: texts with COPY's special characters, half-spaces and
// quotes; doubles without a short decimal form, at the ends of their range, and -0; integers
// past 2^53 and near 2^62; dates on both sides of 1970.
const QString kTexts[] = {
    QString(""),
    QStringLiteral("حساب\u200cها و کالا\u200cها"),
    QStringLiteral("it's \"quoted\""),
    QStringLiteral("back\\slash \\N and \\."),
    QStringLiteral("tab\there"),
    QStringLiteral("line\nfeed"),
    QStringLiteral("carriage\r\nreturn"),
    QStringLiteral("\\"),
    QStringLiteral("ریال ۱۲۳٬۴۵۶"),
};
const double kDoubles[] = {0.1 + 0.2, 1e-300, -0.0, 5e-324, std::numeric_limits<double>::max(), -1.0 / 3.0,
                           9007199254740993.0, -HUGE_VAL, 1234567.891};
const qint64 kIntegers[] = {0, -1, (qint64(1) << 53) + 1, (qint64(1) << 62) + 7, std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};
const qint64 kSeconds[] = {1734300000, -86400LL * 400, 4102444800LL, 0};

template <class B>
B awkward(int k) {
  if constexpr (std::is_same_v<B, QString>) return kTexts[k % std::size(kTexts)];
  else if constexpr (std::is_same_v<B, double>) return kDoubles[k % std::size(kDoubles)];
  else if constexpr (std::is_same_v<B, bool>) return k % 2 == 0;
  else if constexpr (std::is_same_v<B, QDateTime>) return fromUnixSeconds(kSeconds[k % std::size(kSeconds)]);
  else return kIntegers[k % std::size(kIntegers)];
}

// Row `n` of a table: every column awkward, every third nullable one NULL.
template <class Row>
Row awkwardRow(qint64 id, int n) {
  Row row{};
  int column = 0;
  forEachColumn<Row>([&](const auto& c) {
    using T = typename std::decay_t<decltype(c)>::FieldT;
    using B = typename NullableTraits<T>::Base;
    const int k = n + column++;
    if (c.isId()) {
      row.id = id;
      return;
    }
    if constexpr (NullableTraits<T>::nullable) {
      if (k % 3 == 0) return;
    }
    row.*(c.rowMember) = awkward<B>(k);
  });
  return row;
}

template <class Row>
void put(AppDatabase& db, const Row& row) {
  QStringList marks;
  for (int i = 0; i < columnNames<Row>().size(); ++i) marks << QStringLiteral("?");
  db.execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                 .arg(QLatin1String(TableTraits<Row>::name()), columnNames<Row>().join(QStringLiteral("\", \"")),
                      marks.join(QStringLiteral(", "))),
             rowToValues(row));
}

// The last invoice of the book, deleted: its id must never be given again.
constexpr qint64 kDeletedInvoice = (qint64(1) << 40) + 3;

// Four awkward rows in each table but two: "incomes" had four rows, all deleted, and
// "expenses" never had one. The last invoice is deleted. With `products`, that many more
// products with long names, so a table takes several COPY pieces and progress reports.
void buildBook(const QString& path, int products = 0) {
  AppDatabase db(path);
  db.transaction([&] {
    schema::forEachTable([&]<class Row>(schema::Tag<Row>) {
      if constexpr (std::is_same_v<Row, Expense>) return;
      for (int n = 0; n < 4; ++n) {
        // The invoices' ids leave gaps and reach past 2^40.
        const qint64 id = std::is_same_v<Row, Invoice> ? (n == 3 ? kDeletedInvoice : qint64(1) << (10 * n)) : n + 1;
        put(db, awkwardRow<Row>(id, n));
      }
    });
    for (int i = 0; i < products; ++i) {
      Product p = awkwardRow<Product>(100 + i, i);
      p.name = QStringLiteral("کالای شماره‌ی %1 با نامی بلند برای آزمودن تکه‌ها\t\\ ").arg(i).repeated(2);
      put(db, p);
    }
    db.execute(QStringLiteral("DELETE FROM \"invoices\" WHERE \"id\" = ?"), {kDeletedInvoice});
    db.execute(QStringLiteral("DELETE FROM \"incomes\""));
  });
}

// Every row of every table as stored, in id order.
std::vector<std::vector<SqlValues>> dump(const QString& path) {
  AppDatabase db(path);
  std::vector<std::vector<SqlValues>> out;
  schema::forEachTable([&]<class Row>(schema::Tag<Row>) {
    std::vector<SqlValues> rows;
    for (const SqlRow& r :
         db.rawSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"id\"").arg(TableTraits<Row>::name())))
      rows.push_back(r.values());
    out.push_back(std::move(rows));
  });
  return out;
}

std::vector<SqlValues> counters(const QString& path) {
  AppDatabase db(path);
  std::vector<SqlValues> out;
  for (const SqlRow& r : db.rawSelect(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name")))
    out.push_back(r.values());
  return out;
}

// The file's schema as it lies, read past AppDatabase, which would add missing read indexes.
std::vector<std::string> schemaText(const QString& path) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY name", -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

void runOnFile(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BookTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    _server = std::make_unique<PgTestDatabase>();
  }
  PgConnection& server() { return _server->connection(); }
  QString path(const char* name) const { return QDir(_dir.dir()).filePath(QLatin1String(name)); }
  qint64 serverCount(const QString& sql, const SqlValues& params = {}) {
    return FieldType<qint64>::fromSql(server().scalar(sql, params));
  }
  qint64 serverRows() {
    qint64 rows = 0;
    schema::forEachTable([&]<class Row>(schema::Tag<Row>) {
      rows += serverCount(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(TableTraits<Row>::name()));
    });
    return rows;
  }
  QStringList filesInFolder() const { return QDir(_dir.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

  TempDatabase _dir;
  std::unique_ptr<PgTestDatabase> _server;
};

TEST_F(BookTransferTest, ABookGoesToTheServerAndBackUnchangedWithItsIdCounters) {
  const QString original = path("original.sqlite");
  const QString back = path("back.sqlite");
  buildBook(original, 12000);
  std::vector<TransferStep> toServer, toFile;
  copyFileToServer(original, server(), [&](const TransferStep& s) { toServer.push_back(s); });
  EXPECT_THAT(compareBooks(original, server()), ::testing::IsEmpty());

  // An existing file at the target is replaced.
  buildBook(back);
  saveServerAsFile(server(), back, [&](const TransferStep& s) { toFile.push_back(s); });

  // Each move told its stages in order, table by table, each stage ending with all its work
  // done, and told of rows part way through the big table.
  for (const std::vector<TransferStep>* steps : {&toServer, &toFile}) {
    std::vector<TransferStep> ends;
    for (const TransferStep& s : *steps) {
      if (ends.empty() || ends.back().stage != s.stage) ends.push_back(s);
      ends.back() = s;
    }
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].stage, TransferStep::Stage::Copying);
    EXPECT_EQ(ends[1].stage, TransferStep::Stage::Indexing);
    EXPECT_EQ(ends[2].stage, TransferStep::Stage::Checking);
    EXPECT_EQ(ends[0].total, 12000 + 9 * 4 + 3);
    // The server keeps two indexes of its own besides the file's (the lists' Persian order).
    EXPECT_EQ(ends[1].total, qint64(steps == &toServer ? pg_schema::readIndexStatements().size()
                                                       : schema::readIndexStatements().size()));
    for (const TransferStep& end : ends) EXPECT_EQ(end.done, end.total);
    EXPECT_EQ(steps->front().table, QStringLiteral("users"));
    EXPECT_TRUE(std::any_of(steps->begin(), steps->end(), [](const TransferStep& s) {
      return s.stage == TransferStep::Stage::Copying && s.table == QLatin1String("products") && s.done >= 10000 &&
             s.done < s.total;
    }));
  }

  EXPECT_THAT(compareBooks(back, server()), ::testing::IsEmpty());
  EXPECT_EQ(schemaText(back), schemaText(original));
  EXPECT_EQ(dump(back), dump(original));
  EXPECT_EQ(counters(back), counters(original));
  // The read indexes, dropped for the loading, are all back in both books.
  QStringList indexes;
  for (const QString& sql : schema::readIndexStatements()) indexes << sql.section(QLatin1Char('"'), 1, 1);
  EXPECT_EQ(serverCount(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = ANY ($1::text[])"),
                        {QLatin1Char('{') + indexes.join(QLatin1Char(',')) + QLatin1Char('}')}),
            indexes.size());
  EXPECT_EQ(filesInFolder(), (QStringList{"back.sqlite", "original.sqlite"}));
  EXPECT_EQ(QFile::permissions(back) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());

  // New ids go on after the last one ever given, on the server and in the file: the deleted
  // invoice's id and the deleted incomes' ids are not given again.
  for (const auto& [table, next] : std::vector<std::pair<QString, qint64>>{
           {"invoices", kDeletedInvoice + 1}, {"incomes", 5}, {"expenses", 1}, {"users", 5}}) {
    SCOPED_TRACE(table.toStdString());
    const QString insert =
        table == QLatin1String("users") ? QStringLiteral(
                                              "INSERT INTO \"users\" (\"username\", \"password_hash\", \"role\") "
                                              "VALUES ('someone new', 'x', 'seller')")
        : table == QLatin1String("invoices")
            ? QStringLiteral("INSERT INTO \"invoices\" (\"party_id\") VALUES (1)")
            : QStringLiteral("INSERT INTO \"%1\" (\"title\", \"amount\", \"cashbox_id\") VALUES ('x', 1, 1)")
                  .arg(table);
    EXPECT_EQ(serverCount(insert + QStringLiteral(" RETURNING \"id\"")), next);
    AppDatabase file(back);
    file.execute(insert);
    EXPECT_EQ(file.lastInsertId(), next);
  }
}

TEST_F(BookTransferTest, RefusedMovesChangeNothing) {
  const QString book = path("book.sqlite");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString says;
  };
  const Case cases[] = {
      {"a server book holding a row",
       [&] {
         buildBook(book);
         pg_schema::prepare(server());
         server().exec(QStringLiteral("INSERT INTO \"cashboxes\" (\"name\") VALUES ('صندوق')"));
       },
       QStringLiteral("دفتر روی سرور خالی نیست")},
      {"a file of an older version", [&] { buildOldFile(book, 12); },
       QStringLiteral("با نسخه‌ی قدیمی‌تری از برنامه ساخته شده است. آن را یک بار با همین برنامه باز کنید")},
      {"a file of a newer version",
       [&] {
         buildBook(book);
         runOnFile(book, "PRAGMA user_version = 99");
       },
       QStringLiteral("با نسخه‌ی جدیدتری از برنامه ساخته شده است (نسخه‌ی ۹۹)")},
      {"text in a number column",
       [&] {
         buildBook(book);
         runOnFile(book, "UPDATE products SET buy_price = 'دوازده' WHERE id = 2");
       },
       QStringLiteral("ستون \u2066buy_price\u2069 مقداری هست که از نوع آن ستون نیست")},
      {"a file that is not a book",
       [&] {
         QFile f(book);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("name,amount\nnot a database,1\n");
       },
       QStringLiteral("خوانده نشد")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _server = std::make_unique<PgTestDatabase>();
    QFile::remove(book);
    c.arrange();
    const QByteArray before = contents(book);
    const bool hadBook = pg_schema::version(server()) != 0;
    try {
      copyFileToServer(book, server());
      ADD_FAILURE() << "not refused";
    } catch (const DataError& e) {
      EXPECT_THAT(e.text().toStdString(), HasSubstr(c.says.toStdString()));
    }
    EXPECT_EQ(contents(book), before);
    if (hadBook) {
      EXPECT_EQ(serverRows(), 1);
    } else {
      EXPECT_EQ(pg_schema::version(server()), 0) << "the tables made for the move stayed";
    }
  }
}

TEST_F(BookTransferTest, SavingRefusesATargetStillOpenAndAServerWithoutABook) {
  const QString target = path("target.sqlite");
  buildBook(target);
  const QByteArray before = contents(target);
  try {
    saveServerAsFile(server(), target);
    ADD_FAILURE() << "not refused";
  } catch (const DataError& e) {
    EXPECT_THAT(e.text().toStdString(), HasSubstr("در این پایگاه داده‌ی سرور دفتری نیست"));
  }
  copyFileToServer(target, server());
  {
    // A book open in a program keeps its write-ahead log beside it.
    AppDatabase open(target);
    open.open();
    try {
      saveServerAsFile(server(), target);
      ADD_FAILURE() << "not refused";
    } catch (const DataError& e) {
      EXPECT_THAT(e.text().toStdString(), HasSubstr("هنوز در برنامه‌ای باز است"));
    }
  }
  EXPECT_EQ(contents(target), before);
  EXPECT_EQ(filesInFolder(), QStringList{"target.sqlite"});
}

TEST_F(BookTransferTest, AMoveStoppedByItsProgressLeavesNothingBehind) {
  const QString book = path("book.sqlite");
  buildBook(book, 12000);
  struct Stop {};
  enum Move { ToFreshServer, ToPreparedServer, ToFile };
  struct Case {
    Move move;
    TransferStep::Stage stage;
    const char* table;
    qint64 afterRows;  // rows of the stage done before it stops
  };
  const Case cases[] = {
      {ToFreshServer, TransferStep::Stage::Copying, "products", 5000},
      {ToFreshServer, TransferStep::Stage::Checking, "payments", 0},
      // Every id counter was set by then.
      {ToPreparedServer, TransferStep::Stage::Checking, "incomes", 0},
      {ToFile, TransferStep::Stage::Copying, "products", 5000},
      {ToFile, TransferStep::Stage::Checking, "cheques", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.move) + ", " + c.table);
    _server = std::make_unique<PgTestDatabase>();
    if (c.move == ToPreparedServer) pg_schema::prepare(server());
    if (c.move == ToFile) copyFileToServer(book, server());
    const QByteArray before = contents(book);
    bool stopped = false;
    auto progress = [&](const TransferStep& s) {
      if (s.stage == c.stage && s.table == QLatin1String(c.table) && s.done >= c.afterRows) {
        stopped = true;
        throw Stop{};
      }
    };
    EXPECT_THROW(
        c.move == ToFile ? saveServerAsFile(server(), book, progress) : copyFileToServer(book, server(), progress),
        Stop);
    EXPECT_TRUE(stopped);
    if (c.move == ToFreshServer) {
      EXPECT_EQ(pg_schema::version(server()), 0) << "the tables made for the move stayed";
    } else if (c.move == ToPreparedServer) {
      EXPECT_EQ(serverRows(), 0);
      // No id counter moved: sequences are not part of a transaction unless made anew in it.
      EXPECT_EQ(serverCount(QStringLiteral("SELECT count(*) FROM pg_sequences WHERE last_value IS NOT NULL")), 0);
    } else {
      EXPECT_EQ(contents(book), before);
      // The server book is still whole and usable.
      EXPECT_THAT(compareBooks(book, server()), ::testing::IsEmpty());
    }
    EXPECT_EQ(filesInFolder(), QStringList{"book.sqlite"});
  }
}

TEST_F(BookTransferTest, TheComparisonFindsEveryKindOfDifference) {
  const QString book = path("book.sqlite");
  buildBook(book, 20);
  runOnFile(book, "UPDATE invoices SET discount_amount = 0 WHERE id = 1");
  copyFileToServer(book, server());
  ASSERT_THAT(compareBooks(book, server()), ::testing::IsEmpty());
  // A negative zero on the server is the file's zero: a REAL column of the file keeps no sign of zero.
  server().exec(QStringLiteral("UPDATE invoices SET discount_amount = '-0' WHERE id = 1"));
  EXPECT_THAT(compareBooks(book, server()), ::testing::IsEmpty());

  // A payment's amount moved by one step of its last bit.
  const double amount =
      FieldType<double>::fromSql(server().scalar(QStringLiteral("SELECT amount FROM payments WHERE id = 1")));
  server().exec(QStringLiteral("UPDATE payments SET amount = $1 WHERE id = 1"), {std::nextafter(amount, HUGE_VAL)});
  // A NULL in the file, 0 on the server.
  const qint64 nullSource =
      serverCount(QStringLiteral("SELECT min(id) FROM cashbox_transactions WHERE source_id IS NULL"));
  ASSERT_GT(nullSource, 0);
  server().exec(QStringLiteral("UPDATE cashbox_transactions SET source_id = 0 WHERE id = $1"), {nullSource});
  // A row gone from the server.
  server().exec(QStringLiteral("DELETE FROM cheques WHERE id = 2"));
  // Many differences in one table: a few listed, the rest counted.
  server().exec(QStringLiteral("UPDATE products SET name = name || '.' WHERE id >= 100"));

  const std::vector<QString> found = compareBooks(book, server());
  QStringList lines;
  for (const QString& d : found) lines << d;
  SCOPED_TRACE(lines.join(QLatin1Char('\n')).toStdString());
  ASSERT_EQ(found.size(), 3u + 5u + 1u);
  EXPECT_THAT(found[0].toStdString(), HasSubstr("products id 100: name: file \""));
  EXPECT_EQ(found[5], QStringLiteral("products: 15 more differences"));
  EXPECT_THAT(found[6].toStdString(), HasSubstr("payments id 1: amount: file "));
  EXPECT_EQ(found[7], QStringLiteral("cashbox_transactions id %1: source_id: file NULL, server 0").arg(nullSource));
  EXPECT_EQ(found[8], QStringLiteral("cheques id 2: only in the file"));
}

}  // namespace
