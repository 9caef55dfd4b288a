// Why a server book cannot be reached: asks libpq whether the server answers at all, whether
// it wanted a password that was not there or refused the one given, or named the user or the
// database unknown, so the shopkeeper can be told what to fix rather than libpq's own words.
#pragma once

#include <QString>

namespace kalvora::data {

enum class ServerProblem {
  None,             // connected
  Malformed,        // the address cannot be read (or names a password)
  Unreachable,      // nothing answered at the address and port
  NoPassword,       // the server wants a password and the password file has none for it
  PasswordRefused,  // the password file's password was refused
  HostRefused,      // the server does not let this computer in (pg_hba.conf)
  UserRefused,      // no such user, or the server's other checks of the user failed
  DatabaseMissing,  // the server answered but has no database of that name
  Other,
};

struct ServerDiagnosis {
  ServerProblem problem = ServerProblem::None;
  QString detail;  // libpq's or the server's own words (English), for a log or a second line
};

// Connects once to `location` (a libpq address or connection string) and tells what stood in
// the way. Takes up to the connection timeout when nothing answers; safe on a worker thread.
ServerDiagnosis diagnoseServer(const QString& location);

// The reading of one failed connection, apart for its tests: whether the server answered at
// all, libpq's password flags and its message.
ServerProblem classifyConnectionFailure(bool answered, bool neededPassword, bool usedPassword, const QString& message);

}  // namespace kalvora::data
