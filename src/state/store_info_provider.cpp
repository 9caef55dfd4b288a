/*
 * Keeps a copy of the store's row for display and writes changes to it back to the database. Both
 * loading and saving find the row through readFirst, and a save ends in a load, so listeners of
 * changed() learn of either in the same way.
 */
#include "state/store_info_provider.h"

#include "data/app_database.h"
#include "data/database_error.h"
#include "state/auth_provider.h"

namespace kalvora::state {

StoreInfoProvider::StoreInfoProvider(data::AppDatabase& db, const AuthProvider& auth, QObject* parent)
    : QObject(parent), _db(db), _auth(auth) {}

std::optional<data::StoreInfo> StoreInfoProvider::readFirst(data::AppDatabase& db) {
  // Ordering by id makes the choice stable: with several rows, the lowest id wins.
  const auto rows = db.select<data::StoreInfo>({}, {data::asc(QStringLiteral("id"))}, 1);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

QString StoreInfoProvider::storeNameFor(data::AppDatabase& db) {
  try {
    const auto info = readFirst(db);
    return info ? info->storeName : QString();
  } catch (const data::DataError&) {
    return {};
  }
}

void StoreInfoProvider::load() {
  emit changed();
  // If the read throws, the earlier row and the loaded flag stay as they were and the second
  // signal is not sent.
  _info = readFirst(_db);
  _loaded = true;
  emit changed();
}

std::optional<QString> StoreInfoProvider::save(const QString& storeName, const data::OptText& managerName,
                                               const data::OptText& address, const data::OptText& phone,
                                               const data::OptText& mobile, const data::OptText& email,
                                               const data::OptText& logoPath, const data::OptText& invoicePdfDir) {
  if (!_auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند تنظیمات فروشگاه را تغییر دهد.");
  data::StoreInfosCompanion record;
  record.storeName = storeName;
  record.managerName = managerName;
  record.address = address;
  record.phone = phone;
  record.mobile = mobile;
  record.email = email;
  record.logoPath = logoPath;
  record.invoicePdfDir = invoicePdfDir;
  // The look-up and the write share one transaction, so the choice between insert and update
  // belongs to the write it leads to.
  _db.transaction([&] {
    // Decided on the stored row, not on what was loaded: a save without an earlier load must
    // still update the one row instead of adding a second.
    const std::optional<data::StoreInfo> existing = readFirst(_db);
    if (existing)
      _db.update(data::eq(QStringLiteral("id"), data::SqlValue(existing->id)), record);
    else
      _db.insert(record);
  });
  // Reached only if the transaction did not throw; it refreshes info() from the stored row.
  load();
  return std::nullopt;
}

}  // namespace kalvora::state
