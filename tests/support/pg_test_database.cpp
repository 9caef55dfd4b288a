/*
 * Gives each object its own PostgreSQL database: the constructor creates it over a short-lived
 * maintenance connection, and the destructor drops it the same way. Tests reach it through the
 * connection kept here, through further ones, or by its address.
 */
#include "support/pg_test_database.h"

#include <QCoreApplication>
#include <QUrl>
#include <libpq-fe.h>

#include <atomic>

using kalvora::data::PgConnection;

// KALVORA_PG_TEST wins when both variables are set.
QString PgTestDatabase::server() {
  const QString server = qEnvironmentVariable("KALVORA_PG_TEST");
  return server.isEmpty() ? qEnvironmentVariable("KALVORA_TEST_SERVER_BOOK") : server;
}

const char* PgTestDatabase::skipReason() {
  return "no test server: KALVORA_PG_TEST is not set (ctest starts one: see scripts/pg_test_cluster.sh)";
}

PgTestDatabase::PgTestDatabase() {
  // Tells apart the databases of one process: process 4711 makes kalvora_test_4711_1, then
  // kalvora_test_4711_2.
  static std::atomic<int> counter{0};
  // Tests run in parallel processes: the process id keeps their databases apart.
  _name = QStringLiteral("kalvora_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
  PgConnection maintenance(server());
  // Process ids come round again, so a database left by an interrupted run may bear this name.
  maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(maintenance.quoteIdentifier(_name)));
  // template0 accepts any encoding, while template1 would insist on its own.
  maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                       .arg(maintenance.quoteIdentifier(_name)));
  _connection = connect();
}

PgTestDatabase::~PgTestDatabase() {
  // Our own connection goes first; FORCE ends those a test still holds.
  _connection.reset();
  try {
    PgConnection maintenance(server());
    maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(maintenance.quoteIdentifier(_name)));
  } catch (...) {
    // The cluster is removed after the run anyway.
  }
}

std::unique_ptr<PgConnection> PgTestDatabase::connect() const { return std::make_unique<PgConnection>(server(), _name); }

QString PgTestDatabase::location() const {
  // The test server's address as a book location: its socket folder, port and user, this
  // database's name.
  QStringList query;
  // Values are percent-encoded because a socket folder contains slashes: /tmp/pg becomes
  // %2Ftmp%2Fpg.
  PQconninfoOption* options = PQconninfoParse(server().toUtf8().constData(), nullptr);
  for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
    const QByteArray key(o->keyword);
    if (o->val && (key == "host" || key == "port" || key == "user")) {
      query << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(o->val)));
    }
  }
  PQconninfoFree(options);
  return QStringLiteral("postgresql:///") + QString::fromLatin1(QUrl::toPercentEncoding(_name)) + QLatin1Char('?') +
         query.join(QLatin1Char('&'));
}
