#include "state/csv_exchange.h"

#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <exception>

#include "data/app_database.h"

namespace kalvora::state {

QString fileStamp(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd_HH-mm"));
}

QString defaultReportsFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Reports"));
}

int findColumn(const QStringList& header, const QStringList& names) {
  for (int i = 0; i < header.size(); ++i) {
    QString cell = header[i];
    cell.remove(QChar(0xFEFF));
    if (names.contains(cell.trimmed().toLower())) return i;
  }
  return -1;
}

QString cellAt(const QStringList& row, int column) {
  if (column < 0 || column >= row.size()) return {};
  return row[column].trimmed();
}

double cleanCsvNumber(const QString& cell) {
  QString kept;
  kept.reserve(cell.size());
  for (QChar c : cell) {
    // Persian and Arabic-Indic digits count as the digits they are: a price typed as
    // "۱۲۰۰۰۰" in a spreadsheet must not arrive as 0.
    if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) c = QChar(u'0' + (c.unicode() - 0x06F0));
    else if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')) kept += c;
  }
  if (kept.isEmpty()) return 0;
  bool ok = false;
  const double value = kept.toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0;
}

namespace {
QString wholeText(double whole) {
  if (!std::isfinite(whole)) return QStringLiteral("0");
  return QString::number(whole + 0.0, 'f', 0);  // + 0.0 turns -0 into 0
}
}  // namespace

QString csvWholeTruncated(double value) { return wholeText(std::trunc(value)); }
QString csvWholeRounded(double value) { return wholeText(std::round(value)); }

QString importSummary(const CsvImportResult& result, const QString& addedWords) {
  QString text = QStringLiteral("وارد کردن CSV تمام شد. ") + QString::number(result.added) + addedWords;
  if (result.ignored > 0) text += QStringLiteral("(") + QString::number(result.ignored) + QStringLiteral(" سطر نادیده گرفته شد.)");
  return text;
}

CsvImportResult importDataRows(data::AppDatabase& db, const std::vector<QStringList>& rows, const CsvProgress& progress,
                               const std::function<bool(const QStringList& row)>& importRow) {
  const qsizetype total = qsizetype(rows.size()) - 1;
  CsvImportResult result;
  std::exception_ptr failure;
  auto body = [&] {
    try {
      for (qsizetype i = 1; i < qsizetype(rows.size()); ++i) {
        if (progress && i % 500 == 0) progress(i - 1, total);
        if (importRow(rows[std::size_t(i)])) ++result.added;
        else ++result.ignored;
      }
    } catch (...) {
      failure = std::current_exception();  // commit the rows before it, then report it
    }
  };
  try {
    db.transaction(body);
  } catch (...) {
    if (failure) std::rethrow_exception(failure);
    throw;
  }
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(total, total);
  return result;
}

}  // namespace kalvora::state
