// libFuzzer target of the CSV reader: any bytes either read as rows or refuse with CsvError,
// and whatever is read writes back and reads again as the same rows.
#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

#include "core/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<QStringList> rows;
  try {
    rows = kalvora::core::readCsv(bytes);
  } catch (const kalvora::core::CsvError&) {
    return 0;
  }
  for (const QStringList& row : rows) {
    for (const QString& cell : row) {
      if (cell.size() > kalvora::core::CsvReader::kMaxCellLength) std::abort();
    }
  }
  // Rows of one empty cell are written as blank lines, which the reader skips by design.
  std::erase_if(rows, [](const QStringList& row) { return row.size() == 1 && row.front().isEmpty(); });
  if (kalvora::core::readCsv(kalvora::core::writeCsv(rows)) != rows) std::abort();
  return 0;
}
