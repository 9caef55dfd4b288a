// PgTestDatabase: a fresh database per test on the private test server, dropped afterwards.
// The server is named by KALVORA_PG_TEST (a libpq connection string or service); without it
// the tests of the server book skip.
#pragma once

#include <QString>
#include <iomanip>
#include <memory>
#include <ostream>

#include "data/pg_connection.h"

namespace kalvora::data {
// Values in a failed expectation, readable.
inline void PrintTo(const SqlValue& v, std::ostream* os) {
  std::visit(
      [&](const auto& x) {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>) *os << "NULL";
        else if constexpr (std::is_same_v<V, QString>) *os << '"' << x.toStdString() << '"';
        else if constexpr (std::is_same_v<V, double>) *os << std::setprecision(17) << x << " (double)";
        else *os << x;
      },
      v.variant());
}
}  // namespace kalvora::data

class PgTestDatabase {
 public:
  // The server's connection string, empty when no test server is given.
  static QString server();
  // The reason a test skips, for GTEST_SKIP.
  static const char* skipReason();

  PgTestDatabase();
  ~PgTestDatabase();
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  const QString& name() const { return _name; }
  // The database as a book location ("postgresql:///name?host=..."), for AppDatabase.
  QString location() const;
  // A connection to the fresh database.
  kalvora::data::PgConnection& connection() { return *_connection; }
  // Another connection to it, as a second till would have.
  std::unique_ptr<kalvora::data::PgConnection> connect() const;

 private:
  QString _name;
  std::unique_ptr<kalvora::data::PgConnection> _connection;
};
