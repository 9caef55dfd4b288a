// The file's SQL in the server's dialect, where the two differ only in spelling: the engines'
// parameters (SQLite's ? and ?NNN, PostgreSQL's $1, $2, ...), SQLite's rowid, which in every
// table of the books is the id column, the 64-bit casts and SQLite's rounding. Literals, quoted
// names and comments are left as they are.
#pragma once

#include <QString>

namespace kalvora::data::sql_dialect {

// `sql` with each ? parameter numbered $1, $2, ... in order (?NNN as $NNN), the word rowid
// (any case) as "id", INTEGER as bigint, REAL as double precision, round as kalvora_round, and
// "temp"."x" as "x", and x COLLATE kalvora_persian as kalvora_persian_key(x). Throws DataError for a statement whose quote or comment is never closed.
QString toPostgres(const QString& sql);

}  // namespace kalvora::data::sql_dialect
