// Server books for the benchmarks: a fresh database on the PostgreSQL server named by
// KALVORA_PG_TEST (the connection string scripts/pg_test_cluster.sh prints), dropped at the end,
// and the book location ("postgresql:///NAME?host=...") an AppDatabase opens it by.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <libpq-fe.h>

#include <memory>

#include "data/pg_connection.h"

namespace kalvora::bench {

inline QString serverAddress() { return qEnvironmentVariable("KALVORA_PG_TEST"); }

class ServerBook {
 public:
  ServerBook() {
    static int counter = 0;
    _name = QStringLiteral("kalvora_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    data::PgConnection maintenance(serverAddress());
    maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                         .arg(maintenance.quoteIdentifier(_name)));
  }
  ~ServerBook() {
    _connection.reset();
    try {
      data::PgConnection maintenance(serverAddress());
      maintenance.exec(
          QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(maintenance.quoteIdentifier(_name)));
    } catch (...) {
      // The private cluster is removed after the run anyway.
    }
  }
  ServerBook(const ServerBook&) = delete;
  ServerBook& operator=(const ServerBook&) = delete;

  const QString& name() const { return _name; }

  // A connection of the benchmark's own to this database, made on first use.
  data::PgConnection& connection() {
    if (!_connection) _connection = std::make_unique<data::PgConnection>(serverAddress(), _name);
    return *_connection;
  }
  // Closes that connection: a process about to fork keeps none open across it.
  void disconnect() { _connection.reset(); }

  // The location an AppDatabase serves this database by: the server's socket folder (or host),
  // port and user taken from the connection string, and this database's name.
  QString location() const {
    QStringList query;
    PQconninfoOption* options = PQconninfoParse(serverAddress().toUtf8().constData(), nullptr);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
      const QByteArray key(o->keyword);
      if (o->val && (key == "host" || key == "port" || key == "user")) {
        query << QString::fromLatin1(key) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(o->val)));
      }
    }
    PQconninfoFree(options);
    return QStringLiteral("postgresql:///") + QString::fromLatin1(QUrl::toPercentEncoding(_name)) + QLatin1Char('?') +
           query.join(QLatin1Char('&'));
  }

 private:
  QString _name;
  std::unique_ptr<data::PgConnection> _connection;
};

}  // namespace kalvora::bench
