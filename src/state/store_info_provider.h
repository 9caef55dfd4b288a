// StoreInfoProvider: the store's particulars, the one "store_infos" row, read and saved.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "data/records.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

class AuthProvider;

class StoreInfoProvider : public QObject {
  Q_OBJECT
 public:
  // Created without loading; screens call load() when they open. `auth` tells who may save.
  StoreInfoProvider(data::AppDatabase& db, const AuthProvider& auth, QObject* parent = nullptr);

  // The row as last loaded: none before load() or when the table is empty.
  const std::optional<data::StoreInfo>& info() const { return _info; }
  bool isLoaded() const { return _loaded; }

  // Notifies, reads the first row (or none) and notifies again. Throws data::DataError.
  void load();

  // Writes all eight columns, nulls included: inserts the row when the table has none,
  // otherwise updates the row there is, then loads. Only a manager may: anyone else gets the
  // Persian refusal and nothing is written. Throws data::DataError.
  std::optional<QString> save(const QString& storeName, const data::OptText& managerName, const data::OptText& address,
            const data::OptText& phone, const data::OptText& mobile, const data::OptText& email,
            const data::OptText& logoPath, const data::OptText& invoicePdfDir);

  data::AppDatabase& database() const { return _db; }
  const AuthProvider& auth() const { return _auth; }

  // The first "store_infos" row, read without a provider (About, documents).
  static std::optional<data::StoreInfo> readFirst(data::AppDatabase& db);
  // The store's name for a printout's head; empty when there is none or it cannot be read (the
  // list then prints without it rather than not at all).
  static QString storeNameFor(data::AppDatabase& db);

 signals:
  void changed();

 private:
  data::AppDatabase& _db;
  const AuthProvider& _auth;
  std::optional<data::StoreInfo> _info;
  bool _loaded = false;
};

}  // namespace kalvora::state
