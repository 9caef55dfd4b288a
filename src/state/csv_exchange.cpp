/*
 * Gives the CSV imports and exports their common ground: text helpers that find columns and clean
 * cells, and one import loop over rows from memory or from a device. The loop sees either source
 * only through CsvRows, takes the header first and lets the caller's `prepare` turn it into a
 * function for the data rows. The rows share one transaction, each inside its own savepoint. How a
 * failure leaves the loop decides the outcome: a row's exception is kept until the commit, while
 * one from reading or progress escapes and undoes the import.
 */
#include "state/csv_exchange.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/csv.h"
#include "core/number_utils.h"
#include "data/app_database.h"

namespace kalvora::state {

QString fileStamp(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  // The year goes in as a plain number because Qt's "yyyy" would pad it to four digits.
  return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd_HH-mm"));
}

QString defaultReportsFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Reports"));
}

int findColumn(const QStringList& header, const QStringList& names) {
  for (int i = 0; i < header.size(); ++i) {
    QString cell = header[i];
    // trimmed() does not count U+FEFF as white space, so a mark left in place would keep the first
    // column from being found. `names` must be lower case, as only the cell is lowered.
    cell.remove(QChar(0xFEFF));
    if (names.contains(cell.trimmed().toLower())) return i;
  }
  return -1;
}

QString cellAt(const QStringList& row, int column) {
  // Takes the -1 of findColumn as it is, so a caller can read an optional column without testing
  // for it.
  if (column < 0 || column >= row.size()) return {};
  return row[column].trimmed();
}

namespace {
constexpr char16_t kPersianDecimalMark = u'\u066B';  // "٫"

// Persian and Arabic-Indic digits count as the digits they are: a price typed as "۱۲۰۰۰۰" in a
// spreadsheet must not arrive as 0, nor a code typed "۱۰۲" escape the duplicate test of "102".
QChar latinDigit(QChar c) {
  if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) return QChar(u'0' + (c.unicode() - 0x06F0));
  if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) return QChar(u'0' + (c.unicode() - 0x0660));
  return c;
}
}  // namespace

QString latinDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = latinDigit(c);
  return out;
}

// Digits and the decimal mark are converted before the filter, which knows only ASCII: "۱۲٬۵۰۰٫۵"
// becomes "12500.5".
double cleanCsvNumber(const QString& cell) {
  QString kept;
  kept.reserve(cell.size());
  for (QChar c : cell) {
    c = latinDigit(c);
    if (c == kPersianDecimalMark) c = QLatin1Char('.');
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')) kept += c;
  }
  if (kept.isEmpty()) return 0;
  bool ok = false;
  const double value = kept.toDouble(&ok);
  // What the filter keeps may still be no number: "1-2" and "1.2.3" fail to parse and count as 0.
  return ok && std::isfinite(value) ? value : 0;
}

namespace {
QString wholeText(double whole) {
  if (!std::isfinite(whole)) return QStringLiteral("0");
  // Format 'f' writes large amounts out in full, where the default format would turn to an
  // exponent.
  return QString::number(whole + 0.0, 'f', 0);  // + 0.0 turns -0 into 0
}
}  // namespace

QString csvWholeTruncated(double value) { return wholeText(std::trunc(value)); }
QString csvWholeRounded(double value) { return wholeText(std::round(value)); }

QString importSummary(const CsvImportResult& result, const QString& addedWords) {
  const auto count = [](int n) { return core::toPersianDigits(QString::number(n)); };
  QString text = QStringLiteral("وارد کردن CSV تمام شد. ") + count(result.added) + addedWords;
  if (result.ignored > 0) text += QStringLiteral("(") + count(result.ignored) + QStringLiteral(" سطر نادیده گرفته شد.)");
  return text;
}

