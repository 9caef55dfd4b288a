/*
 * Builds the text and bound values of WHERE conditions, and the text of ORDER BY. Each comparison
 * yields a small Where whose SQL holds one ? for every value it carries, and && and || join two of
 * them, appending the values in the order their marks stand in the text. Column names go into the
 * text itself, quoted.
 */
#include "data/query.h"

#include <QStringList>

namespace kalvora::data {

QString quoteColumn(const QString& column) {
  // Each part is quoted by itself: "invoices.date" quoted whole would name one column with a dot
  // in its name.
  QStringList parts = column.split(QLatin1Char('.'));
  for (QString& p : parts) p = QLatin1Char('"') + p + QLatin1Char('"');
  return parts.join(QLatin1Char('.'));
}

// An empty side drops out, for OR as well as for AND, so a Where() can be the start to which
// conditions are added one by one.
static Where combine(const Where& a, const Where& b, const char* op) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  SqlValues args = a.args();
  args.insert(args.end(), b.args().begin(), b.args().end());
  // The parentheses keep an OR group whole inside a later AND, which binds tighter. Passing all
  // three texts in one arg call leaves a %1 inside a.sql() untouched.
  return Where(QStringLiteral("(%1) %2 (%3)").arg(a.sql(), QLatin1String(op), b.sql()), std::move(args));
}

Where operator&&(const Where& a, const Where& b) { return combine(a, b, "AND"); }
Where operator||(const Where& a, const Where& b) { return combine(a, b, "OR"); }

static Where compare(const QString& column, const char* op, const SqlValue& value) {
  return Where(quoteColumn(column) + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?"), {value});
}

Where eq(const QString& c, const SqlValue& v) { return compare(c, "=", v); }
Where ne(const QString& c, const SqlValue& v) { return compare(c, "<>", v); }
Where lt(const QString& c, const SqlValue& v) { return compare(c, "<", v); }
Where le(const QString& c, const SqlValue& v) { return compare(c, "<=", v); }
Where gt(const QString& c, const SqlValue& v) { return compare(c, ">", v); }
Where ge(const QString& c, const SqlValue& v) { return compare(c, ">=", v); }
Where isNull(const QString& c) { return Where(quoteColumn(c) + QStringLiteral(" IS NULL"), {}); }

static Where inList(const QString& column, const SqlValues& values, bool negate) {
  // With no values the answer is a constant: nothing is in the list, everything is outside it. Its
  // text is not empty, so combine keeps it as a real condition.
  if (values.empty()) return Where(negate ? QStringLiteral("1") : QStringLiteral("0"), {});
  QStringList marks;
  for (std::size_t i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
  return Where(quoteColumn(column) + (negate ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
               values);
}

Where isIn(const QString& c, const SqlValues& v) { return inList(c, v, false); }
Where notIn(const QString& c, const SqlValues& v) { return inList(c, v, true); }

QString orderSql(const std::vector<OrderBy>& order) {
  if (order.empty()) return {};
  QStringList terms;
  for (const OrderBy& o : order) terms << quoteColumn(o.column) + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

}  // namespace kalvora::data
