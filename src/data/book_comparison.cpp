// compareBooks(): both books walked side by side in id order, one table at a time, so a book of
// millions of rows is compared without being held in memory.
#include <sqlite3.h>

#include "data/book_transfer.h"
#include "data/book_transfer_format.h"

namespace kalvora::data {

namespace transfer {

namespace {

// Differences listed per table; the rest are counted.
constexpr int kDifferencesShown = 5;

// Lists a table's first differences in the caller's vector and only counts the rest. It keeps
// references to the table name and the vector, so both must outlive it.
class TableDifferences {
 public:
  TableDifferences(const QString& table, std::vector<QString>& out) : _table(table), _out(out) {}
  void add(const QString& text) {
    ++_found;
    if (_shown >= kDifferencesShown) return;
    ++_shown;
    _out.push_back(_table + QLatin1Char(' ') + text);
  }
  // The count of the differences not listed.
  void finish() {
    // With 8 differences found, 5 are listed and this line says 3 more; with 5 or fewer it adds
    // nothing.
    if (_found > _shown) _out.push_back(QStringLiteral("%1: %2 more differences").arg(_table).arg(_found - _shown));
  }

 private:
  const QString& _table;
  std::vector<QString>& _out;
  qint64 _found = 0;
  qint64 _shown = 0;
};

// A merge of two ascending id streams: the server pushes rows through the callback while the file
// side waits on its current row. With file ids 1, 2, 4 and server ids 1, 3, 4, it reports 2 as
// only in the file and 3 as only on the server, and compares 1 and 4 cell by cell.
void compareTable(sqlite3* file, PgConnection& server, const TransferTable& table, TableDifferences& differences,
                  ProgressCounter& progress) {
  const StatementHandle statement = prepareStatement(file, table.selectSql());
  sqlite3_stmt* st = statement.get();
  const std::size_t columns = table.columns.size();
  std::vector<Cell> fileCells(columns);
  std::vector<QString> unfit(columns);  // why a file value is not of its column's kind
  bool fileHas = false;
  auto stepFile = [&] {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      fileHas = false;
      return;
    }
    // A read error must not pass for the end of the table, or the remaining rows would be reported
    // as missing from the file.
    if (rc != SQLITE_ROW) throw sqliteFailure(file, rc);
    fileHas = true;
    for (std::size_t c = 0; c < columns; ++c) unfit[c] = readFileCell(st, int(c), table.columns[c].kind, fileCells[c]);
  };
  auto fileId = [&] { return fileCells[0].integer; };
  auto onlyInFile = [&] {
    // Reported before stepping, because the step overwrites the cells that hold this id.
    differences.add(QStringLiteral("id %1: only in the file").arg(fileId()));
    progress.add();
    stepFile();
  };

  // The callback compares against a file row already loaded, so the first one is read before the
  // copy starts.
  stepFile();
  CopyRowReader reader(table);
  server.copyOut(QStringLiteral("COPY (%1) TO STDOUT").arg(table.selectSql()), [&](const char* data, qsizetype size) {
    const std::vector<Cell>& serverCells = reader.read(data, size);
    const qint64 id = serverCells[0].integer;
    while (fileHas && fileId() < id) onlyInFile();
    // A matched pair counts once, and so does a row found on one side only.
    progress.add();
    // The file row is kept here: its id is higher and may match a later server row.
    if (!fileHas || fileId() != id) {
      differences.add(QStringLiteral("id %1: only on the server").arg(id));
      return;
    }
    for (std::size_t c = 1; c < columns; ++c) {
      const QString& name = table.columns[c].name;
      if (!unfit[c].isEmpty()) {
        differences.add(
            QStringLiteral("id %1: %2 in the file holds %3, not of the column's type").arg(id).arg(name, unfit[c]));
      } else if (!sameCell(fileCells[c], serverCells[c])) {
        differences.add(QStringLiteral("id %1: %2: file %3, server %4")
                            .arg(id)
                            .arg(name, describeCell(fileCells[c]), describeCell(serverCells[c])));
      }
    }
    stepFile();
  });
  while (fileHas) onlyInFile();
}

}  // namespace

// An empty result means no difference was found. Counters passed in `serverCounters` are used in
// place of the live ones, which can move on while the rows stay fixed.
std::vector<QString> compareOpenBooks(sqlite3* file, PgConnection& server,
                                      const std::map<QString, qint64>* serverCounters, const TransferProgress& progress,
                                      qint64 rowsTotal) {
  std::vector<QString> out;
  ProgressCounter counter(progress, TransferStep::Stage::Checking, rowsTotal);
  for (const TransferTable& table : bookTables()) {
    counter.startTable(table.name);
    TableDifferences differences(table.name, out);
    compareTable(file, server, table, differences, counter);
    const qint64 inFile = fileCounter(file, table.name);
    const auto known = serverCounters ? serverCounters->find(table.name) : std::map<QString, qint64>::const_iterator();
    const qint64 onServer =
        serverCounters && known != serverCounters->end() ? known->second : serverCounter(server, table.name);
    // Goes through the same cap as the rows, so it has to come before finish().
    if (inFile != onServer) differences.add(QStringLiteral("id counter: file %1, server %2").arg(inFile).arg(onServer));
    differences.finish();
  }
  counter.finish();
  return out;
}

}  // namespace transfer

std::vector<QString> compareBooks(const QString& sqlitePath, PgConnection& server) {
  const transfer::SqliteHandle file = transfer::openFileBook(sqlitePath);
  std::vector<QString> out;
  // Read before the transaction opens. PostgreSQL refuses to change the isolation level once a
  // transaction has run a query, so a nested call keeps the outer one's level.
  const bool outermost = !server.inTransaction();
  server.transaction([&] {
    // One moment of the server book for every table, as of the file.
    if (outermost) server.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    out = transfer::compareOpenBooks(file.get(), server, nullptr, {}, 0);
  });
  return out;
}

}  // namespace kalvora::data
