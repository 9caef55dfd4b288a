// SqlListModel: a list's rows as a table model over a ListSource. It counts in SQL, reads pages
// only as they are drawn, and after a write re-reads the changed rows alone where the write
// says which, otherwise counts and reads again in one coalesced pass.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "state/list_source.h"

namespace kalvora::ui {

// One column: its title, its width (0 stretches) and how a row fills its cell for a role.
struct ListColumn {
  QString title;
  std::function<QVariant(const data::SqlRow& row, int position, int role)> cell;
  int width = 0;
};

class SqlListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 100;

  SqlListModel(state::ListSource& source, std::vector<ListColumn> columns, QObject* parent = nullptr);

  // Counts and reads again under `filter`. Throws data::DataError when the first read fails.
  void setFilter(const state::ListFilter& filter);
  const state::ListFilter& filter() const { return _filter; }
  // Counts and reads again (the coalesced re-query); a failure is told by refreshFailed().
  void reload();

  bool loaded() const { return _loaded; }
  // The row at `row`, read now if its page is not in memory; nothing when out of range.
  std::optional<data::SqlRow> rowAt(int row) const;
  std::optional<qint64> idAt(int row) const;
  // The row index of the loaded row with this id, or -1.
  int rowOfId(qint64 id) const;
  state::ListSource& source() const { return _source; }
  const std::vector<ListColumn>& columns() const { return _columns; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // After every count (a new filter, a re-query).
  void reloaded();
  // A read after a write failed; the rows last read stay on show. `message` is Persian.
  void refreshFailed(const QString& message);

 private:
  void _onRowsChanged(const data::TableChanges& changes);
  bool _refreshRows(const QSet<qint64>& ids);
  const std::vector<data::SqlRow>* _page(int page) const;
  void _forgetPages();

  state::ListSource& _source;
  std::vector<ListColumn> _columns;
  state::ListFilter _filter;
  int _count = 0;
  bool _loaded = false;
  bool _reloadPending = false;
  mutable std::map<int, std::vector<data::SqlRow>> _pages;
  mutable QHash<qint64, int> _rowOfId;
};

}  // namespace kalvora::ui
