// The table of contents of a server book's archive, as pg_restore --list prints it, held to
// the book's own objects: the schema the book is in, and the first object that is not the
// book's, named for the user.
#pragma once

#include <QString>
#include <optional>

#include "data/pg_schema.h"

namespace kalvora::state::server_dump {

// The schema holding the book in `list` (pg_restore --list's text): the one of its version
// table. Nothing when the archive holds no version table, so no server book.
std::optional<QString> bookSchema(const QString& list);

// Nothing when every entry of `list` is one of `names`' objects in `schema` (the archive's
// privileges are left out: nothing of an archive but its rows is ever used) and every table's
// rows are there; otherwise the Persian refusal naming the first object that is not.
std::optional<QString> tocProblem(const QString& list, const QString& schema, const data::pg_schema::ObjectNames& names);

}  // namespace kalvora::state::server_dump
