// The private test server's address (KALVORA_PG_TEST) as a server book's address, for the
// tests that go through the location the program remembers.
#pragma once

#include <libpq-fe.h>

#include <QByteArray>

#include "data/book_location.h"
#include "support/pg_test_database.h"

// The test server with `database` and, when given, another `user`.
inline kalvora::data::ServerBookAddress pgTestAddress(const QString& database, const QString& user = {}) {
  kalvora::data::ServerBookAddress a;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(PgTestDatabase::server().toUtf8().constData(), &error);
  if (error) PQfreemem(error);
  for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (!o->val) continue;
    if (qstrcmp(o->keyword, "host") == 0) a.host = QString::fromUtf8(o->val);
    if (qstrcmp(o->keyword, "port") == 0) a.port = QByteArray(o->val).toInt();
    if (qstrcmp(o->keyword, "user") == 0) a.user = QString::fromUtf8(o->val);
  }
  PQconninfoFree(options);
  a.database = database;
  if (!user.isEmpty()) a.user = user;
  return a;
}
