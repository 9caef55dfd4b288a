#include "data/server_diagnosis.h"

#include <libpq-fe.h>

#include <cstring>
#include <vector>

#include "data/pg_connection.h"

namespace kalvora::data {

namespace {

// Whether the text is readable and free of a password; libpq's complaint is not kept, as it
// may quote the text.
bool readableWithoutPassword(const QByteArray& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &error);
  if (error) PQfreemem(error);
  if (!options) return false;
  bool password = false;
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(options);
  return !password;
}

}  // namespace

ServerProblem classifyConnectionFailure(bool answered, bool neededPassword, bool usedPassword, const QString& message) {
  if (!answered) return ServerProblem::Unreachable;
  if (neededPassword) return ServerProblem::NoPassword;
  // The server's words (its messages are not translated to Persian, and a shop's server
  // speaks English unless told otherwise); the flags above need none.
  const auto says = [&](const char* words) { return message.contains(QLatin1String(words), Qt::CaseInsensitive); };
  if (says("no pg_hba.conf entry")) return ServerProblem::HostRefused;
  if (says("database \"") && says("does not exist")) return ServerProblem::DatabaseMissing;
  if (says("role \"") && says("does not exist")) return ServerProblem::UserRefused;
  // A database is looked up only after the password was taken, so a missing one is told above.
  if (usedPassword) return ServerProblem::PasswordRefused;
  if (says("authentication failed")) return ServerProblem::UserRefused;
  return ServerProblem::Other;
}

ServerDiagnosis diagnoseServer(const QString& location) {
  const QByteArray conninfo = pgConnInfo(location).toUtf8();
  if (!readableWithoutPassword(conninfo)) return {ServerProblem::Malformed, {}};
  // The connection PgConnection makes: its timeout unless the address says otherwise.
  const char* const keywords[] = {"connect_timeout", "dbname", "fallback_application_name", nullptr};
  const char* const values[] = {"10", conninfo.constData(), "kalvora", nullptr};
  // A ping tells a server that is not there from one that said no, waiting out the timeout
  // once; the connection after it reads what the server said.
  const PGPing ping = PQpingParams(keywords, values, 1);
  if (ping == PQPING_NO_ATTEMPT) return {ServerProblem::Malformed, {}};
  if (ping == PQPING_NO_RESPONSE) return {ServerProblem::Unreachable, {}};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (!conn) return {ServerProblem::Other, QStringLiteral("out of memory")};
  ServerDiagnosis out;
  if (PQstatus(conn) != CONNECTION_OK) {
    out.detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // A server still starting answers the ping with a refusal of its own: not there yet.
    out.problem = classifyConnectionFailure(ping != PQPING_REJECT, PQconnectionNeedsPassword(conn) != 0,
                                            PQconnectionUsedPassword(conn) != 0, out.detail);
  }
  PQfinish(conn);
  return out;
}

}  // namespace kalvora::data
