#include "data/pg_functions.h"

namespace kalvora::data::pg_functions {

QStringList createStatements() {
  return {
      // The Persian order of names, as the file's collation orders them: punctuation and spaces,
      // then the Persian letters (Arabic forms with their Persian letters), then numbers by their
      // value in any script, then Latin letters. ICU's, so an index can serve it.
      QStringLiteral("CREATE COLLATION IF NOT EXISTS kalvora_persian "
                     "(provider = icu, locale = 'fa-u-kn-true-kr-arab-digit-latn')"),
      // The order of code units, which the statements ask for where texts must sort as they
      // compare in the program; UTF-8 bytes order alike but for characters beyond U+FFFF.
      QStringLiteral("CREATE COLLATION IF NOT EXISTS kalvora_code_units FROM \"C\""),
      // SQLite's round(): a half goes away from zero (the server's own goes to the even one).
      QStringLiteral("CREATE OR REPLACE FUNCTION kalvora_round(double precision) RETURNS double precision "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
                     "'SELECT CASE WHEN $1 >= 0 THEN trunc($1 + 0.5) ELSE -trunc(0.5 - $1) END'"),
      // TOTAL: the sum as a double, 0.0 over no rows or only NULLs (SUM gives NULL there).
      QStringLiteral("CREATE OR REPLACE AGGREGATE total(double precision) "
                     "(SFUNC = float8pl, STYPE = double precision, INITCOND = '0')"),
      QStringLiteral("CREATE OR REPLACE FUNCTION kalvora_total_step(double precision, bigint) "
                     "RETURNS double precision LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                     "AS 'SELECT $1 + $2::double precision'"),
      QStringLiteral("CREATE OR REPLACE AGGREGATE total(bigint) "
                     "(SFUNC = kalvora_total_step, STYPE = double precision, INITCOND = '0')"),
      // instr: the 1-based place of the first occurrence, 0 when there is none, in characters.
      QStringLiteral("CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT strpos($1, $2)'"),
      QStringLiteral("CREATE OR REPLACE FUNCTION ifnull(anycompatible, anycompatible) RETURNS anycompatible "
                     "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT coalesce($1, $2)'"),
      // The scalar max and min of two values (the aggregates take one); NULL with a NULL, as in SQLite.
      QStringLiteral("CREATE OR REPLACE FUNCTION max(anycompatible, anycompatible) RETURNS anycompatible "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT greatest($1, $2)'"),
      QStringLiteral("CREATE OR REPLACE FUNCTION min(anycompatible, anycompatible) RETURNS anycompatible "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT least($1, $2)'"),
      // The search fold, as the file's: lower case (ICU's, for every script), Persian digits as
      // ASCII, and the Arabic yeh and kaf as the Persian letters.
      QStringLiteral("CREATE OR REPLACE FUNCTION kalvora_fold(text) RETURNS text "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
                     "$f$SELECT translate(lower($1 COLLATE \"und-x-icu\"), "
                     "'\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9\u064A\u0643', "
                     "'0123456789\u06CC\u06A9')$f$"),
      // The number a note written as prefix + number (+ suffix) carries, when the part between is
      // an integer's own decimal text; NULL otherwise. Step by step in PL/pgSQL, so nothing is
      // cast before it is known to be a number.
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION kalvora_note_id(note text, prefix text, suffix text) RETURNS bigint "
          "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$\n"
          "DECLARE rest text;\n"
          "BEGIN\n"
          "  IF note IS NULL OR NOT starts_with(note, coalesce(prefix, '')) THEN RETURN NULL; END IF;\n"
          "  rest := substr(note, length(coalesce(prefix, '')) + 1);\n"
          "  IF coalesce(suffix, '') <> '' AND length(note) >= length(coalesce(prefix, '')) + length(suffix)\n"
          "     AND right(note, length(suffix)) = suffix THEN\n"
          "    rest := left(rest, length(rest) - length(suffix));\n"
          "  END IF;\n"
          "  IF rest !~ '^(0|-?[1-9][0-9]{0,18})$' THEN RETURN NULL; END IF;\n"
          "  IF rest::numeric NOT BETWEEN -9223372036854775808 AND 9223372036854775807 THEN RETURN NULL; END IF;\n"
          "  RETURN rest::bigint;\n"
          "END\n$f$"),
  };
}

}  // namespace kalvora::data::pg_functions
