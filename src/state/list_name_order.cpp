#include "state/list_name_order.h"

#include <algorithm>
#include <functional>

#include "core/persian_order.h"
#include "data/sql_functions.h"
#include "state/list_source.h"

namespace kalvora::state {

namespace {

QByteArray utf8Text(const data::SqlValue& value) {
  return data::FieldType<QString>::fromSql(value).toUtf8();
}

}  // namespace

ListNameOrder::ListNameOrder(data::AppDatabase& db, ListDefinition list, QString nameColumn)
    : _db(db), _list(std::move(list)), _nameColumn(std::move(nameColumn)) {}

std::optional<QString> ListNameOrder::nameColumnOf(const ListDefinition& d) {
  const QString collated = QStringLiteral(" COLLATE kalvora_persian");
  if (d.order.size() == 1 && !d.order.front().descending && d.order.front().expr.endsWith(collated) &&
      !d.mainTable.isEmpty() && d.tables == QStringList{d.mainTable} &&
      d.from == QLatin1Char('"') + d.mainTable + QLatin1Char('"') && d.totals.isEmpty() && !d.beforeRead)
    return d.order.front().expr.chopped(collated.size());
  return std::nullopt;
}

std::shared_ptr<ListNameOrder> ListNameOrder::followed(data::AppDatabase& db, const ListDefinition& list, QObject* context) {
  const std::optional<QString> column = nameColumnOf(list);
  if (!column) return nullptr;
  auto order = std::make_shared<ListNameOrder>(db, list, *column);
  QObject::connect(&db, &data::AppDatabase::rowsChanged, context,
                   [weak = std::weak_ptr<ListNameOrder>(order)](const data::TableChanges& changes) {
                     const std::shared_ptr<ListNameOrder> kept = weak.lock();
                     if (!kept) return;
                     const auto it = changes.find(kept->_list.mainTable);
                     if (it == changes.end()) return;
                     try {
                       kept->follow(*it);
                     } catch (const std::exception&) {
                       kept->forget();  // read whole again at the next read
                     }
                   });
  return order;
}

bool ListNameOrder::before(const Entry& a, const Entry& b) {
  const int c = core::comparePersianKeys(a.key, b.key);
  return c != 0 ? c < 0 : a.id < b.id;
}

// The kept columns of the rows passing the list's own condition (and `extraWhere`). A search
// column is folded by SQL's own kalvora_fold, so the search in memory meets the same text the
// search in SQL does.
std::vector<ListNameOrder::Entry> ListNameOrder::_read(const QString& extraWhere, const data::SqlValues& extraArgs) {
  QStringList items{_list.idColumn, _nameColumn};
  for (const QString& column : _list.searchColumns) items << QStringLiteral("kalvora_fold(%1)").arg(column);
  QStringList terms;
  data::SqlValues args;
  if (!_list.fixedWhere.isEmpty()) {
    terms << QLatin1Char('(') + _list.fixedWhere + QLatin1Char(')');
    args = _list.fixedArgs;
  }
  if (!extraWhere.isEmpty()) {
    terms << extraWhere;
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  }
  QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + _list.from;
  if (!terms.isEmpty()) sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
  std::vector<Entry> entries;
  const std::vector<data::SqlRow> rows = _db.rawSelect(sql, args);
  entries.reserve(rows.size());
  for (const data::SqlRow& row : rows) {
    const data::SqlValues& v = row.values();
    Entry e;
    e.id = data::FieldType<qint64>::fromSql(v[0]);
    // SQL puts a row without a name before every named one; the empty key does the same.
    if (!v[1].isNull()) {
      const QByteArray name = utf8Text(v[1]);
      e.key = core::persianSortKey(name.constData(), int(name.size()));
    }
    e.search.reserve(v.size() - 2);
    for (std::size_t i = 2; i < v.size(); ++i) e.search.push_back(v[i].isNull() ? QByteArray() : utf8Text(v[i]));
    entries.push_back(std::move(e));
  }
  return entries;
}

void ListNameOrder::_build() {
  _rows = _read({}, {});
  _searchTextKept = false;
  std::sort(_rows.begin(), _rows.end(), &ListNameOrder::before);
  _keyOf.clear();
  _keyOf.reserve(_rows.size());
  for (const Entry& e : _rows) _keyOf.emplace(e.id, e.key);
  _filtered.reset();
  _built = true;
}

std::vector<ListNameOrder::Entry>::iterator ListNameOrder::_find(const Entry& entry) {
  const auto it = std::lower_bound(_rows.begin(), _rows.end(), entry, &ListNameOrder::before);
  return (it != _rows.end() && it->id == entry.id) ? it : _rows.end();
}

// As SQL has it: instr(kalvora_fold(column), needle) > 0 for any search column; a column
// without a value matches nothing.
bool ListNameOrder::_matches(const Entry& entry, const QByteArray& needle) const {
  for (const QByteArray& text : entry.search)
    if (text.contains(needle)) return true;
  return false;
}

// The rows (by place) whose search columns hold `needle`. Every column of every row is laid
// end to end, each ended by a 0 byte, and searched in one pass: a call per column of 50,000
// rows costs more than the search itself. A needle holding a 0 byte is matched row by row.
std::vector<bool> ListNameOrder::_searchMatches(const QByteArray& needle) const {
  std::vector<bool> found(_rows.size(), false);
  if (needle.contains('\0')) {
    for (std::size_t i = 0; i < _rows.size(); ++i) found[i] = _matches(_rows[i], needle);
    return found;
  }
  if (!_searchTextKept) {
    qsizetype size = 0;
    for (const Entry& e : _rows)
      for (const QByteArray& column : e.search) size += column.size() + 1;
    _searchText.clear();
    _searchText.reserve(size);
    _searchEnds.clear();
    _searchEnds.reserve(_rows.size());
    for (const Entry& e : _rows) {
      for (const QByteArray& column : e.search) {
        _searchText += column;
        _searchText += '\0';
      }
      _searchEnds.push_back(_searchText.size());
    }
    _searchTextKept = true;
  }
  const QByteArray& text = _searchText;
  const std::vector<qsizetype>& ends = _searchEnds;
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  auto from = text.cbegin();
  while (true) {
    const auto hit = std::search(from, text.cend(), searcher);
    if (hit == text.cend()) break;
    const qsizetype at = hit - text.cbegin();
    const auto row = std::upper_bound(ends.begin(), ends.end(), at);
    found[std::size_t(row - ends.begin())] = true;
    from = text.cbegin() + *row;  // the next row
  }
  return found;
}

void ListNameOrder::_filter(const ListFilter& filter) {
  _filteredIds.clear();
  _filteredIds.reserve(_rows.size());
  const QByteArray needle = data::foldForSearch(filter.search.trimmed()).toUtf8();
  const bool search = !needle.isEmpty() && !_list.searchColumns.isEmpty();
  const std::vector<bool> found = search ? _searchMatches(needle) : std::vector<bool>();
  // A chip or a period is a condition only SQL answers: the ids that pass it, then the order.
  _filteredInSql = !filter.where.isEmpty() || (!_list.dateColumn.isEmpty() && (filter.fromSeconds || filter.toSeconds));
  if (_filteredInSql) {
    data::SqlValues args;
    QStringList terms;
    addChipAndPeriod(_list, filter, terms, args);
    if (!_list.fixedWhere.isEmpty()) {
      terms.prepend(QLatin1Char('(') + _list.fixedWhere + QLatin1Char(')'));
      args.insert(args.begin(), _list.fixedArgs.begin(), _list.fixedArgs.end());
    }
    QSet<qint64> passing;
    for (const data::SqlRow& row : _db.rawSelect(QStringLiteral("SELECT ") + _list.idColumn + QStringLiteral(" FROM ") +
                                                     _list.from + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")),
                                                 args))
      passing.insert(data::FieldType<qint64>::fromSql(row.values().front()));
    for (std::size_t i = 0; i < _rows.size(); ++i)
      if (passing.contains(_rows[i].id) && (!search || found[i])) _filteredIds.push_back(_rows[i].id);
  } else {
    for (std::size_t i = 0; i < _rows.size(); ++i)
      if (!search || found[i]) _filteredIds.push_back(_rows[i].id);
  }
  _filtered = filter;
}

void ListNameOrder::forget() {
  _built = false;
  _rows.clear();
  _searchTextKept = false;
  _keyOf.clear();
  _filtered.reset();
}

const std::vector<qint64>& ListNameOrder::ids(const ListFilter& filter) {
  if (!_built) _build();
  if (!_filtered || !(*_filtered == filter)) _filter(filter);
  return _filteredIds;
}

bool ListNameOrder::follow(const data::TableChange& change) {
  if (!_built) return true;
  // Every listener of one delivery sees the books at the same write mark; a later delivery
  // comes after writes, at another.
  const qint64 mark = _db.writeMark();
  if (mark == _followedMark) return _followedMoved;
  if (!change.rowsKnown) {
    forget();
    return true;
  }
  if (change.rows.isEmpty()) return false;
  data::SqlValues ids;
  QStringList marks;
  for (const qint64 id : change.rows) {
    ids.emplace_back(id);
    marks << QStringLiteral("?");
  }
  std::vector<Entry> fresh =
      _read(_list.idColumn + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), ids);
  std::unordered_map<qint64, Entry*> freshById;
  for (Entry& e : fresh) freshById.emplace(e.id, &e);

  bool moved = false;
  for (const qint64 id : change.rows) {
    const auto kept = _keyOf.find(id);
    const auto now = freshById.find(id);
    std::vector<Entry>::iterator place = _rows.end();
    if (kept != _keyOf.end()) place = _find(Entry{id, kept->second, {}});
    if (place != _rows.end() && now != freshById.end() && *place == *now->second) continue;  // as it was
    moved = true;
    if (place != _rows.end()) {
      _rows.erase(place);
      _searchTextKept = false;
      _keyOf.erase(id);
    }
    if (now != freshById.end()) {
      Entry& e = *now->second;
      _keyOf.emplace(id, e.key);
      _rows.insert(std::upper_bound(_rows.begin(), _rows.end(), e, &ListNameOrder::before), std::move(e));
      _searchTextKept = false;
    }
  }
  // A chip's condition may have changed with columns the order does not keep: worked out again
  // at the next read (the list model re-reads when a row it shows stops passing, or one comes to).
  if (moved || _filteredInSql) _filtered.reset();
  _followedMark = mark;
  _followedMoved = moved;
  return moved;
}

}  // namespace kalvora::state
