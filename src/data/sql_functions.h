// SQL functions the program registers on its connection: the search fold of the lists and the
// Persian order of names.
#pragma once

#include <QString>

struct sqlite3;

namespace kalvora::data {

// The search fold: lower case, Persian and Arabic-Indic digits made Latin, Arabic yeh and kaf
// made Persian. Lists compare a folded needle with kalvora_fold(column) so "۱۲" finds "12",
// "AB" finds "ab" and "كيك" finds "کیک".
QString foldForSearch(const QString& text);

// Registers kalvora_fold(text) on `db` (deterministic; NULL stays NULL) and the collation
// kalvora_persian, the Persian alphabetical order of core::comparePersian, and the collation
// kalvora_code_units, the order of QString's operator< (UTF-16 code units), and
// kalvora_note_id(note, prefix, suffix): the integer a note written as prefix + number (+ suffix)
// carries, or NULL (the notes a posting writes to tie a document to another).
void registerSqlFunctions(sqlite3* db);

}  // namespace kalvora::data