// Read with commas, such a header keeps its separators inside the cells, which is what gives it
// away. With neither found this returns normally, so the caller must still raise its own error.
void refuseOtherSeparators(const QStringList& header) {
  const auto holds = [&](QChar separator) {
    return std::any_of(header.begin(), header.end(), [&](const QString& cell) { return cell.contains(separator); });
  };
  static const QString tail = QStringLiteral(" جدا شده‌اند؛ ستون‌های فایل CSV باید با ویرگول (,) از هم جدا شوند.");
  if (holds(QLatin1Char(';'))) throw CsvImportError(QStringLiteral("ستون‌های این فایل با نقطه‌ویرگول (;)") + tail);
  if (holds(QLatin1Char('\t'))) throw CsvImportError(QStringLiteral("ستون‌های این فایل با تب") + tail);
}

namespace {

// Keeps a reference to the parsed rows, so they must outlive this reader.
class ParsedRows : public CsvRows {
 public:
  explicit ParsedRows(const std::vector<QStringList>& rows) : _rows(rows) {}
  bool next(QStringList& row) override {
    if (_next >= _rows.size()) return false;
    row = _rows[_next++];
    return true;
  }
  // The header is not counted: after it and one data row `_next` is 2 and one row is done. The
  // floor of 0 covers the time before the first read.
  qint64 done() const override { return std::max<qint64>(0, qint64(_next) - 1); }
  qint64 total() const override { return std::max<qint64>(0, qint64(_rows.size()) - 1); }

 private:
  const std::vector<QStringList>& _rows;
  std::size_t _next = 0;
};

class StreamedRows : public CsvRows {
 public:
  explicit StreamedRows(QIODevice& device) : _reader(device) {}
  bool next(QStringList& row) override { return _reader.next(row); }
  qint64 done() const override { return _reader.bytesRead(); }
  // Never less than the bytes read, so progress cannot pass its total when the device reports too
  // small a size.
  qint64 total() const override { return std::max(_reader.totalBytes(), _reader.bytesRead()); }

 private:
  core::CsvStreamReader _reader;
};

}  // namespace

std::unique_ptr<CsvRows> CsvRows::of(const std::vector<QStringList>& rows) { return std::make_unique<ParsedRows>(rows); }
std::unique_ptr<CsvRows> CsvRows::of(QIODevice& device) { return std::make_unique<StreamedRows>(device); }

CsvImportResult importCsvRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress,
                              const std::function<CsvRowImport(const QStringList& header)>& prepare) {
  QStringList header, row;
  if (progress) progress(0, rows.total());
  // Reads the header and the first data row before the transaction opens, so an empty file or a
  // header refused by `prepare` never touches the database.
  if (!rows.next(header) || !rows.next(row)) throw CsvImportError(QStringLiteral("فایل CSV خالی است."));
  const CsvRowImport importRow = prepare(header);

  // A thousand steps at most, however long the file: each step lets the window breathe.
  const qint64 step = std::max<qint64>(1, rows.total() / 1000);
  qint64 reported = 0;
  CsvImportResult result;
  std::exception_ptr failure;
  const auto body = [&] {
    // The first data row was already read by the emptiness test, so the loop imports before it
    // reads on.
    do {
      try {
        // Its own savepoint: a row the books refuse is undone alone, on either engine (the
        // server ends a whole transaction at a failed statement), and the rows before it stay.
        bool added = false;
        db.savepoint([&] { added = importRow(row); });
        // Counted only once the savepoint has returned, so a row that was undone is in neither
        // count.
        if (added) ++result.added;
        else ++result.ignored;
      } catch (...) {
        failure = std::current_exception();  // commit the rows before it, then report it
        return;
      }
      // Outside the inner try, so an exception from the callback is not taken for a row's failure:
      // it leaves the body and the transaction is rolled back. With 50000 parsed rows the step is
      // 50; below 2000 it is 1, a report for each row.
      if (progress && rows.done() - reported >= step) {
        reported = rows.done();
        progress(reported, rows.total());
      }
    } while (rows.next(row));  // a broken file throws here and rolls everything back
  };
  try {
    db.transaction(body);
  } catch (...) {
    if (failure) std::rethrow_exception(failure);  // the row's failure, not the commit's after it
    throw;
  }
  // The rows before the failed one are committed by now; the caller gets the exception and no
  // counts.
  if (failure) std::rethrow_exception(failure);
  // The last rows may fall short of a full step, so the end is reported separately.
  if (progress) progress(rows.total(), rows.total());
  return result;
}

}  // namespace kalvora::state
