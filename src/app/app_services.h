// AppServices: the objects registered at the root once the database is known, created in
// their fixed order and handed to every screen that needs them.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/in_store_codes.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/money_movement_provider.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "state/store_info_provider.h"
#include "ui/widgets/print_service.h"

namespace kalvora::app {

class AppServices : public QObject {
  Q_OBJECT
 public:
  AppServices(std::unique_ptr<data::AppDatabase> db, const QString& initialAdminPassword, QObject* parent = nullptr);
  ~AppServices() override;

  data::AppDatabase& database() { return *_db; }
  state::AuthProvider& auth() { return *_auth; }
  state::MoneyMovementProvider& incomes() { return *_incomes; }
  state::MoneyMovementProvider& expenses() { return *_expenses; }
  state::ProductProvider& products() { return *_products; }
  state::StoreInfoProvider& storeInfo() { return *_storeInfo; }
  state::PartyProvider& parties() { return *_parties; }
  state::LowStockThreshold& lowStockThreshold() { return *_lowStock; }
  state::InStoreCodes& inStoreCodes() { return *_inStoreCodes; }
  // The products and parties the invoice and payment forms offer: read at the first call (the
  // first such form) and shared by every form after it. Throws data::DataError when that read
  // fails; the next call tries again.
  state::InvoiceCatalogue& invoiceCatalogue();
  ui::PrintService& printService() { return _printService; }

 private:
  // Registration order: database, AuthProvider, the incomes' and then the expenses'
  // MoneyMovementProvider, ProductProvider, StoreInfoProvider, PartyProvider, LowStockThreshold, InStoreCodes,
  // then InvoiceCatalogue when first asked for; destroyed in reverse.
  std::unique_ptr<data::AppDatabase> _db;
  std::unique_ptr<state::AuthProvider> _auth;
  std::unique_ptr<state::MoneyMovementProvider> _incomes;
  std::unique_ptr<state::MoneyMovementProvider> _expenses;
  std::unique_ptr<state::ProductProvider> _products;
  std::unique_ptr<state::StoreInfoProvider> _storeInfo;
  std::unique_ptr<state::PartyProvider> _parties;
  std::unique_ptr<state::LowStockThreshold> _lowStock;
  std::unique_ptr<state::InStoreCodes> _inStoreCodes;
  std::unique_ptr<state::InvoiceCatalogue> _catalogue;
  ui::PrintService _printService;
};

}  // namespace kalvora::app
