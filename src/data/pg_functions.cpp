#include "data/pg_functions.h"

namespace kalvora::data::pg_functions {

namespace {

QString noteIdFunction() {
  const QString prefix = QStringLiteral("coalesce(prefix, '')");
  const QString rest =
      QStringLiteral("(CASE WHEN coalesce(suffix, '') <> '' AND length(note) >= length(%1) + length(suffix) "
                     "AND right(note, length(suffix)) = suffix "
                     "THEN substr(note, length(%1) + 1, length(note) - length(%1) - length(suffix)) "
                     "ELSE substr(note, length(%1) + 1) END)")
          .arg(prefix);
  return QStringLiteral("CREATE OR REPLACE FUNCTION kalvora_note_id(note text, prefix text, suffix text) RETURNS bigint "
                        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$SELECT CASE "
                        "WHEN note IS NULL OR NOT starts_with(note, %1) THEN NULL "
                        "WHEN %2 !~ '^(0|-?[1-9][0-9]{0,18})$' THEN NULL "
                        "WHEN %2::numeric NOT BETWEEN -9223372036854775808 AND 9223372036854775807 THEN NULL "
                        "ELSE %2::bigint END$f$")
      .arg(prefix, rest);
}

}  // namespace

QStringList createStatements() {
  return {
      // The Persian order of names, exactly as the file's collation and the lists' order in memory
      // have it (core's persianSortKey): one key per text, compared byte by byte, so an index on
      // the key serves a list ordered by name. ICU's Persian order differs from it (hamza, the
      // numbers' place, ties) and a list read from memory must agree with the same list in SQL.
      QStringLiteral(
          "CREATE OR REPLACE FUNCTION kalvora_persian_key(t text) RETURNS bytea "
          "LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $f$\n"
          "DECLARE\n"
          "  c text[] := string_to_array(t, NULL);\n"
          "  n int := coalesce(array_length(c, 1), 0);\n"
          "  i int := 1; cp int; d int; cls int; w int; cnt int; k text := ''; digs text;\n"
          "BEGIN\n"
          "  WHILE i <= n LOOP\n"
          "    cp := ascii(c[i]); i := i + 1;\n"
          "    IF cp BETWEEN 1611 AND 1631 OR cp IN (1648, 1600, 65279) OR cp BETWEEN 8203 AND 8207\n"
          "       OR cp BETWEEN 8234 AND 8238 OR cp BETWEEN 8294 AND 8297 THEN CONTINUE; END IF;\n"
          "    d := CASE WHEN cp BETWEEN 48 AND 57 THEN cp - 48 WHEN cp BETWEEN 1776 AND 1785 THEN cp - 1776\n"
          "              WHEN cp BETWEEN 1632 AND 1641 THEN cp - 1632 ELSE -1 END;\n"
          "    IF d >= 0 THEN\n"
          "      cnt := 0; digs := '';\n"
          "      LOOP\n"
          "        IF d <> 0 OR cnt > 0 THEN cnt := cnt + 1; digs := digs || lpad(to_hex(d), 2, '0'); END IF;\n"
          "        EXIT WHEN i > n;\n"
          "        cp := ascii(c[i]);\n"
          "        d := CASE WHEN cp BETWEEN 48 AND 57 THEN cp - 48 WHEN cp BETWEEN 1776 AND 1785 THEN cp - 1776\n"
          "                  WHEN cp BETWEEN 1632 AND 1641 THEN cp - 1632 ELSE -1 END;\n"
          "        EXIT WHEN d < 0;\n"
          "        i := i + 1;\n"
          "      END LOOP;\n"
          "      k := k || '03' || lpad(to_hex(cnt), 8, '0') || digs;\n"
          "      CONTINUE;\n"
          "    END IF;\n"
          "    w := CASE WHEN cp IN (1569) THEN 1 WHEN cp IN (1570) THEN 2 WHEN cp IN (1575, 1571, 1573, 1649) THEN 3 WHEN cp IN (1576) THEN 4 WHEN cp IN (1662) THEN 5 WHEN cp IN (1578) THEN 6 WHEN cp IN (1579) THEN 7 WHEN cp IN (1580) THEN 8 WHEN cp IN (1670) THEN 9 WHEN cp IN (1581) THEN 10 WHEN cp IN (1582) THEN 11 WHEN cp IN (1583) THEN 12 WHEN cp IN (1584) THEN 13 WHEN cp IN (1585) THEN 14 WHEN cp IN (1586) THEN 15 WHEN cp IN (1688) THEN 16 WHEN cp IN (1587) THEN 17 WHEN cp IN (1588) THEN 18 WHEN cp IN (1589) THEN 19 WHEN cp IN (1590) THEN 20 WHEN cp IN (1591) THEN 21 WHEN cp IN (1592) THEN 22 WHEN cp IN (1593) THEN 23 WHEN cp IN (1594) THEN 24 WHEN cp IN (1601) THEN 25 WHEN cp IN (1602) THEN 26 WHEN cp IN (1705, 1603, 1706) THEN 27 WHEN cp IN (1711) THEN 28 WHEN cp IN (1604) THEN 29 WHEN cp IN (1605) THEN 30 WHEN cp IN (1606) THEN 31 WHEN cp IN (1608, 1572) THEN 32 WHEN cp IN (1607, 1577, 1728, 1729) THEN 33 WHEN cp IN (1740, 1610, 1609, 1574) THEN 34 ELSE 0 END;\n"
          "    IF w > 0 THEN cls := 1;\n"
          "    ELSIF cp BETWEEN 65 AND 90 OR cp BETWEEN 97 AND 122 THEN cls := 3; w := cp | 32;\n"
          "    ELSIF cp < 192 OR cp BETWEEN 8192 AND 8303 OR cp IN (1548, 1563, 1567, 1642, 1643, 1644, 1645, 1748, 12288)\n"
          "      THEN cls := 0; w := cp;\n"
          "    ELSE cls := 4; w := ascii(lower(chr(cp) COLLATE \"und-x-icu\"));\n"
          "    END IF;\n"
          "    k := k || lpad(to_hex(cls + 1), 2, '0') || lpad(to_hex(w), 6, '0');\n"
          "  END LOOP;\n"
          "  RETURN decode(k || '00', 'hex') || convert_to(t, 'UTF8');\n"
          "END\n$f$"),
      // The order of UTF-16 code units (QString's), which the statements ask for where texts must
      // sort as they compare in the program: in the "C" order of code points once each character
      // from U+E000 to U+FFFF follows U+10FFFF, so that it sorts after those beyond U+FFFF.
      QStringLiteral("CREATE OR REPLACE FUNCTION kalvora_code_units_key(text) RETURNS text "
                     "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
                     "$f$SELECT regexp_replace($1, '([\uE000-\uFFFF])', chr(1114111) || '\\1', 'g')$f$"),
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
      // an integer's own decimal text; NULL otherwise. One SQL expression, which the planner
      // writes into the statement that calls it (a day close tests every payment of the day);
      // the nested CASEs cast nothing before it is known to be a number.
      noteIdFunction(),
  };
}

}  // namespace kalvora::data::pg_functions
