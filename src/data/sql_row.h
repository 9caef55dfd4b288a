// SqlRow: one row of a raw select, read by column name.
#pragma once

#include <QStringList>
#include <memory>

#include "data/sql_value.h"

namespace kalvora::data {

class SqlRow {
 public:
  SqlRow(std::shared_ptr<const QStringList> names, SqlValues values)
      : _names(std::move(names)), _values(std::move(values)) {}

  SqlValue value(const QString& name) const;
  // A NULL reads as 0 here and in doubleValue, and as an empty string in textValue, so ask isNull
  // first where NULL and zero must be told apart.
  qint64 intValue(const QString& name) const { return FieldType<qint64>::fromSql(value(name)); }
  double doubleValue(const QString& name) const { return FieldType<double>::fromSql(value(name)); }
  QString textValue(const QString& name) const { return FieldType<QString>::fromSql(value(name)); }
  bool isNull(const QString& name) const { return value(name).isNull(); }
  const SqlValues& values() const { return _values; }
  const std::shared_ptr<const QStringList>& names() const { return _names; }

 private:
  // Shared ownership lets many rows hold one list of names without copying it, and keeps the list
  // alive as long as a row needs it.
  std::shared_ptr<const QStringList> _names;
  SqlValues _values;
};

}  // namespace kalvora::data
