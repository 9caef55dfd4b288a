/*
 * Hands a test its books: a file path, or a server database made at the first request and then
 * reused.
 */
#include "temp_database.h"

#include "pg_test_database.h"

// Defined here because unique_ptr needs the complete PgTestDatabase.
TempDatabase::TempDatabase() = default;
TempDatabase::~TempDatabase() = default;

bool TempDatabase::onServer() { return !qEnvironmentVariableIsEmpty("KALVORA_TEST_SERVER_BOOK"); }

QString TempDatabase::book() {
  if (!onServer()) return path();
  if (!_server) _server = std::make_unique<PgTestDatabase>();
  return _server->location();
}
