#include "core/csv.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

#include "core/number_utils.h"

namespace kalvora::core {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

QString tooLong(int line) {
  return QStringLiteral("خانه‌ای در سطر %1 فایل CSV بیش از حد بلند است.").arg(toPersianDigits(QString::number(line)));
}

enum class RowEnd { Row, End, NeedMore };

// Parses the row starting at `pos`. When more text may follow (`final` false), a row that runs
// into the end of `text` gives NeedMore and leaves `pos` and `line` as they were, so the caller
// can read on and parse the row again whole.
RowEnd parseRow(QStringView text, bool final, qsizetype& pos, int& line, int& rowLine, QStringList& row) {
  row.clear();
  const qsizetype n = text.size();
  qsizetype p = pos;
  int l = line;
  // Blank lines carry no row.
  while (p < n && (text[p] == kLf || text[p] == kCr)) {
    if (text[p] == kCr && p + 1 >= n && !final) return RowEnd::NeedMore;  // CR LF may be cut
    if (text[p] == kCr && p + 1 < n && text[p + 1] == kLf) ++p;
    ++p;
    ++l;
  }
  if (p >= n) {
    if (!final) return RowEnd::NeedMore;
    pos = p;
    line = l;
    return RowEnd::End;
  }
  const int startLine = l;

  QString cell;
  auto endCell = [&] {
    row.append(cell);
    cell.clear();
  };
  auto append = [&](QStringView part) {
    if (cell.size() + part.size() > kMaxCsvCellLength) throw CsvError(tooLong(startLine));
    cell.append(part);
  };

  while (true) {
    if (p < n && text[p] == kQuote) {
      // A quoted cell: runs to the quote that is not doubled.
      const int openedOn = l;
      ++p;
      while (true) {
        const qsizetype q = text.indexOf(kQuote, p);
        if (q < 0 || (q + 1 >= n && !final)) {
          if (!final) return RowEnd::NeedMore;
          throw CsvError(QStringLiteral("نقل‌قولی که در سطر %1 فایل CSV باز شده بسته نشده است.").arg(toPersianDigits(QString::number(openedOn))));
        }
        const QStringView part = text.sliced(p, q - p);
        l += int(part.count(kLf)) + int(part.count(kCr)) - int(part.count(u"\r\n"));
        append(part);
        p = q + 1;
        if (p < n && text[p] == kQuote) {
          append(u"\"");
          ++p;
          continue;
        }
        break;
      }
    }
    // Unquoted text, or what follows a closing quote, up to the end of the cell.
    qsizetype end = p;
    while (end < n) {
      const char16_t c = text[end].unicode();
      if (c == kComma || c == kLf || c == kCr) break;
      ++end;
    }
    if (end >= n && !final) return RowEnd::NeedMore;
    append(text.sliced(p, end - p));
    p = end;
    if (p >= n) {
      endCell();
      break;
    }
    const char16_t c = text[p].unicode();
    if (c == kCr && p + 1 >= n && !final) return RowEnd::NeedMore;
    ++p;
    endCell();
    if (c == kComma) continue;
    if (c == kCr && p < n && text[p] == kLf) ++p;
    ++l;
    break;
  }
  pos = p;
  line = l;
  rowLine = startLine;
  return RowEnd::Row;
}

// The length of the longest start of `bytes` that does not end inside a UTF-8 sequence.
qsizetype wholeCharacters(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const qsizetype length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    return i + length > n ? i : n;
  }
  return n;  // invalid either way; the decoder says so
}

QString notUtf8() { return QStringLiteral("فایل با کدگذاری UTF-8 ذخیره نشده است."); }

}  // namespace

bool CsvReader::next(QStringList& row) {
  return parseRow(_text, true, _pos, _line, _rowLine, row) == RowEnd::Row;
}

CsvStreamReader::CsvStreamReader(QIODevice& device, qsizetype chunkBytes)
    : _device(device), _chunkBytes(std::max<qsizetype>(1, chunkBytes)), _totalBytes(device.isSequential() ? 0 : device.size()) {}

bool CsvStreamReader::next(QStringList& row) {
  while (true) {
    switch (parseRow(_buffer, _atEnd, _pos, _line, _rowLine, row)) {
      case RowEnd::Row: return true;
      case RowEnd::End: return false;
      case RowEnd::NeedMore: break;
    }
    // Drop what has been read, then read at least as much again as the row so far holds, so a
    // long row is parsed a few times at most.
    _buffer.remove(0, _pos);
    _pos = 0;
    if (!_readMore(std::max(_chunkBytes, _buffer.size()))) _atEnd = true;
  }
}

bool CsvStreamReader::_readMore(qsizetype bytes) {
  QByteArray data = _device.read(bytes);
  _bytesRead += data.size();
  const bool exhausted = data.isEmpty();
  if (exhausted && !_device.atEnd()) {
    throw CsvError(QStringLiteral("خواندن فایل CSV ناتمام ماند: %1").arg(_device.errorString()));
  }
  if (!_pending.isEmpty()) data.prepend(_pending);
  const qsizetype whole = exhausted ? data.size() : wholeCharacters(data);
  _pending = data.mid(whole);
  data.truncate(whole);
  if (!data.isEmpty()) {
    // Every piece starts on a character boundary, so each is decoded alone; the byte-order
    // mark is dropped here, at the start of the file only.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError()) throw CsvError(notUtf8());
    if (!_started && !text.isEmpty()) {
      _started = true;
      if (text.front() == QChar(0xFEFF)) text.remove(0, 1);
    }
    _buffer.append(text);
  }
  return !exhausted;
}

QString decodeCsvText(const QByteArray& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw CsvError(notUtf8());
  return text;
}

std::vector<QStringList> readCsv(const QByteArray& bytes) {
  const QString text = decodeCsvText(bytes);
  CsvReader reader(text);
  std::vector<QStringList> rows;
  QStringList row;
  while (reader.next(row)) rows.push_back(row);
  return rows;
}

QString csvField(const QString& value) {
  const bool needsQuotes = value.contains(kComma) || value.contains(kQuote) || value.contains(kCr) || value.contains(kLf);
  if (!needsQuotes) return value;
  QString quoted = value;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}

QByteArray writeCsv(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) text += kComma;
      text += csvField(row[i]);
    }
    text += QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace kalvora::core
