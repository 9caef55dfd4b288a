// InvoiceCatalogue: the products and parties the invoice forms offer, read once per open database and kept current row by row after every write.
#pragma once

#include <QObject>

#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/records.h"
#include "ui/screens/invoices/type_ahead_field.h"

namespace kalvora::ui {

class InvoiceCatalogue : public QObject {
  Q_OBJECT
 public:
  // The catalogue of `db`, read on first use and kept as the database's child, so that every
  // invoice form opened afterwards starts from it instead of reading 10,000 products again.
  // Throws data::DataError when the first read fails.
  static InvoiceCatalogue& of(data::AppDatabase& db);

  // Every product by name, and its offers in that order.
  const std::vector<data::Product>& products() const { return _products; }
  const OfferList& productOffers() const { return _productOffers; }
  std::optional<data::Product> product(qint64 id) const;

  // The offered parties by name: every party, or the customers ("customer" or "both") only.
  const OfferList& partyOffers(bool customersOnly) const { return customersOnly ? _customerOffers : _partyOffers; }
  std::optional<data::Party> party(qint64 id) const;

 signals:
  // Rows were read again; the offer lists are new when a row came, went or was renamed.
  void productsChanged();
  void partiesChanged();

 private:
  explicit InvoiceCatalogue(data::AppDatabase& db);
  void _readProducts();
  void _readParties();
  void _onRowsChanged(const data::TableChanges& changes);

  data::AppDatabase& _db;
  std::vector<data::Product> _products;
  OfferList _productOffers;
  std::vector<data::Party> _parties;
  OfferList _partyOffers;
  OfferList _customerOffers;
};

// A party a sale or a sale return is made to.
bool isCustomer(const data::Party& party);

}  // namespace kalvora::ui
