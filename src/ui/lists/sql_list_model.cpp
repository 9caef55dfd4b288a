#include "ui/lists/sql_list_model.h"

#include <QLoggingCategory>
#include <QTimer>

#include <limits>

#include "data/database_error.h"

Q_LOGGING_CATEGORY(lcListModel, "kalvora.lists")

namespace kalvora::ui {

namespace {
// Pages kept in memory: a long scroll keeps the pages around the view and forgets the rest.
constexpr std::size_t kMaxPages = 60;
}  // namespace

SqlListModel::SqlListModel(state::ListSource& source, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), _source(source), _columns(std::move(columns)) {
  connect(&_source.database(), &data::AppDatabase::rowsChanged, this, &SqlListModel::_onRowsChanged);
}

void SqlListModel::setFilter(const state::ListFilter& filter) {
  // The first page is read with one row more than it holds: a list that ends within it is
  // counted by that read alone, and only a longer one is counted in SQL (one scan, not two,
  // for a search that finds a few rows among many). Both throw before anything changes.
  std::vector<data::SqlRow> first = _source.page(filter, 0, kPageSize + 1, std::numeric_limits<int>::max());
  const int count = int(first.size()) <= kPageSize ? int(first.size()) : _source.count(filter);
  if (int(first.size()) > kPageSize) first.pop_back();
  beginResetModel();
  _filter = filter;
  _count = count;
  _loaded = true;
  _forgetPages();
  for (std::size_t i = 0; i < first.size(); ++i) _rowOfId.insert(first[i].intValue(QStringLiteral("_id")), int(i));
  if (!first.empty()) _pages.emplace(0, std::move(first));
  endResetModel();
  emit reloaded();
}

void SqlListModel::reload() {
  _reloadPending = false;
  try {
    setFilter(_filter);
  } catch (const data::DataError& e) {
    qCWarning(lcListModel) << "List refresh failed:" << e.what();
    emit refreshFailed(e.text());
  }
}

void SqlListModel::_forgetPages() {
  _pages.clear();
  _rowOfId.clear();
}

const std::vector<data::SqlRow>* SqlListModel::_page(int page) const {
  auto it = _pages.find(page);
  if (it != _pages.end()) return &it->second;
  std::vector<data::SqlRow> rows;
  try {
    rows = _source.page(_filter, page * kPageSize, kPageSize, _count);
  } catch (const data::DataError& e) {
    qCWarning(lcListModel) << "List page read failed:" << e.what();
    return nullptr;
  }
  if (_pages.size() >= kMaxPages) {
    // Forget the page farthest from the one being read.
    auto far = std::max_element(_pages.begin(), _pages.end(), [page](const auto& a, const auto& b) {
      return std::abs(a.first - page) < std::abs(b.first - page);
    });
    for (const data::SqlRow& r : far->second) _rowOfId.remove(r.intValue(QStringLiteral("_id")));
    _pages.erase(far);
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    _rowOfId.insert(rows[i].intValue(QStringLiteral("_id")), page * kPageSize + int(i));
  return &_pages.emplace(page, std::move(rows)).first->second;
}

std::optional<data::SqlRow> SqlListModel::rowAt(int row) const {
  if (row < 0 || row >= _count) return std::nullopt;
  const auto* rows = _page(row / kPageSize);
  const std::size_t i = std::size_t(row % kPageSize);
  if (!rows || i >= rows->size()) return std::nullopt;
  return (*rows)[i];
}

std::optional<qint64> SqlListModel::idAt(int row) const {
  const auto r = rowAt(row);
  if (!r) return std::nullopt;
  return r->intValue(QStringLiteral("_id"));
}

int SqlListModel::rowOfId(qint64 id) const { return _rowOfId.value(id, -1); }

int SqlListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _count; }

int SqlListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_columns.size()); }

QVariant SqlListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= int(_columns.size())) return {};
  const auto row = rowAt(index.row());
  if (!row) return {};
  return _columns[std::size_t(index.column())].cell(*row, index.row(), role);
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(_columns.size())) return {};
  return _columns[std::size_t(section)].title;
}

void SqlListModel::_onRowsChanged(const data::TableChanges& changes) {
  // A list that keeps its order in memory follows every change, shown or not yet.
  std::optional<bool> moved;
  try {
    moved = _source.followChanges(changes);
  } catch (const data::DataError& e) {
    qCWarning(lcListModel) << "List order not followed:" << e.what();
    moved = true;
  }
  if (!_loaded) return;
  const state::ListDefinition& list = _source.definition();
  bool touched = false;
  bool structural = false;
  QSet<qint64> updated;
  for (const QString& table : list.tables) {
    auto it = changes.find(table);
    if (it == changes.end()) continue;
    touched = true;
    if (table != list.mainTable || it->structural) structural = true;
    else updated.unite(it->updated);
  }
  if (!touched) return;
  // A row renamed out of sight still moves the rows on show.
  if (moved.value_or(false)) structural = true;
  if (!structural && _refreshRows(updated)) return;
  // One re-query for however many writes arrive in this turn.
  if (_reloadPending) return;
  _reloadPending = true;
  QTimer::singleShot(0, this, &SqlListModel::reload);
}

// Re-reads rows updated in place. False when the change may move rows in or out of the list or
// change their order: the caller then re-queries.
bool SqlListModel::_refreshRows(const QSet<qint64>& ids) {
  if (ids.isEmpty()) return true;
  if (ids.size() > 50) return false;
  std::vector<data::SqlRow> fresh;
  try {
    fresh = _source.rowsById(_filter, std::vector<qint64>(ids.begin(), ids.end()));
  } catch (const data::DataError& e) {
    qCWarning(lcListModel) << "List row refresh failed:" << e.what();
    emit refreshFailed(e.text());
    return true;
  }
  const QString idName = QStringLiteral("_id");
  QHash<qint64, const data::SqlRow*> byId;
  for (const data::SqlRow& r : fresh) byId.insert(r.intValue(idName), &r);
  const int keys = _source.orderKeyCount();
  std::vector<std::pair<int, data::SqlRow>> replace;
  for (qint64 id : ids) {
    const int row = rowOfId(id);
    const data::SqlRow* now = byId.value(id, nullptr);
    if (row < 0) {
      // Not in memory: with no filter it is somewhere in the list already and is read when
      // scrolled to; under a filter it may have just come to pass it.
      if (now && !_filter.isEmpty()) return false;
      continue;
    }
    if (!now) return false;  // it no longer passes the filter
    const data::SqlRow& before = _pages.at(row / kPageSize)[std::size_t(row % kPageSize)];
    for (int k = 0; k < keys; ++k) {
      const QString key = QStringLiteral("_o") + QString::number(k);
      if (!(before.value(key) == now->value(key))) return false;  // its place in the order moved
    }
    replace.emplace_back(row, *now);
  }
  for (auto& [row, values] : replace) {
    _pages.at(row / kPageSize)[std::size_t(row % kPageSize)] = std::move(values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }
  return true;
}

}  // namespace kalvora::ui
