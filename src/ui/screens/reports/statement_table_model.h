// StatementTableModel: a party's statement as table rows, read from the reports layer a page at
// a time as they are drawn and kept in a few pages; the cells are the printed statement's texts.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

#include "reports/statement_pages.h"

namespace kalvora::ui {

class StatementTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 100;

  explicit StatementTableModel(std::shared_ptr<const reports::StatementPages> statement, QObject* parent = nullptr);

  const reports::StatementPages& statement() const { return *_statement; }
  // The pages held now (the drawn ones and those around them).
  int pagesHeld() const { return int(_pages.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const QStringList* _row(int row) const;

  std::shared_ptr<const reports::StatementPages> _statement;
  QStringList _headers;
  mutable std::map<int, std::vector<QStringList>> _pages;
};

}  // namespace kalvora::ui
