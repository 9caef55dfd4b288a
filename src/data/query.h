// Conditions and orderings of selects: column comparisons with bound values, never pasted text.
#pragma once

#include <QString>
#include <vector>

#include "data/sql_value.h"

namespace kalvora::data {

// Quotes a program-given column name; "table.column" becomes "table"."column".
QString quoteColumn(const QString& column);

class Where {
 public:
  Where() = default;  // no condition: every row
  // The number and order of args must match the ? marks in sql; nothing here checks it.
  Where(QString sql, SqlValues args) : _sql(std::move(sql)), _args(std::move(args)) {}

  // Goes by the text alone, so the constant that isIn gives for an empty list still counts as a
  // condition.
  bool isEmpty() const { return _sql.isEmpty(); }
  const QString& sql() const { return _sql; }
  const SqlValues& args() const { return _args; }

  friend Where operator&&(const Where& a, const Where& b);
  friend Where operator||(const Where& a, const Where& b);

 private:
  QString _sql;
  SqlValues _args;
};

Where eq(const QString& column, const SqlValue& value);
Where ne(const QString& column, const SqlValue& value);
Where lt(const QString& column, const SqlValue& value);
Where le(const QString& column, const SqlValue& value);
Where gt(const QString& column, const SqlValue& value);
Where ge(const QString& column, const SqlValue& value);
// Needed beside eq, because in SQL "= NULL" is never true, even where the column is NULL.
Where isNull(const QString& column);
Where isIn(const QString& column, const SqlValues& values);
// With a non-empty list, a row whose column is NULL matches neither isIn nor notIn, since SQL
// compares NULL as unknown.
Where notIn(const QString& column, const SqlValues& values);

struct OrderBy {
  QString column;
  bool descending = false;
};
inline OrderBy asc(const QString& column) { return {column, false}; }
inline OrderBy desc(const QString& column) { return {column, true}; }

// The first entry leads and later ones break its ties: name ascending, then id descending gives
// ORDER BY "name" ASC, "id" DESC, with a leading space for appending. No entries give an empty
// string.
QString orderSql(const std::vector<OrderBy>& order);

}  // namespace kalvora::data
