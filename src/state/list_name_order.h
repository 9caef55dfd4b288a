// ListNameOrder: the rows of a list ordered by name in Persian order, kept in memory by their
// sort keys and followed row by row after writes, so a page anywhere in a long list is read by
// its ids instead of sorting the whole table under the collation at every page.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/app_database.h"
#include "state/list_source.h"

namespace kalvora::state {

class ListNameOrder {
 public:
  // The name column of `list` (its only order term, without the collation).
  ListNameOrder(data::AppDatabase& db, ListDefinition list, QString nameColumn);

  // The name column of a list whose rows an order in memory can keep: ordered by one column
  // under the Persian collation alone, over its main table by itself, without totals; nothing
  // for any other list.
  static std::optional<QString> nameColumnOf(const ListDefinition& list);

  // An order for `list` that follows every change of the books itself for as long as
  // `context` lives, so every list source made from it afterwards opens without reading and
  // sorting the table again; null when the list is not one an order can keep.
  static std::shared_ptr<ListNameOrder> followed(data::AppDatabase& db, const ListDefinition& list, QObject* context);

  // The ids of the rows passing `filter`, in list order. The order is read from the table the
  // first time; a filter is worked out once and kept until the next filter or change.
  const std::vector<qint64>& ids(const ListFilter& filter);

  // Brings the kept rows up to the change: re-reads the rows it names, or forgets everything
  // when it cannot say which rows changed. True when a row came, went or changed place (the
  // list must be read again); false when every kept row stands where it stood. Asked again
  // for the same delivery (by another listener), it answers as it did the first time.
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
  std::vector<bool> _searchMatches(const QByteArray& needle) const;
  void _filter(const ListFilter& filter);

  data::AppDatabase& _db;
  const ListDefinition _list;
  qint64 _followedMark = -1;  // the books' write mark at the last change followed
  bool _followedMoved = false;
  QString _nameColumn;
  bool _built = false;
  std::vector<Entry> _rows;                       // in list order
  std::unordered_map<qint64, QByteArray> _keyOf;  // a kept row's key, to find its place
  // The last filter's ids; the whole order's when the filter is empty.
  std::optional<ListFilter> _filtered;
  std::vector<qint64> _filteredIds;
  bool _filteredInSql = false;  // the filter has conditions only SQL can answer
  // Every row's search columns end to end, each ended by a zero byte, and where each row's end:
  // made at the first search after the rows changed, then kept for the keystrokes that follow.
  mutable QByteArray _searchText;
  mutable std::vector<qsizetype> _searchEnds;
  mutable bool _searchTextKept = false;
};

}  // namespace kalvora::state
