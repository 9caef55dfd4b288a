// ProductProvider: lists, saves and deletes products; lists are live and follow every change of the table.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"
#include "state/list_source.h"

namespace kalvora::state {

// The values the editor has already cleaned; absent texts are stored as NULL.
struct ProductInput {
  QString name;
  std::optional<QString> code;
  QString unit;
  double buyPrice = 0;
  double sellPrice = 0;
  double stockQty = 0;
  std::optional<QString> imagePath;
};

class ProductProvider : public QObject {
  Q_OBJECT
 public:
  explicit ProductProvider(data::AppDatabase& db, QObject* parent = nullptr);

  data::AppDatabase& database() const { return _db; }

  // Every product in the Persian order of names (the id breaks ties), delivered now and again after
  // every committed change of "products"; the query lives as long as `context`.
  data::LiveQuery* watchAllProducts(QObject* context, std::function<void(std::vector<data::Product>)> onRows);
  // The product list as the list screen reads it: in the Persian order of names, searched by name and code
  // with digits folded; each row starts with the product's columns (recordOfListRow).
  std::unique_ptr<ListSource> listSource();
  // The products running out: stock at or under `threshold`, the lowest stock first, then by
  // name; searched like the whole list.
  std::unique_ptr<ListSource> lowStockListSource(int threshold);
  // The same list, once.
  std::vector<data::Product> allProducts();
  // The product with that id, nothing when there is none. Throws data::DataError.
  std::optional<data::Product> productById(qint64 id);

  // Inserts (no id) or updates the row with that id; "category" and "is_active" are never
  // written. A missing row is no error. Returns the row's id. Throws data::DataError; emits
  // changed() after the write.
  qint64 saveProduct(std::optional<qint64> id, const ProductInput& input);
  // One DELETE by id; invoice lines keep the id. Throws data::DataError; emits changed().
  void deleteProduct(qint64 id);

  // Products other than `exceptId` whose name equals `name` exactly, or whose code equals
  // `code` when one is given: what the editor refuses as a duplicate.
  std::vector<data::Product> findDuplicates(const QString& name, const std::optional<QString>& code,
                                            std::optional<qint64> exceptId);

  // The search rule of the product list: with an empty (trimmed) text every product passes;
  // otherwise the name in lower case contains the text in lower case, or the code in lower
  // case with Persian digits made Latin contains the text likewise made Latin.
  static bool matchesSearch(const data::Product& product, const QString& searchText);

 signals:
  void changed();

 private:
  data::AppDatabase& _db;
  std::shared_ptr<ListNameOrder> _listOrder;  // the list screens' name order, kept from the first
};

}  // namespace kalvora::state
