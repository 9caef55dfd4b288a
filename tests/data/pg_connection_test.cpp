// The connection to a PostgreSQL server book: values in and out, errors, transactions and
// the password kept out of every text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <libpq-fe.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "data/pg_connection.h"
#include "support/pg_test_database.h"

using namespace kalvora::data;

namespace {

class PgConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    _db = std::make_unique<PgTestDatabase>();
  }
  PgConnection& db() { return _db->connection(); }
  std::unique_ptr<PgTestDatabase> _db;
};

const QString kHalfSpaced = QStringLiteral("حساب\u200cها و کالا\u200cهایی که می\u200cفروشیم");

TEST_F(PgConnectionTest, TheServerIsPrivate) {
  // Reached only through its own socket: no TCP address, trust on that socket alone.
  EXPECT_EQ(FieldType<QString>::fromSql(db().scalar(QStringLiteral("SELECT current_setting('listen_addresses')"))),
            QString());
  EXPECT_EQ(FieldType<QString>::fromSql(db().scalar(QStringLiteral("SELECT current_setting('server_encoding')"))),
            QStringLiteral("UTF8"));
}

TEST_F(PgConnectionTest, ValuesComeBackAsTheyWereBound) {
  db().exec(QStringLiteral("CREATE TABLE t (i bigint NULL, r double precision NULL, s text NULL)"));
  struct Case {
    const char* what;
    SqlValue i, r, s;
  };
  const Case cases[] = {
      {"nulls", SqlValue(), SqlValue(), SqlValue()},
      {"largest", std::numeric_limits<qint64>::max(), std::numeric_limits<double>::max(), kHalfSpaced},
      {"smallest", std::numeric_limits<qint64>::min(), std::numeric_limits<double>::denorm_min(), QString()},
      {"money", qint64(9007199254740993LL), 0.1 + 0.2, QStringLiteral("ریال ۱۲۳٬۴۵۶")},
      {"thirds", qint64(-1), -1.0 / 3.0, QStringLiteral("'; DROP TABLE t; --")},
      {"whole seconds", SqlValue(QDateTime::fromSecsSinceEpoch(1734300000)), 1e-300, QStringLiteral("a\\b\"c")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec(QStringLiteral("DELETE FROM t"));
    EXPECT_EQ(db().exec(QStringLiteral("INSERT INTO t (i, r, s) VALUES ($1, $2, $3)"), {c.i, c.r, c.s}), 1);
    const std::vector<SqlRow> rows = db().query(QStringLiteral("SELECT i, r, s FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values(), (SqlValues{c.i, c.r, c.s}));
    // Bound straight into a select, each comes back as the same type too.
    EXPECT_EQ(db().query(QStringLiteral("SELECT $1 AS i, $2 AS r, $3 AS s"), {c.i, c.r, c.s})[0].values(),
              (SqlValues{c.i, c.r, c.s}));
  }
}

TEST_F(PgConnectionTest, AggregatesReadAsSQLiteWouldReturnThem) {
  db().exec(QStringLiteral("CREATE TABLE t (i bigint NOT NULL, r double precision NOT NULL)"));
  for (int k = 1; k <= 3; ++k) db().exec(QStringLiteral("INSERT INTO t VALUES ($1, $2)"), {k, k * 0.5});
  const SqlRow row = db().query(QStringLiteral(
      "SELECT sum(i) AS si, sum(r) AS sr, avg(i) AS ai, count(*) AS n, 7 / 2 AS div, 1 < 2 AS yes FROM t"))[0];
  // SUM over integers is numeric on the server: a whole number is an integer, as in SQLite.
  EXPECT_EQ(row.value(QStringLiteral("si")), SqlValue(6));
  EXPECT_EQ(row.value(QStringLiteral("sr")), SqlValue(3.0));
  EXPECT_EQ(row.value(QStringLiteral("ai")), SqlValue(2.0));  // SQLite's avg() is always a double
  EXPECT_EQ(row.value(QStringLiteral("n")), SqlValue(3));
  EXPECT_EQ(row.value(QStringLiteral("div")), SqlValue(3));
  EXPECT_EQ(row.value(QStringLiteral("yes")), SqlValue(1));
  const SqlValue third = db().scalar(QStringLiteral("SELECT avg(i) FROM (VALUES (1::bigint), (2)) v(i)"));
  EXPECT_EQ(third, SqlValue(1.5));
}

TEST_F(PgConnectionTest, AStatementErrorIsADataErrorOfTheSameMeaning) {
  db().exec(QStringLiteral("CREATE TABLE t (k text NOT NULL UNIQUE, f bigint NOT NULL CHECK (f IN (0, 1)))"));
  db().exec(QStringLiteral("INSERT INTO t VALUES ($1, $2)"), {QStringLiteral("a"), 1});
  struct Case {
    const char* sql;
    SqlValues params;
    int sqliteCode;
    const char* state;
  };
  const Case cases[] = {
      {"SELEC 1", {}, SQLITE_ERROR, "42601"},
      {"SELECT * FROM missing", {}, SQLITE_ERROR, "42P01"},
      {"INSERT INTO t VALUES ($1, $2)", {QStringLiteral("a"), 0}, SQLITE_CONSTRAINT, "23505"},
      {"INSERT INTO t VALUES ($1, $2)", {QStringLiteral("b"), 2}, SQLITE_CONSTRAINT, "23514"},
      {"INSERT INTO t VALUES ($1, $2)", {SqlValue(), 0}, SQLITE_CONSTRAINT, "23502"},
      {"SELECT 1; SELECT 2", {}, SQLITE_ERROR, "42601"},  // one statement at a time
      {"SELECT $1::bigint", {QStringLiteral("یک")}, SQLITE_ERROR, "22P02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      db().query(QString::fromUtf8(c.sql), c.params);
      ADD_FAILURE() << "no error";
    } catch (const PgError& e) {
      EXPECT_EQ(e.sqliteCode(), c.sqliteCode) << e.what();
      EXPECT_EQ(e.sqlState(), QLatin1String(c.state)) << e.what();
      // The Persian reason first, the server's words after.
      EXPECT_TRUE(e.text().startsWith(sqliteReason(c.sqliteCode))) << e.what();
      EXPECT_TRUE(e.text().contains(QLatin1String(c.state))) << e.what();
    }
  }
  // The connection is still good after its errors.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")), SqlValue(1));
}

TEST_F(PgConnectionTest, ATextWithAZeroCharacterIsRefusedNotCut) {
  db().exec(QStringLiteral("CREATE TABLE t (s text NULL)"));
  const QString zero = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
  EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO t VALUES ($1)"), {zero}), DataError);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")), SqlValue(0));
}

