// What the product and party CSV files share: the file stamp, the "Reports" folder, header matching, number cleaning and the import summary.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

// A CSV file refused as a whole (no data rows, a needed column missing); the text is the
// Persian sentence the user reads.
class CsvImportError : public std::runtime_error {
 public:
  explicit CsvImportError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

struct CsvImportResult {
  int added = 0;
  int ignored = 0;
  friend bool operator==(const CsvImportResult&, const CsvImportResult&) = default;
};

// Called now and then during an import with the rows handled and the rows in the file.
using CsvProgress = std::function<void(qsizetype done, qsizetype total)>;

// Local Gregorian "year-MM-dd_HH-mm" of `moment`, the year unpadded: 2024-03-09_07-05.
QString fileStamp(const QDateTime& moment);

// The folder "Reports" under the user's documents folder (not created here).
QString defaultReportsFolder();

// The index of the first header cell (from the left), lower-cased and trimmed, that is one
// of `names`; -1 when there is none. A byte-order mark counts as white space.
int findColumn(const QStringList& header, const QStringList& names);

// The trimmed cell at `column`, empty when the column is missing or the row is shorter.
QString cellAt(const QStringList& row, int column);

// A number cell: Persian and Arabic-Indic digits read as digits, every other character but
// 0-9, "." and "-" dropped, then read as a decimal
// number; 0 when nothing is left or the rest is not a finite number.
double cleanCsvNumber(const QString& cell);

// Whole-number text of a CSV export, Latin digits, no grouping: truncated or rounded half
// away from zero.
QString csvWholeTruncated(double value);
QString csvWholeRounded(double value);

// "وارد کردن CSV تمام شد. " + added + `addedWords` + " (" ignored " سطر نادیده گرفته شد.)".
QString importSummary(const CsvImportResult& result, const QString& addedWords);

// Runs `importRow` on every row after the header, in one transaction; `importRow` gives true
// when it added the row, false when it ignored it. A failure keeps the rows added before it
// (they are committed) and is then rethrown.
CsvImportResult importDataRows(data::AppDatabase& db, const std::vector<QStringList>& rows, const CsvProgress& progress,
                               const std::function<bool(const QStringList& row)>& importRow);

}  // namespace kalvora::state
