#include "core/csv.h"

#include <QStringDecoder>

namespace kalvora::core {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

QString tooLong(int line) {
  return QStringLiteral("خانه‌ای در سطر %1 فایل CSV بیش از حد بلند است.").arg(line);
}

}  // namespace

bool CsvReader::next(QStringList& row) {
  row.clear();
  const qsizetype n = _text.size();
  // Blank lines carry no row.
  while (_pos < n && (_text[_pos] == kLf || _text[_pos] == kCr)) {
    if (_text[_pos] == kCr && _pos + 1 < n && _text[_pos + 1] == kLf) ++_pos;
    ++_pos;
    ++_line;
  }
  if (_pos >= n) return false;
  _rowLine = _line;

  QString cell;
  auto endCell = [&] {
    row.append(cell);
    cell.clear();
  };
  auto append = [&](QStringView part) {
    if (cell.size() + part.size() > kMaxCellLength) throw CsvError(tooLong(_rowLine));
    cell.append(part);
  };

  while (true) {
    if (_pos < n && _text[_pos] == kQuote) {
      // A quoted cell: runs to the quote that is not doubled.
      const int openedOn = _line;
      ++_pos;
      while (true) {
        qsizetype q = _text.indexOf(kQuote, _pos);
        if (q < 0) {
          throw CsvError(QStringLiteral("نقل‌قولی که در سطر %1 فایل CSV باز شده بسته نشده است.").arg(openedOn));
        }
        const QStringView part = _text.sliced(_pos, q - _pos);
        _line += int(part.count(kLf)) + int(part.count(kCr)) - int(part.count(u"\r\n"));
        append(part);
        _pos = q + 1;
        if (_pos < n && _text[_pos] == kQuote) {
          append(u"\"");
          ++_pos;
          continue;
        }
        break;
      }
    }
    // Unquoted text, or what follows a closing quote, up to the end of the cell.
    qsizetype end = _pos;
    while (end < n) {
      const char16_t c = _text[end].unicode();
      if (c == kComma || c == kLf || c == kCr) break;
      ++end;
    }
    append(_text.sliced(_pos, end - _pos));
    _pos = end;
    if (_pos >= n) {
      endCell();
      return true;
    }
    const char16_t c = _text[_pos].unicode();
    ++_pos;
    endCell();
    if (c == kComma) continue;
    if (c == kCr && _pos < n && _text[_pos] == kLf) ++_pos;
    ++_line;
    return true;
  }
}

QString decodeCsvText(const QByteArray& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw CsvError(QStringLiteral("فایل با کدگذاری UTF-8 ذخیره نشده است."));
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
