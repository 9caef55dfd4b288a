// The functions the program's SQL calls, on the server book: each expression gives on
// PostgreSQL what it gives in the SQLite file, where the program registers or SQLite has them.
#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "data/app_database.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "core/persian_order.h"
#include "data/sql_functions.h"
#include "support/pg_test_database.h"
#include "support/temp_database.h"

using namespace kalvora::data;

namespace {

class PgFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    _pg = std::make_unique<PgTestDatabase>();
    pg_schema::prepare(_pg->connection());
  }
  PgConnection& pg() { return _pg->connection(); }
  // The expression's one value on each engine: `?` in SQLite, `$n` on the server.
  std::pair<SqlValue, SqlValue> both(const QString& sqliteSql, const QString& pgSql, const SqlValues& args = {}) {
    const std::vector<SqlRow> a = file.rawSelect(sqliteSql, args);
    return {a.front().values().front(), pg().scalar(pgSql, args)};
  }
  std::unique_ptr<PgTestDatabase> _pg;
  TempDatabase tmp;
  AppDatabase file{tmp.path()};
};

}  // namespace

TEST_F(PgFunctionsTest, SqliteAggregatesAndScalarsGiveTheSameValues) {
  file.execute("CREATE TEMP TABLE t (x REAL, n INTEGER)");
  pg().exec("CREATE TEMP TABLE t (x double precision, n bigint)");
  const struct {
    const char* sql;
  } cases[] = {
      {"SELECT total(x) FROM t"},  // no rows: 0.0, not NULL
      {"SELECT total(n) FROM t"},
      {"SELECT instr('کالا‌ها و کالا', 'و')"},
      {"SELECT instr('abc', 'z')"},
      {"SELECT ifnull(NULL, 5)"},
      {"SELECT ifnull(2.5, 5)"},
      {"SELECT max(2.5, 3)"},
      {"SELECT min(2.5, 3)"},
      {"SELECT max(1, NULL)"},
  };
  for (const auto& c : cases) {
    const auto [sqlite, server] = both(QString::fromUtf8(c.sql), QString::fromUtf8(c.sql));
    EXPECT_EQ(server, sqlite) << c.sql;
  }
  for (const auto* row : {"(1.5, 2)", "(NULL, NULL)", "(0.1, 9007199254740993)", "(0.2, -3)"}) {
    file.execute(QStringLiteral("INSERT INTO t VALUES %1").arg(QLatin1String(row)));
    pg().exec(QStringLiteral("INSERT INTO t VALUES %1").arg(QLatin1String(row)));
  }
  for (const char* sql : {"SELECT total(x) FROM t", "SELECT total(n) FROM t", "SELECT total(x * n) FROM t"}) {
    const auto [sqlite, server] = both(QString::fromUtf8(sql), QString::fromUtf8(sql));
    EXPECT_EQ(server, sqlite) << sql;
  }
}

