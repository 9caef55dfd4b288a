#include <gtest/gtest.h>

#include "data/database_error.h"
#include "data/sql_dialect.h"

using kalvora::data::DataError;
using kalvora::data::sql_dialect::toPostgres;

// Parameters are numbered and rowid named as the id, everywhere but inside literals, quoted
// names and comments.
TEST(SqlDialect, ParametersAndRowidOutsideLiteralsNamesAndComments) {
  const struct {
    const char* file;
    const char* server;
  } cases[] = {
      {"SELECT * FROM t WHERE a = ? AND b > ?", "SELECT * FROM t WHERE a = $1 AND b > $2"},
      {"SELECT '?', 'it''s ?', ? FROM t", "SELECT '?', 'it''s ?', $1 FROM t"},
      {"SELECT \"odd?name\" FROM t WHERE x=?", "SELECT \"odd?name\" FROM t WHERE x=$1"},
      {"SELECT rowid, ROWID, myrowid, rowid_x FROM t WHERE rowid=?",
       "SELECT \"id\", \"id\", myrowid, rowid_x FROM t WHERE \"id\"=$1"},
      {"SELECT 1 -- a ? in a comment\nFROM t WHERE a=?", "SELECT 1 -- a ? in a comment\nFROM t WHERE a=$1"},
      {"SELECT /* ? rowid */ ?", "SELECT /* ? rowid */ $1"},
      {"SELECT 'حساب‌ها ?' || ? || kalvora_fold(?)", "SELECT 'حساب‌ها ?' || $1 || kalvora_fold($2)"},
      {"SELECT 8 - 2", "SELECT 8 - 2"},
      {"SELECT ?2, ?1, ?2 LIMIT ?3", "SELECT $2, $1, $2 LIMIT $3"},
      {"SELECT ?1, ?", "SELECT $1, $2"},
      {"SELECT CAST(CAST(ROUND(\"a\") AS INTEGER) AS TEXT), CAST(x AS real), 'REAL round'",
       "SELECT CAST(CAST(kalvora_round(\"a\") AS bigint) AS TEXT), CAST(x AS double precision), 'REAL round'"},
      {"SELECT \"integer\", integers, rounded FROM t", "SELECT \"integer\", integers, rounded FROM t"},
      {"SELECT 1 ORDER BY \"products\".\"name\" COLLATE kalvora_persian, name collate KALVORA_PERSIAN DESC, d COLLATE kalvora_code_units",
       "SELECT 1 ORDER BY kalvora_persian_key(\"products\".\"name\"), kalvora_persian_key(name) DESC, kalvora_code_units_key(d) COLLATE \"C\""},
      {"SELECT \"balance\" FROM \"temp\".\"totals\", 'temp', \"temp\"", "SELECT \"balance\" FROM \"totals\", 'temp', \"temp\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toPostgres(QString::fromUtf8(c.file)), QString::fromUtf8(c.server)) << c.file;
}

TEST(SqlDialect, AStatementLeftOpenIsRefused) {
  for (const char* sql : {"SELECT 'open ?", "SELECT \"open", "SELECT /* open ?"})
    EXPECT_THROW(toPostgres(QString::fromUtf8(sql)), DataError) << sql;
}
