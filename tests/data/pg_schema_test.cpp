// The schema of a PostgreSQL server book: made from the same table descriptions as the SQLite
// file, every table's rows stored and read back unchanged, and the refusals.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <atomic>
#include <cmath>
#include <thread>

#include "data/app_database.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "data/records.h"
#include "data/schema.h"
#include "support/pg_test_database.h"

using namespace kalvora::data;

namespace {

class PgSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    _db = std::make_unique<PgTestDatabase>();
  }
  PgConnection& db() { return _db->connection(); }
  qint64 count(const QString& sql, const SqlValues& params = {}) {
    return FieldType<qint64>::fromSql(db().scalar(sql, params));
  }
  std::unique_ptr<PgTestDatabase> _db;
};

template <class Row>
struct Tag {};
template <class F>
void forEachRowType(F&& f) {
  f(Tag<User>{}), f(Tag<Product>{}), f(Tag<StoreInfo>{}), f(Tag<Party>{}), f(Tag<Invoice>{}),
      f(Tag<InvoiceItem>{}), f(Tag<Payment>{}), f(Tag<Cashbox>{}), f(Tag<CashboxTransaction>{}), f(Tag<Cheque>{}),
      f(Tag<Expense>{}), f(Tag<Income>{});
}

// A value of each field type that a careless mapping would change: ids past 2^53 and near
// 2^62, doubles with no short decimal form, Persian text with half-spaces, dates on both
// sides of 1970.
template <class B>
B sample(int seed, bool isId) {
  if constexpr (std::is_same_v<B, qint64>) {
    return isId ? (qint64(1) << 62) + seed : qint64(9007199254740993LL) + seed;
  } else if constexpr (std::is_same_v<B, double>) {
    return (seed + 1) * 12345.678 / 7.0;  // 1763.6682857142858: more digits than a float holds
  } else if constexpr (std::is_same_v<B, bool>) {
    return seed % 2 == 0;
  } else if constexpr (std::is_same_v<B, QString>) {
    return QStringLiteral("حساب\u200cها و کالا\u200cها ") + QString::number(seed);
  } else {
    return QDateTime::fromSecsSinceEpoch(seed % 2 == 0 ? 1734300000 + seed : -86400LL * 400 - seed);
  }
}

// Every column set; with `nulls`, every nullable one null.
template <class Row>
Row sampleRow(int seed, bool nulls) {
  Row row{};
  forEachColumn<Row>([&](const auto& c) {
    using T = typename std::decay_t<decltype(c)>::FieldT;
    using B = typename NullableTraits<T>::Base;
    if constexpr (NullableTraits<T>::nullable) {
      if (nulls) return;
    }
    row.*(c.rowMember) = sample<B>(seed, c.isId());
  });
  return row;
}

QString placeholders(qsizetype n) {
  QStringList out;
  for (qsizetype i = 1; i <= n; ++i) out << QStringLiteral("$%1").arg(i);
  return out.join(QStringLiteral(", "));
}

QString quotedColumns(const QStringList& names) {
  return QLatin1Char('"') + names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

TEST_F(PgSchemaTest, AFreshDatabaseGetsTheBooksTablesColumnsAndIndexes) {
  EXPECT_EQ(pg_schema::version(db()), 0);
  pg_schema::prepare(db());
  EXPECT_EQ(pg_schema::version(db()), kSchemaVersion);
  forEachRowType([&]<class Row>(Tag<Row>) {
    const QString table = QLatin1String(TableTraits<Row>::name());
    SCOPED_TRACE(table.toStdString());
    const std::vector<SqlRow> rows = db().query(
        QStringLiteral("SELECT column_name, is_nullable, data_type FROM information_schema.columns "
                       "WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position"),
        {table});
    QStringList names;
    for (const SqlRow& r : rows) names << r.textValue(QStringLiteral("column_name"));
    ASSERT_EQ(names, columnNames<Row>());
    std::size_t i = 0;
    forEachColumn<Row>([&](const auto& c) {
      using T = typename std::decay_t<decltype(c)>::FieldT;
      using B = typename NullableTraits<T>::Base;
      const SqlRow& r = rows[i++];
      EXPECT_EQ(r.textValue(QStringLiteral("is_nullable")) == QLatin1String("YES"), c.nullable()) << c.name;
      // REAL is a double on the server; INTEGER, flags and dates 64-bit integers; TEXT text.
      const QString expected = QLatin1String(FieldType<B>::sqlType) == QLatin1String("REAL")   ? QStringLiteral("double precision")
                               : QLatin1String(FieldType<B>::sqlType) == QLatin1String("TEXT") ? QStringLiteral("text")
                                                                                             : QStringLiteral("bigint");
      EXPECT_EQ(r.textValue(QStringLiteral("data_type")), expected) << c.name;
    });
  });
  // The read indexes, the expression one included.
  QStringList indexes;
  for (const QString& sql : schema::readIndexStatements()) indexes << sql.section(QLatin1Char('"'), 1, 1);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND indexname = ANY ($1::text[])"),
                  {QLatin1Char('{') + indexes.join(QLatin1Char(',')) + QLatin1Char('}')}),
            indexes.size());
  // Opening it again changes nothing and finds it current.
  pg_schema::prepare(db());
  EXPECT_EQ(pg_schema::version(db()), kSchemaVersion);
}

