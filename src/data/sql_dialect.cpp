#include "data/sql_dialect.h"

#include "data/database_error.h"

namespace kalvora::data::sql_dialect {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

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
    if (c == u'\'' || c == u'"') {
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
      out += u'$' + QString::number(++parameter);
      ++i;
    } else if (isWordChar(c)) {
      qsizetype end = i;
      while (end < n && isWordChar(sql[end])) ++end;
      const QStringView word = QStringView(sql).sliced(i, end - i);
      if (word.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) out += QStringLiteral("\"id\"");
      else out += word;
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace kalvora::data::sql_dialect
