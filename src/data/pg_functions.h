// The functions the program's SQL calls that a PostgreSQL server lacks or spells otherwise,
// made on the server so the same statements run on both engines: SQLite's TOTAL, instr,
// ifnull and two-argument max and min, and the program's own search fold and note reading.
#pragma once

#include <QStringList>

namespace kalvora::data::pg_functions {

// CREATE OR REPLACE statements, safe to run again on a book that has them.
QStringList createStatements();

}  // namespace kalvora::data::pg_functions
