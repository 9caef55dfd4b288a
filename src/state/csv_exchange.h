// What the product and party CSV files share: the file stamp, the "Reports" folder, header matching, number cleaning and the import summary.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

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

// Called now and then during an import with the work done and the work in all: bytes of the
// file when it is read from a device, rows when they were parsed before.
using CsvProgress = std::function<void(qint64 done, qint64 total)>;

// The rows of a CSV file as an import takes them, the header first.
class CsvRows {
 public:
  virtual ~CsvRows() = default;
  // The next row; false at the end. Throws core::CsvError when the file is broken.
  virtual bool next(QStringList& row) = 0;
  virtual qint64 done() const = 0;
  virtual qint64 total() const = 0;

  // Rows parsed before: progress counts data rows.
  static std::unique_ptr<CsvRows> of(const std::vector<QStringList>& rows);
  // A file read as it is imported (core::CsvStreamReader): progress counts bytes.
  static std::unique_ptr<CsvRows> of(QIODevice& device);
};

// Local Gregorian "year-MM-dd_HH-mm" of `moment`, the year unpadded: 2024-03-09_07-05.
QString fileStamp(const QDateTime& moment);

// The folder "Reports" under the user's documents folder (not created here).
QString defaultReportsFolder();

// The index of the first header cell (from the left), lower-cased and trimmed, that is one
// of `names`; -1 when there is none. A byte-order mark counts as white space.
int findColumn(const QStringList& header, const QStringList& names);

// The trimmed cell at `column`, empty when the column is missing or the row is shorter.
QString cellAt(const QStringList& row, int column);

// A number cell: Persian and Arabic-Indic digits read as digits; "." and the Persian decimal
// mark "٫" are the decimal point; every other character but 0-9 and "-" is dropped (so ","
// and "٬" group thousands and vanish); the rest is read as a decimal number; 0 when nothing is
// left or the rest is not a finite number.
double cleanCsvNumber(const QString& cell);

// A code or mobile as the editors store it: Persian and Arabic-Indic digits become Latin ones.
QString latinDigits(const QString& text);

// Throws CsvImportError naming the separator when the header shows a file separated by ";" or
// tabs rather than commas; a caller that found no needed column asks this first.
void refuseOtherSeparators(const QStringList& header);

// Whole-number text of a CSV export, Latin digits, no grouping: truncated or rounded half
// away from zero.
QString csvWholeTruncated(double value);
QString csvWholeRounded(double value);

// "وارد کردن CSV تمام شد. " + added + `addedWords` + " (" ignored " سطر نادیده گرفته شد.)".
QString importSummary(const CsvImportResult& result, const QString& addedWords);

// What an import does with each data row: true when it added the row, false when it ignored it.
using CsvRowImport = std::function<bool(const QStringList& row)>;

// Reads the header and hands it to `prepare`, which refuses it (CsvImportError) or returns
// what to do with each data row; then imports every data row in one transaction. Throws
// CsvImportError "فایل CSV خالی است." when there is no data row. A broken file (core::CsvError,
// found wherever it is in the file) rolls the transaction back, so it adds nothing; any other
// failure of a row keeps the rows before it (they are committed) and is then rethrown.
CsvImportResult importCsvRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress,
                              const std::function<CsvRowImport(const QStringList& header)>& prepare);

}  // namespace kalvora::state
