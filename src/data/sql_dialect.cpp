#include "data/sql_dialect.h"

#include "data/database_error.h"

#include <QRegularExpression>
#include <algorithm>

namespace kalvora::data::sql_dialect {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The file's words the server spells otherwise: rowid is the id; a cast to INTEGER or REAL
// means 64 bits in the file (the server's integer and real are 32); SQLite's round() takes a
// half away from zero where the server's takes it to even.
QString serverWord(QStringView word) {
  static const std::pair<QLatin1String, QLatin1String> words[] = {
      {QLatin1String("rowid"), QLatin1String("\"id\"")},
      {QLatin1String("integer"), QLatin1String("bigint")},
      {QLatin1String("real"), QLatin1String("double precision")},
      {QLatin1String("round"), QLatin1String("kalvora_round")},
  };
  for (const auto& [file, server] : words) {
    if (word.compare(file, Qt::CaseInsensitive) == 0) return server;
  }
  return word.toString();
}

}  // namespace

QString toPostgres(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  int parameter = 0;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  // Copies a quoted stretch whose quote is `quote` (doubled inside it), the quotes included.
  const auto copyQuoted = [&](QChar quote) {
    out += sql[i++];
    while (true) {
      if (i >= n) throw DataError(QStringLiteral("the statement's quote is never closed: %1").arg(sql));
      out += sql[i];
      if (sql[i++] == quote) {
        if (i < n && sql[i] == quote) {
          out += sql[i++];
          continue;
        }
        return;
      }
    }
  };
  while (i < n) {
    const QChar c = sql[i];
    if (c == u'"' && QStringView(sql).sliced(i).startsWith(QLatin1String("\"temp\"."))) {
      // The connection's own tables in the file (the cashbox totals) are shared tables of the
      // server book, kept by its triggers: named without the schema.
      i += 7;
    } else if (c == u'\'' || c == u'"') {
      copyQuoted(c);
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      const qsizetype end = sql.indexOf(u'\n', i);
      const qsizetype stop = end < 0 ? n : end;
      out += QStringView(sql).sliced(i, stop - i);
      i = stop;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0) throw DataError(QStringLiteral("the statement's comment is never closed: %1").arg(sql));
      out += QStringView(sql).sliced(i, end + 2 - i);
      i = end + 2;
    } else if (c == u'?') {
      // ?NNN names its parameter; a bare ? is the one after the highest so far.
      qsizetype end = i + 1;
      while (end < n && sql[end].isDigit()) ++end;
      if (end > i + 1) {
        const int number = QStringView(sql).sliced(i + 1, end - i - 1).toInt();
        parameter = std::max(parameter, number);
        out += u'$' + QString::number(number);
      } else {
        out += u'$' + QString::number(++parameter);
      }
      i = end;
    } else if (isWordChar(c)) {
      qsizetype end = i;
      while (end < n && isWordChar(sql[end])) ++end;
      const QStringView word = QStringView(sql).sliced(i, end - i);
      out += serverWord(word);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  // The Persian order is a key of the text on the server (kalvora_persian_key), not a collation.
  static const QRegularExpression collated(
      QStringLiteral("((?:\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*)(?:\\.(?:\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*))?)\\s+COLLATE\\s+kalvora_persian\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (out.contains(QLatin1String("kalvora_persian"), Qt::CaseInsensitive)) {
    out.replace(collated, QStringLiteral("kalvora_persian_key(\\1)"));
  }
  // The order of UTF-16 code units: the server's "C" order of code points, but with the
  // characters from U+E000 up placed after those beyond U+FFFF, as their code units are.
  static const QRegularExpression codeUnits(
      QStringLiteral("((?:\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*)(?:\\.(?:\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*))?)\\s+COLLATE\\s+kalvora_code_units\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (out.contains(QLatin1String("kalvora_code_units"), Qt::CaseInsensitive)) {
    out.replace(codeUnits, QStringLiteral("kalvora_code_units_key(\\1) COLLATE \"C\""));
  }
  return out;
}

}  // namespace kalvora::data::sql_dialect
