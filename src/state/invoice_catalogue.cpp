/*
 * Holds products and parties in memory, sorted in Persian order, with ready lists of offers built
 * from their id, name and code. The constructor reads both tables and then listens to the
 * database's rowsChanged. A change that leaves names, codes and party roles alone is patched into
 * the rows in place; any other reads that table again and rebuilds its offers. Either way the
 * matching signal follows the update, so listeners find the new rows.
 */
#include "state/invoice_catalogue.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/persian_order.h"
#include "data/database_error.h"
#include "data/query.h"

Q_LOGGING_CATEGORY(lcInvoiceCatalogue, "kalvora.invoices")

namespace kalvora::state {

namespace {

// The pointer leads into `rows` and holds until that vector is resized or replaced.
template <class Row>
const Row* findRow(const std::vector<Row>& rows, qint64 id) {
  const auto it = std::find_if(rows.begin(), rows.end(), [id](const Row& r) { return r.id == id; });
  return it == rows.end() ? nullptr : &*it;
}

// Puts the re-read rows of an in-place change into `rows`. False when the list itself may
// change — a row added or deleted, a name, code or party type changed (order and offers) —
// and it must be read whole again.
template <class Row, class Same>
bool patchRows(data::AppDatabase& db, std::vector<Row>& rows, const data::TableChange& change, Same same) {
  if (change.structural) return false;
  if (change.updated.isEmpty()) return true;
  data::SqlValues ids;
  for (const qint64 id : change.updated) ids.emplace_back(id);
  const std::vector<Row> fresh = db.select<Row>(data::isIn(QStringLiteral("id"), ids));
  // Fewer rows than ids means one has gone since the change was reported, so the list must be read
  // whole.
  if (fresh.size() != ids.size()) return false;
  std::vector<Row*> places;
  for (const Row& row : fresh) {
    // The const_cast undoes just the const that findRow adds; `rows` itself is not const here.
    Row* place = const_cast<Row*>(findRow(rows, row.id));
    if (!place || !same(*place, row)) return false;
    places.push_back(place);
  }
  // Written after all rows have passed the checks, so a false result leaves `rows` untouched.
  // Assigning in place resizes nothing, and the pointers stay valid.
  for (std::size_t i = 0; i < fresh.size(); ++i) *places[i] = fresh[i];
  return true;
}

}  // namespace

bool isCustomer(const data::Party& party) {
  return party.type == QLatin1String("customer") || party.type == QLatin1String("both");
}

// Takes in "customer", "both" and "supplier"; a party of another type appears just in the list of
// all parties.
bool isCounterparty(const data::Party& party) {
  return isCustomer(party) || party.type == QLatin1String("supplier");
}

InvoiceCatalogue::InvoiceCatalogue(data::AppDatabase& db, QObject* parent) : QObject(parent), _db(db) {
  _readProducts();
  _readParties();
  connect(&db, &data::AppDatabase::rowsChanged, this, &InvoiceCatalogue::_onRowsChanged);
}

std::optional<data::Product> InvoiceCatalogue::product(qint64 id) const {
  const data::Product* p = findRow(_products, id);
  return p ? std::optional<data::Product>(*p) : std::nullopt;
}

std::optional<data::Party> InvoiceCatalogue::party(qint64 id) const {
  const data::Party* p = findRow(_parties, id);
  return p ? std::optional<data::Party>(*p) : std::nullopt;
}

void InvoiceCatalogue::_readProducts() {
  _products = _db.select<data::Product>();
  core::sortPersian(_products, [](const data::Product& p) -> const QString& { return p.name; },
                    [](const data::Product& p) { return p.id; });
  // A new vector is built and then swapped in, so whoever still holds the earlier shared list
  // keeps it unchanged.
  auto offers = std::make_shared<std::vector<Offer>>();
  offers->reserve(_products.size());
  for (const data::Product& p : _products) offers->push_back(makeOffer(p.id, p.name, p.code));
  _productOffers = offers;
}

void InvoiceCatalogue::_readParties() {
  _parties = _db.select<data::Party>();
  core::sortPersian(_parties, [](const data::Party& p) -> const QString& { return p.name; },
                    [](const data::Party& p) { return p.id; });
  auto all = std::make_shared<std::vector<Offer>>();
  auto customers = std::make_shared<std::vector<Offer>>();
  auto counterparties = std::make_shared<std::vector<Offer>>();
  all->reserve(_parties.size());
  // The parties are already sorted, so the three lists share one order. A party of type "both"
  // lands in each of them.
  for (const data::Party& p : _parties) {
    all->push_back(makeOffer(p.id, p.name, p.code));
    if (isCustomer(p)) customers->push_back(all->back());
    if (isCounterparty(p)) counterparties->push_back(all->back());
  }
  _partyOffers = all;
  _customerOffers = customers;
  _counterpartyOffers = counterparties;
}

// A sale or a purchase changes a few products' stock and one party's balance: only those rows
// are read again, not the whole catalogue and every party.
void InvoiceCatalogue::_onRowsChanged(const data::TableChanges& changes) {
  try {
    if (const auto it = changes.find(QStringLiteral("products")); it != changes.end()) {
      // Name and code are what the order and the offers depend on; a change of stock passes this
      // test and is patched in place.
      if (!patchRows(_db, _products, *it, [](const data::Product& a, const data::Product& b) {
            return a.name == b.name && a.code == b.code;
          }))
        _readProducts();
      // Sent after a patch too, because the rows product() returns have changed even if the offers
      // have not.
      emit productsChanged();
    }
    if (const auto it = changes.find(QStringLiteral("parties")); it != changes.end()) {
      if (!patchRows(_db, _parties, *it, [](const data::Party& a, const data::Party& b) {
            // Roles are compared, not the type text: "customer" to "both" alters no list and is
            // patched, while "supplier" to "both" adds a customer and forces a full read.
            return a.name == b.name && a.code == b.code && isCustomer(a) == isCustomer(b) &&
                   isCounterparty(a) == isCounterparty(b);
          }))
        _readParties();
      emit partiesChanged();
    }
  } catch (const data::DataError& e) {
    // The forms keep what they offer; the next change tries again.
    qCWarning(lcInvoiceCatalogue) << "Invoice catalogue refresh error:" << e.text();
  }
}

}  // namespace kalvora::state
