// The CSV dialect of our product and party files: RFC 4180 quoting, UTF-8 with a byte-order mark, CR LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>
#include <vector>

class QIODevice;

namespace kalvora::core {

// A file that cannot be read as CSV; the text is a Persian sentence the user reads.
class CsvError : public std::runtime_error {
 public:
  explicit CsvError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// Cells are separated by ","; a cell may be enclosed in double quotes, inside which "," and
// line breaks are kept and "" stands for one quote. A row ends at CR LF, LF or a lone CR;
// lines with no character at all are skipped. Quotes inside an unquoted cell, or text after a
// closing quote, are kept as they are. Both readers throw CsvError for a quote left open at the
// end of the text and for a cell longer than kMaxCellLength.
inline constexpr qsizetype kMaxCsvCellLength = 100000;

// Reads rows one at a time from decoded text in memory.
class CsvReader {
 public:
  static constexpr qsizetype kMaxCellLength = kMaxCsvCellLength;

  explicit CsvReader(QStringView text) : _text(text) {}

  // The next row into `row`; false at the end of the text.
  bool next(QStringList& row);
  // Characters consumed so far, out of size().
  qsizetype position() const { return _pos; }
  qsizetype size() const { return _text.size(); }
  // The 1-based line on which the row returned last began.
  int lineNumber() const { return _rowLine; }

 private:
  QStringView _text;
  qsizetype _pos = 0;
  int _line = 1;
  int _rowLine = 0;
};

// Reads rows one at a time straight from a file, decoding UTF-8 strictly as it goes, so a file
// of any size costs only its current chunk and row in memory. A leading byte-order mark is
// dropped. Throws CsvError as CsvReader does, and when the bytes are not valid UTF-8 (found
// where they are read, so rows before them have been returned already).
class CsvStreamReader {
 public:
  static constexpr qsizetype kChunkBytes = 64 * 1024;

  // `device` is open for reading and outlives the reader.
  explicit CsvStreamReader(QIODevice& device, qsizetype chunkBytes = kChunkBytes);

  bool next(QStringList& row);
  // Bytes taken from the device so far, and its size (0 when it has none, such as a pipe).
  qint64 bytesRead() const { return _bytesRead; }
  qint64 totalBytes() const { return _totalBytes; }
  int lineNumber() const { return _rowLine; }

 private:
  // Decodes at least `bytes` more bytes into the buffer; false once the device is exhausted.
  bool _readMore(qsizetype bytes);

  QIODevice& _device;
  qsizetype _chunkBytes;
  qint64 _bytesRead = 0;
  qint64 _totalBytes = 0;
  QString _buffer;
  qsizetype _pos = 0;
  QByteArray _pending;  // the start of a character cut by the chunk's end
  bool _atEnd = false;
  bool _started = false;
  int _line = 1;
  int _rowLine = 0;
};

// Largest file the import reads; anything bigger is refused before it is loaded.
inline constexpr qint64 kMaxCsvFileBytes = 256LL * 1024 * 1024;

// Strict UTF-8 decoding; a leading byte-order mark is dropped. Throws CsvError when the bytes
// are not valid UTF-8.
QString decodeCsvText(const QByteArray& bytes);

// Every row of `bytes` (decodeCsvText, then CsvReader).
std::vector<QStringList> readCsv(const QByteArray& bytes);

// One field as written: enclosed in quotes (inner quotes doubled) only when it holds a comma,
// a quote, a CR or a LF.
QString csvField(const QString& value);

// The file bytes: byte-order mark EF BB BF, then the rows, fields joined by "," and every row
// ended by CR LF, in UTF-8.
QByteArray writeCsv(const std::vector<QStringList>& rows);

}  // namespace kalvora::core
