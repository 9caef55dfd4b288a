// AppServices: the objects registered at the root once the database is known, created in
// their fixed order and looked up by every screen.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/store_info_provider.h"

namespace kalvora::app {

class AppServices : public QObject {
  Q_OBJECT
 public:
  AppServices(std::unique_ptr<data::AppDatabase> db, const QString& initialAdminPassword, QObject* parent = nullptr);
  ~AppServices() override;

  data::AppDatabase& database() { return *_db; }
  state::AuthProvider& auth() { return *_auth; }
  state::StoreInfoProvider& storeInfo() { return *_storeInfo; }

 private:
  // Registration order: database, AuthProvider, IncomeProvider, ExpenseProvider,
  // ProductProvider, StoreInfoProvider, PartyProvider; destroyed in reverse.
  std::unique_ptr<data::AppDatabase> _db;
  std::unique_ptr<state::AuthProvider> _auth;
  // IncomeProvider, ExpenseProvider, ProductProvider go here.
  std::unique_ptr<state::StoreInfoProvider> _storeInfo;
  // PartyProvider goes here.
};

}  // namespace kalvora::app
