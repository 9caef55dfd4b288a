/*
 * Turns a list definition and a filter into SQL with bound values and runs it on the database. A
 * list that qualifies for an in-memory name order takes its count and page ids from that order and
 * fetches only the page's rows; other lists count, sort and page in SQL. Callers count first,
 * since a page needs the total, and the totals can then reuse sums read in the count's scan. A
 * kept order has to learn of committed changes before the next read, or it answers from old rows.
 */
#include "state/list_source.h"

#include <QHash>

#include <algorithm>

#include "data/app_database.h"
#include "data/sql_functions.h"
#include "state/list_name_order.h"

namespace kalvora::state {

using data::SqlRow;
using data::SqlValues;

ListSource::ListSource(data::AppDatabase& db, ListDefinition list) : _db(db), _definition(std::move(list)) {
  // The definition's own items come first, so a record selected with recordColumns starts at 0.
  QStringList items = _definition.select;
  items << _definition.idColumn + QStringLiteral(" AS _id");
  for (std::size_t i = 0; i < _definition.order.size(); ++i)
    items << _definition.order[i].expr + QStringLiteral(" AS _o") + QString::number(i);
  _selectList = items.join(QStringLiteral(", "));
  // No index serves the collation: SQL would sort the whole table again for every page.
  if (const std::optional<QString> column = ListNameOrder::nameColumnOf(_definition))
    _nameOrder = std::make_shared<ListNameOrder>(_db, _definition, *column);
}

// The delegated constructor decides whether the definition qualifies; only then does the shared
// order replace the new one, which has read nothing yet.
ListSource::ListSource(data::AppDatabase& db, ListDefinition list, std::shared_ptr<ListNameOrder> kept)
    : ListSource(db, std::move(list)) {
  if (kept && _nameOrder) _nameOrder = std::move(kept);
}

ListSource::~ListSource() = default;

std::optional<bool> ListSource::followChanges(const data::TableChanges& changes) {
  if (!_nameOrder) return std::nullopt;
  const auto it = changes.find(_definition.mainTable);
  // A list with a kept order reads its main table alone, so writes to other tables cannot move its
  // rows.
  if (it == changes.end()) return false;
  try {
    return _nameOrder->follow(*it);
  } catch (...) {
    _nameOrder->forget();  // read whole again rather than kept half followed
    throw;
  }
}

// The rows with these ids, in the order of the ids.
std::vector<SqlRow> ListSource::_rowsInOrder(const std::vector<qint64>& ids) const {
  // The ids already passed the filter, so an empty one is enough here. IN promises no order, hence
  // the sort by place; an id whose row is gone is simply absent from the result.
  std::vector<SqlRow> rows = rowsById({}, ids);
  QHash<qint64, std::size_t> place;
  place.reserve(qsizetype(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) place.insert(ids[i], i);
  const QString idName = QStringLiteral("_id");
  std::sort(rows.begin(), rows.end(), [&](const SqlRow& a, const SqlRow& b) {
    return place.value(a.intValue(idName)) < place.value(b.intValue(idName));
  });
  return rows;
}

// Values are appended in the order of their "?" marks. The period is half-open: from 100 to 200
// takes 100 and 199 but not 200, so adjoining periods share no row.
void addChipAndPeriod(const ListDefinition& list, const ListFilter& filter, QStringList& terms, SqlValues& args) {
  if (!filter.where.isEmpty()) {
    terms << QLatin1Char('(') + filter.where + QLatin1Char(')');
    args.insert(args.end(), filter.whereArgs.begin(), filter.whereArgs.end());
  }
  if (list.dateColumn.isEmpty()) return;
  if (filter.fromSeconds) {
    terms << list.dateColumn + QStringLiteral(" >= ?");
    args.push_back(*filter.fromSeconds);
  }
  if (filter.toSeconds) {
    terms << list.dateColumn + QStringLiteral(" < ?");
    args.push_back(*filter.toSeconds);
  }
}

QString ListSource::_where(const ListFilter& filter, SqlValues& args) const {
  QStringList terms;
  if (!_definition.fixedWhere.isEmpty()) {
    terms << QLatin1Char('(') + _definition.fixedWhere + QLatin1Char(')');
    args.insert(args.end(), _definition.fixedArgs.begin(), _definition.fixedArgs.end());
  }
  const QString needle = data::foldForSearch(filter.search.trimmed());
  // The needle is bound once per search column. instr matches it literally, so a typed % or _ is
  // no wildcard, and a search of spaces alone adds no condition.
  if (!needle.isEmpty() && !_definition.searchColumns.isEmpty()) {
    QStringList any;
    for (const QString& column : _definition.searchColumns) {
      any << QStringLiteral("instr(kalvora_fold(%1), ?) > 0").arg(column);
      args.push_back(needle);
    }
    terms << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }
  addChipAndPeriod(_definition, filter, terms, args);
  return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Comparing with != flips every term when reversed: a date DESC list ends in id DESC, and reversed
// gives date ASC, id ASC. The id breaks ties, so the reversed order is an exact mirror, which page
// relies on.
QString ListSource::_orderBy(bool reversed) const {
  QStringList terms;
  bool lastDescending = false;
  for (const ListOrder& o : _definition.order) {
    terms << o.expr + ((o.descending != reversed) ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    lastDescending = o.descending;
  }
  terms << _definition.idColumn + ((lastDescending != reversed) ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// Fixed, chip and period conditions and the totals must resolve against countFrom alone, because
// only a search brings the full joins back.
QString ListSource::_countFrom(const ListFilter& filter) const {
  // SQLite keeps a LEFT JOIN in a count even when no row can be lost by it; on 200,000 sales
  // that join alone is a lookup per row.
  return (!_definition.countFrom.isEmpty() && filter.search.trimmed().isEmpty()) ? _definition.countFrom : _definition.from;
}

int ListSource::count(const ListFilter& filter) const {
  if (_definition.beforeRead) _definition.beforeRead();
  if (_nameOrder) return int(_nameOrder->ids(filter).size());
  SqlValues args;
  if (!_definition.totals.isEmpty()) {
    // These come before the WHERE values because the totals' marks stand earlier in the statement.
    args = _definition.totalsArgs;
    // One scan counts and sums: the list's totals line asks for the sums right after.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n, ") + _definition.totals.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + _countFrom(filter) + _where(filter, args);
    SqlRow row = _db.rawSelect(sql, args).front();
    const int n = int(row.intValue(QStringLiteral("n")));
    // Stamped with filter and write mark so that totals can tell whether the sums still hold.
    _countedTotals = CountedTotals{filter, _db.writeMark(), std::move(row)};
    return n;
  }
  const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + _countFrom(filter) + _where(filter, args);
  return int(_db.rawSelect(sql, args).front().intValue(QStringLiteral("n")));
}

std::vector<SqlRow> ListSource::page(const ListFilter& filter, int offset, int limit, int total) const {
  if (limit <= 0 || offset >= total) return {};
  if (_definition.beforeRead) _definition.beforeRead();
  if (_nameOrder) {
    const std::vector<qint64>& ids = _nameOrder->ids(filter);
    // The kept order may have shrunk since the caller took its total.
    if (offset >= int(ids.size())) return {};
    const auto end = ids.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(ids.size()), std::ptrdiff_t(offset) + limit);
    return _rowsInOrder(std::vector<qint64>(ids.begin() + offset, end));
  }
  limit = std::min(limit, total - offset);
  SqlValues args;
  const QString where = _where(filter, args);
  // Closer to the end: read the reversed order from the end and turn the rows round.
  const bool fromEnd = offset > total - offset - limit;
  // With total 95, offset 60 and limit 20, 15 rows lie beyond the page; 60 > 15, so the reversed
  // read skips 15, takes 20 and is turned round into rows 60 to 79. The limit was clipped to the
  // rows left, so skip never falls below zero.
  const int skip = fromEnd ? total - offset - limit : offset;
  const QString sql = QStringLiteral("SELECT ") + _selectList + QStringLiteral(" FROM ") + _definition.from + where +
                      _orderBy(fromEnd) + QStringLiteral(" LIMIT ? OFFSET ?");
  args.push_back(limit);
  args.push_back(skip);
  std::vector<SqlRow> rows = _db.rawSelect(sql, args);
  if (fromEnd) std::reverse(rows.begin(), rows.end());
  return rows;
}

// Rows come back in no set order, and ids that are gone or fail the filter are left out. An id
// given twice still yields one row.
std::vector<SqlRow> ListSource::rowsById(const ListFilter& filter, const std::vector<qint64>& ids) const {
  if (ids.empty()) return {};
  if (_definition.beforeRead) _definition.beforeRead();
  SqlValues args;
  QString where = _where(filter, args);
  QStringList marks;
  for (qint64 id : ids) {
    marks << QStringLiteral("?");
    args.push_back(id);
  }
  where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + _definition.idColumn +
           QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  return _db.rawSelect(QStringLiteral("SELECT ") + _selectList + QStringLiteral(" FROM ") + _definition.from + where, args);
}

std::vector<SqlRow> ListSource::all(const ListFilter& filter) const {
  if (_definition.beforeRead) _definition.beforeRead();
  SqlValues args;
  const QString where = _where(filter, args);
  return _db.rawSelect(QStringLiteral("SELECT ") + _selectList + QStringLiteral(" FROM ") + _definition.from + where +
                           _orderBy(false),
                       args);
}

std::optional<SqlRow> ListSource::totals(const ListFilter& filter) const {
  if (_definition.totals.isEmpty()) return std::nullopt;
  if (_countedTotals) {
    // Taken out before the check, so the sums serve one call at most. This row also carries the
    // count as its first column, so read totals by name, not by position.
    CountedTotals counted = std::move(*_countedTotals);
    _countedTotals.reset();
    if (counted.filter == filter && counted.writeMark == _db.writeMark()) return std::move(counted.row);
  }
  if (_definition.beforeRead) _definition.beforeRead();
  SqlValues args = _definition.totalsArgs;
  const QString where = _where(filter, args);
  std::vector<SqlRow> rows = _db.rawSelect(
      QStringLiteral("SELECT ") + _definition.totals.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + _countFrom(filter) + where,
      args);
  // Aggregates without GROUP BY give one row even when nothing matches; a SUM is then NULL.
  return rows.front();
}

}  // namespace kalvora::state