TEST_F(PgSchemaTest, EveryTablesRowsComeBackEqual) {
  pg_schema::prepare(db());
  forEachRowType([&]<class Row>(Tag<Row>) {
    const QString table = QLatin1String(TableTraits<Row>::name());
    const QStringList names = columnNames<Row>();
    for (const bool nulls : {false, true}) {
      const Row row = sampleRow<Row>(nulls ? 1 : 0, nulls);
      SCOPED_TRACE(QJsonDocument(toJson(row)).toJson(QJsonDocument::Compact).toStdString());
      const SqlValues values = rowToValues(row);
      ASSERT_EQ(db().exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                              .arg(table, quotedColumns(names), placeholders(names.size())),
                          values),
                1);
      const std::vector<SqlRow> back = db().query(
          QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"id\" = $1").arg(quotedColumns(names), table), {row.id});
      ASSERT_EQ(back.size(), 1u);
      EXPECT_EQ(back[0].values(), values);
      EXPECT_EQ(rowFromValues<Row>(back[0].values()), row);
    }
  });
}

TEST_F(PgSchemaTest, DefaultsNumberingAndReferencesBehaveAsInTheFile) {
  pg_schema::prepare(db());
  // The date default is the statement's time in whole seconds rounded down, as SQLite's
  // strftime('%s') gives it. Inserts go on until one has come in each half of a second, so a
  // default that rounds to the nearest second is caught whatever the clock says.
  bool early = false, late = false;
  for (int i = 1; i <= 100000 && !(early && late); ++i) {
    const SqlRow row = db().query(QStringLiteral("INSERT INTO \"invoices\" (\"party_id\") VALUES ($1) "
                                                 "RETURNING *, extract(epoch FROM statement_timestamp()) AS exact"),
                                  {7})[0];
    const Invoice invoice = rowFromValues<Invoice>(row.values());
    ASSERT_EQ(invoice.id, i);  // numbered from 1
    ASSERT_EQ(invoice.type, QStringLiteral("sale"));
    ASSERT_FALSE(invoice.isCredit);
    ASSERT_EQ(invoice.totalAmount, 0.0);
    const double exact = row.doubleValue(QStringLiteral("exact"));
    ASSERT_EQ(row.intValue(QStringLiteral("date")), qint64(std::floor(exact))) << exact;
    (exact - std::floor(exact) < 0.5 ? early : late) = true;
  }
  EXPECT_TRUE(early && late);
  const Product product = rowFromValues<Product>(
      db().query(QStringLiteral("INSERT INTO \"products\" (\"name\") VALUES ($1) RETURNING *"), {QStringLiteral("قند")})[0]
          .values());
  EXPECT_EQ(product.unit, QStringLiteral("عدد"));
  EXPECT_TRUE(product.isActive);
  // The file names its references without checking them; neither does the server book.
  EXPECT_EQ(db().exec(QStringLiteral("INSERT INTO \"invoice_items\" (\"invoice_id\", \"product_id\", \"qty\", "
                                     "\"unit_price\", \"line_total\") VALUES ($1, $2, 1, 1, 1)"),
                      {999, 999}),
            1);
  // A flag is 0 or 1, a required column is required, a user name is unique.
  EXPECT_THROW(db().exec(QStringLiteral("UPDATE \"products\" SET \"is_active\" = 2")), DataError);
  EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO \"products\" (\"code\") VALUES ('x')")), DataError);
  db().exec(QStringLiteral("INSERT INTO \"users\" (\"username\", \"password_hash\", \"role\") VALUES ('a', 'h', 'admin')"));
  EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO \"users\" (\"username\", \"password_hash\", \"role\") "
                                        "VALUES ('a', 'h', 'admin')")),
               DataError);
}

