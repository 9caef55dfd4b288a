// TempDatabase: a fresh folder (and database file path) per test, removed afterwards; and the
// books a test of the ledger, reports and state runs on, which is a fresh server book when the
// test program runs on the server engine (KALVORA_TEST_SERVER_BOOK names the test server).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgTestDatabase;

class TempDatabase {
 public:
  TempDatabase();
  ~TempDatabase();
  QString dir() const { return _dir.path(); }
  QString path() const { return _dir.filePath("kalvora.sqlite"); }
  // The books to open: the file at path(), or on the server engine the address of a fresh
  // database on the test server, dropped with this object.
  QString book();

  // Whether the test program runs on the server engine.
  static bool onServer();

 private:
  QTemporaryDir _dir;
  std::unique_ptr<PgTestDatabase> _server;
};
