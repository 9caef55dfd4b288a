// The server book's backups as PostgreSQL's own tools write and read them (pg_dump's custom
// format, pg_restore), run as programs with argument lists: finding the tools, writing an
// archive, and loading an archive's rows as data into a prepared book. No statement an archive
// holds is ever run: only its rows are read, strictly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/pg_schema.h"

namespace kalvora::data {
class PgConnection;
}

namespace kalvora::state::server_dump {

// Called again and again while a tool runs or rows are loaded; a throw stops the work (the
// tool is ended) and passes on.
using Tick = std::function<void()>;

// The program `name` (pg_dump, pg_restore) of the newest PostgreSQL found: Debian keeps each
// major version's in <versionedRoot>/<major>/bin, highest major first; then PATH. A newer
// pg_dump reads older servers and a newer pg_restore older archives, never the other way.
// Empty when there is none.
QString findTool(const QString& name, const QString& versionedRoot = QStringLiteral("/usr/lib/postgresql"));

// Runs the tool `name` with `arguments` (a list: nothing passes through a shell) and gives what
// it wrote to its output. Throws BackupError: the tool missing, or its failure as
// "<what> (<its own error text>)."
QByteArray runTool(const QString& name, const QStringList& arguments, const QString& what, const Tick& tick);

// Writes a custom-format archive of the database `conninfo` names to `target`: beside it first,
// owner-only, flushed, then renamed over it; a failure leaves nothing under either name.
// `extraArguments` go to pg_dump as they are (a snapshot to dump). The caller has opened a
// data::PgConnection with `conninfo` first, which refuses a password written in it. Throws
// BackupError naming `what` did not happen.
void dumpTo(const QString& conninfo, const QString& target, const QStringList& extraArguments, const QString& what,
            const Tick& tick);

// The schema version the archive's version table holds. Throws BackupError when it holds
// anything but the one row the program writes.
int archiveVersion(const QString& archive, const Tick& tick);

// Copies the rows of the described tables and the values of their id counters from the archive
// into the book on `db`, whose tables are there and empty; the rows of the book's other tables
// (the version, tables kept by the server itself) are left out. Throws BackupError for an
// archive holding anything else, data::DataError for rows the book's tables refuse.
void loadRows(data::PgConnection& db, const QString& archive, const Tick& tick);

// Nothing when the book on `db` can be worked with: an active manager with a password this
// program could check, and every id counter past its table's ids; otherwise the Persian reason.
std::optional<QString> bookProblem(data::PgConnection& db);

}  // namespace kalvora::state::server_dump
