// AppServices: the objects registered at the root once the database is known, created in
// their fixed order and looked up by every screen.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "data/app_database.h"
#include "state/auth_provider.h"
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
  ui::PrintService& printService() { return _printService; }

 private:
  // Registration order: database, AuthProvider, the incomes' and then the expenses'
  // MoneyMovementProvider,
  // ProductProvider, StoreInfoProvider, PartyProvider; destroyed in reverse.
  std::unique_ptr<data::AppDatabase> _db;
  std::unique_ptr<state::AuthProvider> _auth;
  std::unique_ptr<state::MoneyMovementProvider> _incomes;
  std::unique_ptr<state::MoneyMovementProvider> _expenses;
  std::unique_ptr<state::ProductProvider> _products;
  std::unique_ptr<state::StoreInfoProvider> _storeInfo;
  std::unique_ptr<state::PartyProvider> _parties;
  ui::PrintService _printService;
};

}  // namespace kalvora::app