// The search fold and the note reading against the program's own, on a table of cases and on
// seeded random notes (the seed is printed, and replays the run).
TEST_F(PgFunctionsTest, TheFoldAndTheNoteNumberAgreeWithTheProgramsOwn) {
  for (const QString& text : {QStringLiteral("Kalvora ABC"), QStringLiteral("علي ك۱۲۳"), QStringLiteral("٠١٢٣٤٥٦٧٨٩"),
                              QStringLiteral("حساب\u200cها"), QStringLiteral("ÄÖÜ Straße"), QString()}) {
    const auto [sqlite, server] = both(QStringLiteral("SELECT kalvora_fold(?)"), QStringLiteral("SELECT kalvora_fold($1)"),
                                       {text.isNull() ? SqlValue() : SqlValue(text)});
    EXPECT_EQ(server, sqlite) << text.toStdString();
    if (!text.isNull()) EXPECT_EQ(server, SqlValue(foldForSearch(text))) << text.toStdString();
  }

  const QString prefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");
  const QString suffix = QStringLiteral(" (ویرایش)");
  const QStringList middles = {"12", "0", "-3", "012", "+5", "1.0", "", " 12", "12 ", "9223372036854775807",
                               "9223372036854775808", "-9223372036854775808", "-0", "۱۲", "12" + suffix};
  // KALVORA_SEED replays a run.
  const unsigned seed = qEnvironmentVariableIsSet("KALVORA_SEED") ? qEnvironmentVariable("KALVORA_SEED").toUInt()
                                                                 : std::random_device{}();
  std::cout << "seed " << seed << '\n';
  std::mt19937 random(seed);
  QStringList notes;
  for (const QString& m : middles) notes << prefix + m << prefix + m + suffix << m;
  for (int i = 0; i < 200; ++i) {
    QString note = random() % 4 ? prefix : QString();
    const int digits = int(random() % 21);
    for (int d = 0; d < digits; ++d) note += QChar(char16_t(u'0' + random() % 10));
    if (random() % 3 == 0) note += suffix;
    notes << note;
  }
  for (const QString& note : notes) {
    const auto [sqlite, server] = both(QStringLiteral("SELECT kalvora_note_id(?, ?, ?)"),
                                       QStringLiteral("SELECT kalvora_note_id($1, $2, $3)"), {note, prefix, suffix});
    EXPECT_EQ(server, sqlite) << note.toStdString() << " (seed " << seed << ')';
  }
}

// The server's key of the Persian order is core's key byte for byte, on names written for the
// rules (hamza, Arabic forms, numbers in three scripts by value, joiners and marks skipped,
// Latin case folded) and on seeded random texts from the same letters (KALVORA_SEED replays).
TEST_F(PgFunctionsTest, ThePersianKeyIsTheProgramsOwn) {
  QStringList texts = {QString(), QStringLiteral("آب"), QStringLiteral("ءاب"), QStringLiteral("ؤ"), QStringLiteral("كيك"),
                       QStringLiteral("کتاب\u200cها"), QStringLiteral("شیر ۲ لیتری"), QStringLiteral("شیر 10 لیتری"),
                       QStringLiteral("شیر ٠٠٣"), QStringLiteral("Abc"), QStringLiteral("abd"), QStringLiteral("!x"),
                       QStringLiteral("مُربا"), QStringLiteral("ـکـ"), QStringLiteral("Ωmega é"), QStringLiteral("a\u202Bb"),
                       QStringLiteral("۰۰۰"), QStringLiteral("x\u00A0y")};
  const unsigned seed = qEnvironmentVariableIsSet("KALVORA_SEED") ? qEnvironmentVariable("KALVORA_SEED").toUInt()
                                                                 : std::random_device{}();
  std::cout << "persian key seed " << seed << " (replay with KALVORA_SEED=" << seed << ")\n";
  SCOPED_TRACE("KALVORA_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const QString letters = QStringLiteral("ءآاأإبپتثجچحخدذرزژسشصضطظعغفقکكگلمنوؤهةۀیيئ 0123456789۰۱۲۳۴۵۶۷۸۹٠١٢aZ-.\u200c\u064Eéß");
  for (int i = 0; i < 300; ++i) {
    QString t;
    const int n = int(random() % 12);
    for (int c = 0; c < n; ++c) t += letters[int(random() % unsigned(letters.size()))];
    texts << t;
  }
  for (const QString& t : texts) {
    const SqlValue key = pg().scalar(QStringLiteral("SELECT encode(kalvora_persian_key($1), 'hex')"), {t});
    EXPECT_EQ(FieldType<QString>::fromSql(key), QString::fromLatin1(kalvora::core::persianSortKey(t).toHex()))
        << t.toStdString();
  }
}

TEST_F(PgFunctionsTest, PreparingAgainKeepsTheFunctions) {
  pg_schema::prepare(pg());
  EXPECT_EQ(pg().scalar("SELECT kalvora_note_id('x42', 'x', '')"), SqlValue(qint64(42)));
}
