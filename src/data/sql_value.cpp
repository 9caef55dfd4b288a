/*
 * Carries values between C++ and SQLite through the four cases of SqlValue: nothing, integer,
 * double and text. On the way in, bindValue picks the SQLite type from the case held. On the way
 * out, readValue picks the case from the column's storage class, and the fromSql conversions turn
 * whichever case arrived into the type the field wants. Those conversions do not reject a value:
 * for a number, NULL and text that does not parse both become zero.
 */
#include "data/sql_value.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "data/database_error.h"

namespace kalvora::data {

// Integer division cuts toward zero, so times before 1970 need the extra 999: -1 ms gives -(1000 /
// 1000) = -1, while -1000 ms gives -(1999 / 1000) = -1 and is not pushed a second too far.
qint64 toUnixSeconds(const QDateTime& dt) {
  if (!dt.isValid()) throw DataError(QStringLiteral("invalid date-time value"));
  const qint64 ms = dt.toMSecsSinceEpoch();
  // Round toward minus infinity so a fraction of a second is simply dropped.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QDateTime fromUnixSeconds(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

void bindValue(SQLite::Statement& statement, int index, const SqlValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          statement.bind(index);
        } else if constexpr (std::is_same_v<V, qint64>) {
          statement.bind(index, static_cast<int64_t>(v));
        } else if constexpr (std::is_same_v<V, double>) {
          statement.bind(index, v);
        } else {
          // A null QString lands here as well and is stored as empty text, not as NULL.
          statement.bind(index, v.toStdString());
        }
      },
      value.variant());
}

SqlValue readValue(const SQLite::Column& column) {
  switch (column.getType()) {
    case SQLITE_INTEGER:
      return SqlValue(static_cast<long long>(column.getInt64()));
    case SQLITE_FLOAT:
      return SqlValue(column.getDouble());
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      // The length comes from the byte count, so a zero byte inside the text does not end it.
      return SqlValue(QString::fromUtf8(static_cast<const char*>(column.getBlob()), column.getBytes()));
    default:
      return SqlValue();
  }
}

// A double is cut toward zero (2.9 gives 2), and text must be a whole number from end to end: "12"
// gives 12, "12.5" gives 0.
qint64 FieldType<qint64>::fromSql(const SqlValue& v) {
  return std::visit(
      [](const auto& x) -> qint64 {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>) return 0;
        else if constexpr (std::is_same_v<V, qint64>) return x;
        else if constexpr (std::is_same_v<V, double>) return qint64(x);
        else return x.toLongLong();
      },
      v.variant());
}

double FieldType<double>::fromSql(const SqlValue& v) {
  return std::visit(
      [](const auto& x) -> double {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>) return 0.0;
        else if constexpr (std::is_same_v<V, qint64>) return double(x);
        else if constexpr (std::is_same_v<V, double>) return x;
        else return x.toDouble();
      },
      v.variant());
}

QString FieldType<QString>::fromSql(const SqlValue& v) {
  return std::visit(
      [](const auto& x) -> QString {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>) return QString();
        else if constexpr (std::is_same_v<V, qint64>) return QString::number(x);
        else if constexpr (std::is_same_v<V, double>) return QString::number(x);
        else return x;
      },
      v.variant());
}

}  // namespace kalvora::data