TEST_F(PgSchemaTest, ADatabaseThatIsNotThisProgramsBookIsRefusedUntouched) {
  const QString versionTable = QStringLiteral("CREATE TABLE \"%1\" (\"id\" bigint PRIMARY KEY, \"version\" bigint NOT NULL)")
                                   .arg(QLatin1String(pg_schema::kVersionTable));
  const QString setVersion =
      QStringLiteral("INSERT INTO \"%1\" VALUES (1, $1)").arg(QLatin1String(pg_schema::kVersionTable));
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"tables of the same names without a version",
       [&] { db().exec(QStringLiteral("CREATE TABLE \"products\" (\"id\" bigint)")); }},
      {"a newer program's book",
       [&] {
         db().exec(versionTable);
         db().exec(setVersion, {kSchemaVersion + 1});
       }},
      {"an older server book",
       [&] {
         db().exec(versionTable);
         db().exec(setVersion, {kSchemaVersion - 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec(QStringLiteral("DROP SCHEMA public CASCADE"));
    db().exec(QStringLiteral("CREATE SCHEMA public"));
    c.make();
    const qint64 tables = count(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"));
    try {
      pg_schema::prepare(db());
      ADD_FAILURE() << "prepared";
    } catch (const DataError& e) {
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("پایگاه داده\u200cی سرور"))) << e.what();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")), tables);
    EXPECT_FALSE(db().inTransaction());
  }
}

// The list a backup is checked against names every object a prepared book has, and nothing
// it lacks: an object added to prepare() and not to the list would make every backup refused.
TEST_F(PgSchemaTest, ObjectNamesNameEveryObjectOfAPreparedBook) {
  pg_schema::prepare(db());
  const auto names = [&](const char* sql) {
    QStringList out;
    for (const SqlRow& r : db().query(QString::fromLatin1(sql))) out << FieldType<QString>::fromSql(r.values().front());
    out.sort();
    return out.join(QLatin1Char(' ')).toStdString();
  };
  const auto sorted = [](QStringList list) {
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
  };
  const pg_schema::ObjectNames listed = pg_schema::objectNames();
  EXPECT_EQ(sorted(listed.tables),
            names("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
  EXPECT_EQ(sorted(listed.sequences),
            names("SELECT sequencename FROM pg_sequences WHERE schemaname = current_schema()"));
  EXPECT_EQ(sorted(listed.constraints),
            names("SELECT conname FROM pg_constraint WHERE connamespace = current_schema()::regnamespace "
                  "AND contype <> 'n'"));
  EXPECT_EQ(sorted(listed.indexes),
            names("SELECT indexname FROM pg_indexes i WHERE schemaname = current_schema() AND NOT EXISTS "
                  "(SELECT 1 FROM pg_constraint c WHERE c.conindid = (quote_ident(i.schemaname) || '.' || "
                  "quote_ident(i.indexname))::regclass)"));
  EXPECT_EQ(sorted(listed.functions),
            names("SELECT DISTINCT proname FROM pg_proc WHERE pronamespace = current_schema()::regnamespace"));
  EXPECT_EQ(sorted(listed.collations),
            names("SELECT collname FROM pg_collation WHERE collnamespace = current_schema()::regnamespace"));
  EXPECT_EQ(sorted(listed.triggers),
            names("SELECT DISTINCT tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                  "WHERE c.relnamespace = current_schema()::regnamespace AND NOT t.tgisinternal"));
}

TEST_F(PgSchemaTest, TillsPreparingTheSameFreshBookAtOnceAllSucceed) {
  constexpr int kTills = 4;
  std::vector<std::unique_ptr<PgConnection>> tills;
  for (int i = 0; i < kTills; ++i) tills.push_back(_db->connect());
  std::atomic<int> ready{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (auto& till : tills) {
    threads.emplace_back([&, c = till.get()] {
      ++ready;
      while (ready < kTills) std::this_thread::yield();
      try {
        pg_schema::prepare(*c);
      } catch (const std::exception& e) {
        ++failed;
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(pg_schema::version(db()), kSchemaVersion);
}

}  // namespace
