// ListNameOrder: the rows of a list ordered by name in Persian order, kept in memory by their
// sort keys and followed row by row after writes, so a page anywhere in a long list is read by
// its ids instead of sorting the whole table under the collation at every page.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/app_database.h"
#include "state/list_source.h"

namespace kalvora::state {

class ListNameOrder {
 public:
  // The name column of `list` (its only order term, without the collation). `list` must
  // outlive the order.
  ListNameOrder(data::AppDatabase& db, const ListDefinition& list, QString nameColumn);

  // The ids of the rows passing `filter`, in list order. The order is read from the table the
  // first time; a filter is worked out once and kept until the next filter or change.
  const std::vector<qint64>& ids(const ListFilter& filter);

  // Brings the kept rows up to the change: re-reads the rows it names, or forgets everything
  // when it cannot say which rows changed. True when a row came, went, changed place or passes
  // a filter differently (the list must be read again); false when every kept row stands
  // where it stood.
  bool follow(const data::TableChange& change);

  // Drops everything kept: the next read reads the table again.
  void forget();

 private:
  struct Entry {
    qint64 id = 0;
    QByteArray key;                 // core::persianSortKey of the name; empty for no name
    std::vector<QByteArray> search; // each search column folded for the search, UTF-8
    bool operator==(const Entry&) const = default;
  };
  static bool before(const Entry& a, const Entry& b);

  void _build();
  std::vector<Entry> _read(const QString& extraWhere, const data::SqlValues& extraArgs);
  std::vector<Entry>::iterator _find(const Entry& entry);
  bool _matches(const Entry& entry, const QByteArray& needle) const;
  void _filter(const ListFilter& filter);

  data::AppDatabase& _db;
  const ListDefinition& _list;
  QString _nameColumn;
  bool _built = false;
  std::vector<Entry> _rows;                       // in list order
  std::unordered_map<qint64, QByteArray> _keyOf;  // a kept row's key, to find its place
  // The last filter's ids; the whole order's when the filter is empty.
  std::optional<ListFilter> _filtered;
  std::vector<qint64> _filteredIds;
  bool _filteredInSql = false;  // the filter has conditions only SQL can answer
};

}  // namespace kalvora::state
