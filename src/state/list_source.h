// ListSource: the SQL of one list screen — filter, order, count, a page of rows, rows by id and
// the totals — so the list model above asks for rows and never writes SQL itself.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/sql_row.h"
#include "data/sql_value.h"
#include "data/table.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

struct ListOrder {
  QString expr;
  bool descending = false;
};

// What a list shows. Every text here is written by the program; nothing typed by a user or read
// from a file ever lands in it (searches and ranges are bound values).
struct ListDefinition {
  QString from;              // tables and joins, e.g. "\"products\""
  QString idColumn;          // the row's id, e.g. "\"products\".\"id\""; read as "_id"
  QStringList select;        // "expr AS name" items
  QStringList searchColumns; // matched with the search fold: contains the folded text
  QString dateColumn;        // Unix seconds, for the period filter; empty: no period filter
  std::vector<ListOrder> order;  // the id follows as the last tie-break, in the last term's direction
  QStringList totals;        // "SUM(expr) AS name" items over the filtered rows
  data::SqlValues totalsArgs;  // bound to the totals items' own "?" (they stand before the WHERE)
  QStringList tables;        // tables whose writes change the list
  QString mainTable;         // rows updated in this table can be re-read one by one
  QString countFrom;         // a cheaper FROM for counting and totals without a search (joins only the search needs left out)
  QString fixedWhere;        // a condition every row meets (the list's document type), bound with fixedArgs
  data::SqlValues fixedArgs;
  std::function<void()> beforeRead;  // runs before every read (e.g. freshening kept totals)
};

// The user's choice of rows: search text, a kind (chip) condition and a period.
struct ListFilter {
  QString search;
  QString where;  // a condition written by the program (a chip), with bound arguments
  data::SqlValues whereArgs;
  std::optional<qint64> fromSeconds;  // inclusive
  std::optional<qint64> toSeconds;    // exclusive
  bool operator==(const ListFilter&) const = default;
  // True when every row of the list passes: an update can then never move a row in or out.
  bool isEmpty() const { return search.trimmed().isEmpty() && where.isEmpty() && !fromSeconds && !toSeconds; }
};

// Adds the filter's chip condition and period (not its search) to `terms`, their values to `args`.
void addChipAndPeriod(const ListDefinition& list, const ListFilter& filter, QStringList& terms, data::SqlValues& args);

// The select items of every column of a record table, in record order, so that
// recordOfListRow reads the record back out of a list row.
template <class Row>
QStringList recordColumns() {
  QStringList items;
  const QString table = QLatin1String(data::TableTraits<Row>::name());
  for (const QString& c : data::columnNames<Row>())
    items << QStringLiteral("\"%1\".\"%2\" AS \"%2\"").arg(table, c);
  return items;
}

// The record of a list row whose definition selected recordColumns<Row>() first.
template <class Row>
Row recordOfListRow(const data::SqlRow& row) {
  return data::rowFromValues<Row>(row.values(), 0);
}

class ListNameOrder;

class ListSource {
 public:
  // A list ordered by one name column under the Persian collation alone (then the id), over
  // its main table by itself, keeps that order in memory (ListNameOrder): count and page read
  // from it, the rows of a page by their ids. Every other list orders, counts and pages in SQL.
  ListSource(data::AppDatabase& db, ListDefinition list);
  // The same, reading its order from `kept` (made by ListNameOrder::followed for the same
  // definition) when it is given.
  ListSource(data::AppDatabase& db, ListDefinition list, std::shared_ptr<ListNameOrder> kept);
  ~ListSource();
  ListSource(const ListSource&) = delete;
  ListSource& operator=(const ListSource&) = delete;

  data::AppDatabase& database() const { return _db; }
  const ListDefinition& definition() const { return _definition; }

  int count(const ListFilter& filter) const;
  // Rows [offset, offset + limit) in list order. Rows near the end are read backwards from the
  // end, so the last page of a long list costs what the first does. `total` is count(filter).
  std::vector<data::SqlRow> page(const ListFilter& filter, int offset, int limit, int total) const;
  // The rows with these ids that pass the filter, each with "_id" and the order keys "_o0"...
  std::vector<data::SqlRow> rowsById(const ListFilter& filter, const std::vector<qint64>& ids) const;
  // Every row that passes, in list order (printing and export).
  std::vector<data::SqlRow> all(const ListFilter& filter) const;
  // The totals over the rows that pass; empty when the definition has none.
  std::optional<data::SqlRow> totals(const ListFilter& filter) const;

  // The number of order keys selected with each row ("_o0", "_o1", ...).
  int orderKeyCount() const { return int(_definition.order.size()); }

  // Brings an order kept in memory up to a committed change; the list model calls it with
  // every change it receives, before it reads again. True when rows of the list came, went or
  // changed place (read it again), false when every row stands where it stood, nothing when
  // the list keeps no order of its own (its order is read from SQL at every page).
  std::optional<bool> followChanges(const data::TableChanges& changes);

 private:
  QString _where(const ListFilter& filter, data::SqlValues& args) const;
  QString _orderBy(bool reversed) const;
  QString _countFrom(const ListFilter& filter) const;
  std::vector<data::SqlRow> _rowsInOrder(const std::vector<qint64>& ids) const;

  data::AppDatabase& _db;
  ListDefinition _definition;
  QString _selectList;
  // A long list with totals is counted in the same scan that sums it; the sums wait here for
  // the totals() that follows, and are used only while the books are as they were read.
  struct CountedTotals {
    ListFilter filter;
    qint64 writeMark = 0;
    data::SqlRow row;
  };
  mutable std::optional<CountedTotals> _countedTotals;
  std::shared_ptr<ListNameOrder> _nameOrder;  // read at the first count or page
};

}  // namespace kalvora::state