TEST_F(PgConnectionTest, TransactionsCommitRollBackAndNest) {
  db().exec(QStringLiteral("CREATE TABLE t (i bigint NOT NULL)"));
  auto count = [&] { return FieldType<qint64>::fromSql(db().scalar(QStringLiteral("SELECT count(*) FROM t"))); };
  auto insert = [&] { db().exec(QStringLiteral("INSERT INTO t VALUES ($1)"), {1}); };
  auto other = _db->connect();
  auto otherCount = [&] { return FieldType<qint64>::fromSql(other->scalar(QStringLiteral("SELECT count(*) FROM t"))); };

  db().transaction([&] {
    insert();
    db().transaction([&] { insert(); });  // joins the outer one
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(otherCount(), 0);  // nothing seen before the outer commit
  });
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(otherCount(), 2);

  EXPECT_THROW(db().transaction([&] {
    insert();
    db().transaction([&] { throw std::runtime_error("inner"); });
  }),
               std::runtime_error);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(count(), 2);

  // A failed statement caught inside the block: the server has dropped the transaction, and
  // the commit says so instead of losing the block's work in silence.
  EXPECT_THROW(db().transaction([&] {
    insert();
    try {
      db().exec(QStringLiteral("SELEC 1"));
    } catch (const DataError&) {
    }
  }),
               DataError);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(count(), 2);
}

TEST(PgConnectionOpen, ThePasswordNeverAppearsInAnErrorText) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  const QString secret = QStringLiteral("S3cretPw-9921");
  const QString server = PgTestDatabase::server();
  const QString cases[] = {
      // Refused: the password would be kept with the connection string.
      server + QStringLiteral(" password=") + secret,
      QStringLiteral("postgresql://kalvora:") + secret + QStringLiteral("@localhost/postgres"),
      // Malformed: libpq's own complaint quotes the text.
      server + QStringLiteral(" password") + secret,
      server + QStringLiteral(" password='") + secret,
      QStringLiteral("postgresql://kalvora:") + secret + QStringLiteral("%zz@localhost/postgres"),
  };
  for (const QString& conninfo : cases) {
    SCOPED_TRACE(conninfo.toStdString());
    try {
      PgConnection c(conninfo);
      ADD_FAILURE() << "opened";
    } catch (const DataError& e) {
      EXPECT_FALSE(e.text().contains(secret)) << e.what();
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("اتصال به سرور پایگاه داده برقرار نشد"))) << e.what();
    }
  }
}

TEST(PgConnectionOpen, AServiceNameOrAConnectionStringOpens) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  EXPECT_EQ(pgConnInfo(QStringLiteral("till")), QStringLiteral("service='till'"));
  EXPECT_EQ(pgConnInfo(QStringLiteral("o'k\\")), QStringLiteral("service='o\\'k\\\\'"));
  EXPECT_EQ(pgConnInfo(QStringLiteral("host=/tmp dbname=x")), QStringLiteral("host=/tmp dbname=x"));

  // The test server written as a service in libpq's service file opens by its bare name.
  QTemporaryDir dir;
  QFile services(dir.filePath(QStringLiteral("pg_service.conf")));
  ASSERT_TRUE(services.open(QIODevice::WriteOnly));
  services.write("[kalvora_till]\n");
  PQconninfoOption* options = PQconninfoParse(PgTestDatabase::server().toUtf8().constData(), nullptr);
  ASSERT_NE(options, nullptr);
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (o->val && *o->val) services.write(QByteArray(o->keyword) + '=' + o->val + '\n');
  }
  PQconninfoFree(options);
  services.close();
  qputenv("PGSERVICEFILE", services.fileName().toUtf8());
  PgConnection byName(QStringLiteral("kalvora_till"));
  EXPECT_EQ(byName.scalar(QStringLiteral("SELECT 1")), SqlValue(1));
  qunsetenv("PGSERVICEFILE");

  // A database given beside the connection string replaces the one in it.
  PgConnection other(PgTestDatabase::server(), QStringLiteral("template1"));
  EXPECT_EQ(other.scalar(QStringLiteral("SELECT current_database()")), SqlValue(QStringLiteral("template1")));
}

}  // namespace
