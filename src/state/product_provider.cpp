/*
 * Reads and writes the rows of "products" through one borrowed AppDatabase, and builds the list
 * definitions for the full and the low-stock screens. Whole-table reads are sorted in memory,
 * while the screen lists leave sorting to SQL. Saving does not look for duplicates itself: a
 * caller that wants unique names and codes has to ask for them before it saves. Writes emit
 * changed() once the database call has returned.
 */
#include "state/product_provider.h"

#include "core/number_utils.h"
#include "core/persian_order.h"
#include "state/list_name_order.h"
#include "reports/low_stock.h"

namespace kalvora::state {

using data::Product;
using data::ProductsCompanion;

ProductProvider::ProductProvider(data::AppDatabase& db, QObject* parent) : QObject(parent), _db(db) {}

data::LiveQuery* ProductProvider::watchAllProducts(QObject* context,
                                                   std::function<void(std::vector<Product>)> onRows) {
  // The callback uses `this` to read the table again, so the provider must outlive `context`.
  return _db.watch({QStringLiteral("products")}, [this, onRows = std::move(onRows)] { onRows(allProducts()); },
                   context);
}

std::vector<Product> ProductProvider::allProducts() {
  std::vector<Product> rows = _db.select<Product>();
  core::sortPersian(rows, [](const Product& p) -> const QString& { return p.name; }, [](const Product& p) { return p.id; });
  return rows;
}

std::optional<Product> ProductProvider::productById(qint64 id) {
  return _db.selectSingleOrNull<Product>(data::eq(QStringLiteral("id"), id));
}

qint64 ProductProvider::saveProduct(std::optional<qint64> id, const ProductInput& input) {
  // An update writes all seven values, so the input must also carry those the user left alone: a
  // stockQty still at its default sets the stock to 0.
  ProductsCompanion row;
  row.name = input.name;
  row.code = input.code;
  row.unit = input.unit;
  row.buyPrice = input.buyPrice;
  row.sellPrice = input.sellPrice;
  row.stockQty = input.stockQty;
  row.imagePath = input.imagePath;
  const qint64 savedId = _db.save(id, row);
  emit changed();
  return savedId;
}

void ProductProvider::deleteProduct(qint64 id) {
  _db.remove<Product>(data::eq(QStringLiteral("id"), id));
  // Not reached when the delete throws.
  emit changed();
}

std::vector<Product> ProductProvider::findDuplicates(const QString& name, const std::optional<QString>& code,
                                                     std::optional<qint64> exceptId) {
  data::Where where = data::eq(QStringLiteral("name"), name);
  // Without a code only the name is compared. Pass no value for a missing code, since an empty
  // text would be compared like any other.
  if (code) where = where || data::eq(QStringLiteral("code"), *code);
  std::vector<Product> found = _db.select<Product>(where);
  // Takes out the product being edited, which would otherwise be its own duplicate: saving id 5
  // under its old name finds row 5 and drops it. For a new product there is no id and nothing is
  // taken out.
  if (exceptId) std::erase_if(found, [&](const Product& p) { return p.id == *exceptId; });
  return found;
}

std::unique_ptr<ListSource> ProductProvider::listSource() {
  ListDefinition list;
  list.from = QStringLiteral("\"products\"");
  list.idColumn = QStringLiteral("\"products\".\"id\"");
  list.select = recordColumns<Product>();
  list.searchColumns = {QStringLiteral("\"products\".\"name\""), QStringLiteral("\"products\".\"code\"")};
  list.order = {{QStringLiteral("\"products\".\"name\" COLLATE kalvora_persian"), false}};
  list.tables = {QStringLiteral("products")};
  list.mainTable = QStringLiteral("products");
  // One order kept for every list screen opened: the first sorts, the others start from it.
  if (!_listOrder) _listOrder = ListNameOrder::followed(_db, list, this);
  // The definition is moved only after followed() has read it, and the shared order goes along
  // with it.
  return std::make_unique<ListSource>(_db, std::move(list), _listOrder);
}

std::unique_ptr<ListSource> ProductProvider::lowStockListSource(int threshold) {
  ListDefinition list;
  list.from = QStringLiteral("\"products\"");
  list.idColumn = QStringLiteral("\"products\".\"id\"");
  list.select = recordColumns<Product>();
  list.searchColumns = {QStringLiteral("\"products\".\"name\""), QStringLiteral("\"products\".\"code\"")};
  // Stock decides first and the name only between equal stocks: 0, then the products with 2 by
  // name. The kept _listOrder belongs to a list sorted by name alone, so it is not passed to this
  // source.
  list.order = {{QStringLiteral("\"products\".\"stock_qty\""), false},
                {QStringLiteral("\"products\".\"name\" COLLATE kalvora_persian"), false}};
  list.tables = {QStringLiteral("products")};
  // No main table: a sale's stock update may bring a product in, so every write reads again.
  list.fixedWhere = reports::lowStockCondition();
  // Bound to the placeholder in the condition above, so the number and order of these arguments
  // must follow lowStockCondition(). A threshold of 5 lists stocks of 5 and 4.5 but not 5.5.
  list.fixedArgs = {data::SqlValue(qint64(threshold))};
  return std::make_unique<ListSource>(_db, std::move(list));
}

bool ProductProvider::matchesSearch(const Product& product, const QString& searchText) {
  const QString q = searchText.trimmed().toLower();
  if (q.isEmpty()) return true;
  if (product.name.toLower().contains(q)) return true;
  // Only the code is compared with folded digits: the text "۱۲" becomes "12" and finds the code
  // "A-12".
  const QString latin = core::toEnglishDigits(q);
  return core::toEnglishDigits(product.code.value_or(QString()).toLower()).contains(latin);
}

}  // namespace kalvora::state
