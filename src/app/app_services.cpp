/*
 * Builds the shared state objects around one database, which it owns, and tears them down again.
 * The constructor makes all of them except the invoice catalogue, which waits for its first
 * request. The providers take the same database by reference, so it has to outlive them.
 */
#include "app/app_services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServices, "kalvora.app")

namespace kalvora::app {

AppServices::AppServices(std::unique_ptr<data::AppDatabase> db, const QString& initialAdminPassword, QObject* parent)
    : QObject(parent), _db(std::move(db)) {
  _auth = std::make_unique<state::AuthProvider>(*_db, initialAdminPassword);
  try {
    // A standard exception here is only logged, so construction goes on and the remaining services
    // are still made.
    _auth->ensureAdminUser();
  } catch (const std::exception& e) {
    qCWarning(lcServices) << "Could not make sure the administrator exists:" << e.what();
  }
  _incomes = std::make_unique<state::MoneyMovementProvider>(*_db, state::MoneyMovementProvider::Side::Income);
  _expenses = std::make_unique<state::MoneyMovementProvider>(*_db, state::MoneyMovementProvider::Side::Expense);
  _products = std::make_unique<state::ProductProvider>(*_db);
  _storeInfo = std::make_unique<state::StoreInfoProvider>(*_db, *_auth);
  _parties = std::make_unique<state::PartyProvider>(*_db);
  _lowStock = std::make_unique<state::LowStockThreshold>();
  _inStoreCodes = std::make_unique<state::InStoreCodes>();
}

state::InvoiceCatalogue& AppServices::invoiceCatalogue() {
  // Made only when a form needs it: reading every product is not a cost of starting up.
  if (!_catalogue) _catalogue = std::make_unique<state::InvoiceCatalogue>(*_db);
  return *_catalogue;
}

AppServices::~AppServices() {
  // These resets run before any member is destroyed, so the print service, a plain member,
  // outlives them all.
  _catalogue.reset();
  _inStoreCodes.reset();
  _lowStock.reset();
  _parties.reset();
  _storeInfo.reset();
  _products.reset();
  _expenses.reset();
  _incomes.reset();
  _auth.reset();
  _db.reset();
}

}  // namespace kalvora::app
