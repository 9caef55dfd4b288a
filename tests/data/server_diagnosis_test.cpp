// Why a server book cannot be reached: read from what libpq and the server said, and checked
// on the private test server for the causes it can show (no server, no database, no user).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/book_location.h"
#include "data/server_diagnosis.h"
#include "support/pg_test_address.h"
#include "support/pg_test_database.h"

using namespace kalvora::data;

TEST(ServerDiagnosis, WhatTheServerSaidIsReadAsItsCause) {
  const struct {
    bool answered, needed, used;
    const char* message;
    ServerProblem problem;
  } cases[] = {
      {false, false, false, "could not connect to server: Connection refused", ServerProblem::Unreachable},
      {false, false, false, "timeout expired", ServerProblem::Unreachable},
      {true, true, false, "fe_sendauth: no password supplied", ServerProblem::NoPassword},
      {true, false, true, "FATAL:  password authentication failed for user \"kalvora\"", ServerProblem::PasswordRefused},
      {true, false, false,
       "FATAL:  no pg_hba.conf entry for host \"192.168.1.7\", user \"kalvora\", database \"kalvora\", no encryption",
       ServerProblem::HostRefused},
      // A missing database is told after the password was taken.
      {true, false, true, "FATAL:  database \"kalvra\" does not exist", ServerProblem::DatabaseMissing},
      {true, false, false, "FATAL:  role \"kalvra\" does not exist", ServerProblem::UserRefused},
      {true, false, false, "FATAL:  Peer authentication failed for user \"kalvora\"", ServerProblem::UserRefused},
      {true, false, false, "FATAL:  sorry, too many clients already", ServerProblem::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classifyConnectionFailure(c.answered, c.needed, c.used, QString::fromUtf8(c.message)), c.problem)
        << c.message;
}

TEST(ServerDiagnosis, AnAddressWithAPasswordIsNotTried) {
  const ServerDiagnosis d = diagnoseServer("postgresql://kalvora:secret@127.0.0.1:1/kalvora");
  EXPECT_EQ(d.problem, ServerProblem::Malformed);
  EXPECT_FALSE(d.detail.contains("secret"));
  EXPECT_EQ(diagnoseServer("postgresql://h/db?nonsense=1").problem, ServerProblem::Malformed);
}

TEST(ServerDiagnosis, AFolderWithoutAServerIsUnreachable) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  EXPECT_EQ(diagnoseServer(serverBookLocation({empty.path(), 5432, "kalvora", "kalvora", {}})).problem,
            ServerProblem::Unreachable);
}

TEST(ServerDiagnosis, OnTheTestServerTheDatabaseAndTheUserAreChecked) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase db;
  EXPECT_EQ(diagnoseServer(serverBookLocation(pgTestAddress(db.name(), {}))).problem, ServerProblem::None);
  const ServerDiagnosis missing = diagnoseServer(serverBookLocation(pgTestAddress(db.name() + "_gone", {})));
  EXPECT_EQ(missing.problem, ServerProblem::DatabaseMissing) << missing.detail.toStdString();
  const ServerDiagnosis nobody = diagnoseServer(serverBookLocation(pgTestAddress(db.name(), "nobody_here")));
  EXPECT_EQ(nobody.problem, ServerProblem::UserRefused) << nobody.detail.toStdString();
}
