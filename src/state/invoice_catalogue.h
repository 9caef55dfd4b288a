// InvoiceCatalogue: the products and parties the invoice and payment forms offer, read once per
// open database and kept current row by row after every write.
#pragma once

#include <QObject>

#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/records.h"
#include "state/offers.h"

namespace kalvora::state {

class InvoiceCatalogue : public QObject {
  Q_OBJECT
 public:
  // Reads every product and party of `db` and follows its writes from then on; the
  // application's services make one, at the first invoice form, so every form opened afterwards
  // starts from it instead of reading 10,000 products again. Throws data::DataError when the
  // read fails. `db` must outlive the catalogue.
  explicit InvoiceCatalogue(data::AppDatabase& db, QObject* parent = nullptr);

  // Every product by name, and its offers in that order.
  const std::vector<data::Product>& products() const { return _products; }
  const OfferList& productOffers() const { return _productOffers; }
  std::optional<data::Product> product(qint64 id) const;

  // The offered parties by name: every party, or the customers ("customer" or "both") only.
  const OfferList& partyOffers(bool customersOnly) const { return customersOnly ? _customerOffers : _partyOffers; }
  // The parties of a kind the books know ("customer", "supplier" or "both"), by name: whom a
  // payment or a receipt is made with.
  const OfferList& counterpartyOffers() const { return _counterpartyOffers; }
  std::optional<data::Party> party(qint64 id) const;

 signals:
  // Rows were read again; the offer lists are new when a row came, went or was renamed.
  void productsChanged();
  void partiesChanged();

 private:
  void _readProducts();
  void _readParties();
  void _onRowsChanged(const data::TableChanges& changes);

  data::AppDatabase& _db;
  std::vector<data::Product> _products;
  OfferList _productOffers;
  std::vector<data::Party> _parties;
  OfferList _partyOffers;
  OfferList _customerOffers;
  OfferList _counterpartyOffers;
};

// A party a sale or a sale return is made to.
bool isCustomer(const data::Party& party);
// A party of one of the kinds the program writes: customer, supplier or both.
bool isCounterparty(const data::Party& party);

}  // namespace kalvora::state
