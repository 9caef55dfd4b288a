#include "app/app_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServices, "kalvora.app")

namespace kalvora::app {

AppServices::AppServices(std::unique_ptr<data::AppDatabase> db, const QString& initialAdminPassword, QObject* parent)
    : QObject(parent), _db(std::move(db)) {
  _auth = std::make_unique<state::AuthProvider>(*_db, initialAdminPassword);
  try {
    _auth->ensureAdminUser();
  } catch (const std::exception& e) {
    qCWarning(lcServices) << "Could not make sure the administrator exists:" << e.what();
  }
  // IncomeProvider, ExpenseProvider and ProductProvider are created here, in that order.
  _storeInfo = std::make_unique<state::StoreInfoProvider>(*_db);
  // PartyProvider follows.
}

AppServices::~AppServices() {
  _storeInfo.reset();
  _auth.reset();
  _db.reset();
}

}  // namespace kalvora::app
