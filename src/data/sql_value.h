// SqlValue: one bound or read SQLite value, and the conversions between C++ field types and it.
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
class Column;
}  // namespace SQLite

namespace kalvora::data {

// Dates are stored as whole Unix seconds, rounded down; read back as local date-times.
qint64 toUnixSeconds(const QDateTime& dt);
QDateTime fromUnixSeconds(qint64 seconds);

// One case is held at a time, and the default one, std::monostate, stands for SQL NULL. The
// constructors are implicit, so plain C++ values can be passed where a SqlValue is expected.
class SqlValue {
 public:
  using Variant = std::variant<std::monostate, qint64, double, QString>;
  SqlValue() = default;
  SqlValue(std::nullopt_t) {}
  SqlValue(int v) : _v(qint64(v)) {}
  SqlValue(long v) : _v(qint64(v)) {}
  SqlValue(long long v) : _v(qint64(v)) {}
  SqlValue(double v) : _v(v) {}
  // Kept as 1 or 0, the two values that the CHECK written by Column::definition for a bool column
  // accepts.
  SqlValue(bool v) : _v(qint64(v ? 1 : 0)) {}
  SqlValue(const QString& v) : _v(v) {}
  SqlValue(const char* v) : _v(QString::fromUtf8(v)) {}
  // Throws DataError when the date is invalid; pass an empty optional to store "no date".
  SqlValue(const QDateTime& v) : _v(toUnixSeconds(v)) {}
  template <class T>
  SqlValue(const std::optional<T>& v) {
    // The inner value goes through its own constructor, so an optional date still becomes whole
    // seconds. An empty optional leaves _v at NULL.
    if (v) *this = SqlValue(*v);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
  const Variant& variant() const { return _v; }
  // The case counts as well as the number: SqlValue(1) and SqlValue(1.0) are not equal.
  bool operator==(const SqlValue&) const = default;

 private:
  Variant _v;
};

using SqlValues = std::vector<SqlValue>;

void bindValue(SQLite::Statement& statement, int index, const SqlValue& value);
SqlValue readValue(const SQLite::Column& column);

// Field conversions, one overload per field type used by the row records.
template <class T>
struct FieldType;

template <>
struct FieldType<qint64> {
  static constexpr const char* sqlType = "INTEGER";
  static constexpr bool isBool = false;
  static qint64 fromSql(const SqlValue& v);
  static QJsonValue toJson(qint64 v) { return QJsonValue(double(v)); }
};
template <>
struct FieldType<double> {
  static constexpr const char* sqlType = "REAL";
  static constexpr bool isBool = false;
  static double fromSql(const SqlValue& v);
  static QJsonValue toJson(double v) { return QJsonValue(v); }
};
template <>
struct FieldType<bool> {
  static constexpr const char* sqlType = "INTEGER";
  static constexpr bool isBool = true;
  // Any number other than zero is true, and NULL is false.
  static bool fromSql(const SqlValue& v) { return FieldType<qint64>::fromSql(v) != 0; }
  static QJsonValue toJson(bool v) { return QJsonValue(v); }
};
template <>
struct FieldType<QString> {
  static constexpr const char* sqlType = "TEXT";
  static constexpr bool isBool = false;
  static QString fromSql(const SqlValue& v);
  static QJsonValue toJson(const QString& v) { return QJsonValue(v); }
};
template <>
struct FieldType<QDateTime> {
  static constexpr const char* sqlType = "INTEGER";
  static constexpr bool isBool = false;
  // NULL becomes 0 and so the first second of 1970; a column that may be empty needs
  // std::optional<QDateTime> to keep the difference.
  static QDateTime fromSql(const SqlValue& v) { return fromUnixSeconds(FieldType<qint64>::fromSql(v)); }
  // Goes through whole seconds so the JSON agrees with what is stored: a date 1500 ms after the
  // epoch gives 1 second and is written as 1000.
  static QJsonValue toJson(const QDateTime& v) { return QJsonValue(double(toUnixSeconds(v)) * 1000.0); }
};

template <class T>
struct NullableTraits {
  using Base = T;
  static constexpr bool nullable = false;
  static T fromSql(const SqlValue& v) { return FieldType<T>::fromSql(v); }
  static QJsonValue toJson(const T& v) { return FieldType<T>::toJson(v); }
};
// Chosen for optional fields. NULL is caught before FieldType sees it, which would otherwise turn
// it into 0, false, an empty string or a date in 1970.
template <class T>
struct NullableTraits<std::optional<T>> {
  using Base = T;
  static constexpr bool nullable = true;
  static std::optional<T> fromSql(const SqlValue& v) {
    if (v.isNull()) return std::nullopt;
    return FieldType<T>::fromSql(v);
  }
  static QJsonValue toJson(const std::optional<T>& v) {
    return v ? FieldType<T>::toJson(*v) : QJsonValue(QJsonValue::Null);
  }
};

}  // namespace kalvora::data
