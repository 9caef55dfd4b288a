/*
 * Serves a statement to a table view without holding it whole. The view asks data() for a cell,
 * data() asks _row() for that row's texts, and _row() reads the page around the row from the
 * statement on first need, then answers from a small cache. The row count comes from the
 * statement's summary, so sizing the table reads no page.
 */
#include "ui/screens/reports/statement_table_model.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>

#include "data/database_error.h"
#include "documents/report_documents.h"

Q_LOGGING_CATEGORY(lcStatementModel, "kalvora.ui.reports.statement")

namespace kalvora::ui {

namespace {
// Pages kept in memory: a long scroll keeps those around the view and forgets the rest.
constexpr std::size_t kMaxPages = 20;
}  // namespace

StatementTableModel::StatementTableModel(std::shared_ptr<const reports::StatementPages> statement, QObject* parent)
    : QAbstractTableModel(parent), _statement(std::move(statement)), _headers(documents::statementTable({}).headers) {}

int StatementTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _statement->summary().rows; }

int StatementTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_headers.size()); }

// The pointer leads into the cache and lasts until a later call drops that page, so data() copies
// the text out at once.
const QStringList* StatementTableModel::_row(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  // Row 250 is in page 2, read from offset 200, at place 250 % 100 = 50 within it.
  const int page = row / kPageSize;
  auto it = _pages.find(page);
  if (it == _pages.end()) {
    std::vector<QStringList> cells;
    try {
      for (const reports::StatementRow& r : _statement->page(page * kPageSize, kPageSize)) cells.push_back(documents::statementCells(r));
    } catch (const data::DataError& e) {
      qCWarning(lcStatementModel) << "Statement page read failed:" << e.what();
      // Nothing is cached after a failed read, so the next request for the row tries again.
      return nullptr;
    }
    if (_pages.size() >= kMaxPages) {
      // Forget the page farthest from the one being read.
      _pages.erase(std::max_element(_pages.begin(), _pages.end(), [page](const auto& a, const auto& b) {
        return std::abs(a.first - page) < std::abs(b.first - page);
      }));
    }
    it = _pages.emplace(page, std::move(cells)).first;
  }
  const std::size_t i = std::size_t(row % kPageSize);
  // A page shorter than the row count implies gives null, which data() shows as a blank cell.
  return i < it->second.size() ? &it->second[i] : nullptr;
}

QVariant StatementTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const QStringList* cells = _row(index.row());
  if (!cells || index.column() >= cells->size()) return {};
  return cells->at(index.column());
}

QVariant StatementTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= _headers.size()) return {};
  return _headers.at(section);
}

}  // namespace kalvora::ui
