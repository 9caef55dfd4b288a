// Table descriptions: each table is described once (column, type, null, default, constraint)
// and its DDL, row mapping, companion mapping and JSON form are all derived from that.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <tuple>

#include "data/sql_value.h"
#include "data/value.h"

namespace kalvora::data {

struct ColumnOptions {
  const char* defaultSql = nullptr;  // text after DEFAULT, as written in the DDL
  const char* constraint = nullptr;  // PRIMARY KEY AUTOINCREMENT, UNIQUE, REFERENCES ...
};

inline constexpr const char* kNowDefault = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

template <class Row, class Companion, class T>
struct Column {
  using FieldT = T;
  const char* name;
  const char* field;
  T Row::*rowMember;
  Value<T> Companion::*companionMember;
  ColumnOptions options;

  bool nullable() const { return NullableTraits<T>::nullable; }
  bool isId() const { return QLatin1String(name) == QLatin1String("id"); }
  // Required on insert: NOT NULL, without a default, and not the key.
  bool requiredOnInsert() const { return !nullable() && !options.defaultSql && !isId(); }

  QString definition() const {
    using B = typename NullableTraits<T>::Base;
    QString d = QStringLiteral("\"%1\" %2 %3").arg(QLatin1String(name), QLatin1String(FieldType<B>::sqlType),
                                                   nullable() ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
    if (options.defaultSql) d += QStringLiteral(" DEFAULT ") + QString::fromUtf8(options.defaultSql);
    if (options.constraint) {
      d += QLatin1Char(' ') + QString::fromUtf8(options.constraint);
    } else if constexpr (FieldType<B>::isBool) {
      d += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(name));
    }
    return d;
  }
};

template <class Row, class Companion, class T>
constexpr Column<Row, Companion, T> column(const char* name, const char* field, T Row::*rowMember,
                                           Value<T> Companion::*companionMember, ColumnOptions options = {}) {
  return {name, field, rowMember, companionMember, options};
}

// Specialised once per row record in records.h: name() and columns().
template <class Row>
struct TableTraits;

template <class Row, class F>
void forEachColumn(F&& f) {
  std::apply([&](const auto&... c) { (f(c), ...); }, TableTraits<Row>::columns());
}

template <class Row>
QStringList columnNames() {
  QStringList names;
  forEachColumn<Row>([&](const auto& c) { names << QString::fromLatin1(c.name); });
  return names;
}

template <class Row>
QString createTableSql() {
  QStringList defs;
  forEachColumn<Row>([&](const auto& c) { defs << c.definition(); });
  return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2);")
      .arg(QLatin1String(TableTraits<Row>::name()), defs.join(QStringLiteral(", ")));
}

template <class Row>
QString columnDefinition(const QString& columnName) {
  QString out;
  forEachColumn<Row>([&](const auto& c) {
    if (columnName == QLatin1String(c.name)) out = c.definition();
  });
  return out;
}

// Builds a row from values read in column order, starting at `offset`.
template <class Row>
Row rowFromValues(const SqlValues& values, std::size_t offset = 0) {
  Row row{};
  std::size_t i = offset;
  forEachColumn<Row>([&](const auto& c) {
    using T = typename std::decay_t<decltype(c)>::FieldT;
    row.*(c.rowMember) = NullableTraits<T>::fromSql(values[i++]);
  });
  return row;
}

template <class Row>
SqlValues rowToValues(const Row& row) {
  SqlValues out;
  forEachColumn<Row>([&](const auto& c) { out.push_back(SqlValue(row.*(c.rowMember))); });
  return out;
}

// The JSON form: keys are the field names, dates in milliseconds since 1970 (UTC).
template <class Row>
QJsonObject toJson(const Row& row) {
  QJsonObject o;
  forEachColumn<Row>([&](const auto& c) {
    using T = typename std::decay_t<decltype(c)>::FieldT;
    o.insert(QLatin1String(c.field), NullableTraits<T>::toJson(row.*(c.rowMember)));
  });
  return o;
}

}  // namespace kalvora::data
