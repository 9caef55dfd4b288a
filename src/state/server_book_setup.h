// ServerBookSetup: tries a server book before the program takes it — reaches the server, logs
// in with the password from libpq's password file, and prepares the book (its tables on an
// empty database) — and tells the shopkeeper in Persian what stands in the way.
#pragma once

#include <QString>
#include <optional>

#include "data/book_location.h"
#include "data/server_diagnosis.h"

namespace kalvora::state {

// Why a server book could not be taken.
struct ServerBookRefusal {
  QString text;        // the Persian sentence to show
  bool retry = false;  // nothing answered: the server may be starting or its computer off
};

class ServerBookSetup {
 public:
  // Nothing when the server book at `address` is ready for use, else the sentence saying what
  // is wrong. Connects (up to the connection timeout when nothing answers) and may create the
  // book's tables: run it off the window's thread. Safe on any thread.
  std::optional<QString> check(const data::ServerBookAddress& address) const;
  // The same for a location, telling apart a server that did not answer. Without `mayCreate`
  // (the books remembered from before) an empty database is refused, not made into new
  // books: books that were there and are gone are never silently replaced.
  std::optional<ServerBookRefusal> examine(const QString& location, bool mayCreate = true) const;

  // The sentence for a server that could not be reached at `address`; `detail` (libpq's
  // words) goes only into the sentence of a cause it cannot name.
  static QString explain(data::ServerProblem problem, const QString& detail, const data::ServerBookAddress& address);

  // The line of libpq's password file (~/.pgpass) for `address`, with a word in place of
  // the password: "192.168.1.10:5432:kalvora:kalvora:گذرواژه".
  static QString passwordFileLine(const data::ServerBookAddress& address);
};

}  // namespace kalvora::state
