#include "data/pg_connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace kalvora::data {

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed since long ago.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

QString connectionReason() { return QStringLiteral("اتصال به سرور پایگاه داده برقرار نشد"); }

// The SQLite result code of the same meaning, so the layers above read a busy server or a
// refused record as they read the same from the file.
int sqliteCodeFor(const QString& state) {
  if (state.startsWith(QLatin1String("23"))) return SQLITE_CONSTRAINT;
  if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03")) {
    return SQLITE_BUSY;
  }
  if (state == QLatin1String("53100")) return SQLITE_FULL;
  if (state == QLatin1String("53200")) return SQLITE_NOMEM;
  if (state.startsWith(QLatin1String("28")) || state == QLatin1String("42501")) return SQLITE_AUTH;
  if (state == QLatin1String("25006")) return SQLITE_READONLY;
  if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) return SQLITE_CANTOPEN;
  if (state.startsWith(QLatin1String("XX00"))) return SQLITE_CORRUPT;
  return SQLITE_ERROR;
}

QString reasonFor(int code) {
  switch (code) {
    case SQLITE_AUTH:
      return QStringLiteral("سرور پایگاه داده اجازه\u200cی این کار را نداد");
    case SQLITE_READONLY:
      return QStringLiteral("سرور پایگاه داده فقط\u200cخواندنی است");
    case SQLITE_CANTOPEN:
      return connectionReason();
    default:
      return sqliteReason(code);
  }
}

// The Persian reason first, the server's own words (and its code) after.
PgError serverError(const QString& detail, const QString& state) {
  const int code = sqliteCodeFor(state);
  QString text = detail.trimmed();
  if (!state.isEmpty()) text += QStringLiteral(" [") + state + QLatin1Char(']');
  return PgError(reasonFor(code) + QStringLiteral(" (") + ltr(text) + QStringLiteral(")"), code, state);
}

PgError resultError(pg_conn* conn, const PGresult* result) {
  if (!result) return serverError(QString::fromUtf8(PQerrorMessage(conn)), QStringLiteral("08000"));
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const QString detail = QString::fromUtf8(primary ? primary : PQresultErrorMessage(result));
  // A lost connection has no code of its own from libpq.
  QString code = state ? QString::fromLatin1(state) : QString();
  if (code.isEmpty() && PQstatus(conn) == CONNECTION_BAD) code = QStringLiteral("08000");
  return serverError(detail, code);
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// A parameter as text for the server, with the type it is sent as (0: the server infers it
// from where it stands, as it does for a quoted literal).
struct Param {
  QByteArray text;
  Oid type = 0;
  bool null = true;
};

Param toParam(const SqlValue& value) {
  return std::visit(
      [](const auto& v) -> Param {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, qint64>) {
          return {QByteArray::number(v), kInt8Oid, false};
        } else if constexpr (std::is_same_v<V, double>) {
          if (std::isnan(v)) return {QByteArrayLiteral("NaN"), kFloat8Oid, false};
          if (std::isinf(v)) return {v > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity"), kFloat8Oid, false};
          // The shortest text that reads back as the same double.
          char buffer[64];
          const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
          return {QByteArray(buffer, int(end - buffer)), kFloat8Oid, false};
        } else {
          QByteArray utf8 = v.toUtf8();
          // The server's text holds no zero character; cut there it would lose the rest.
          if (utf8.contains('\0')) throw DataError(QStringLiteral("a text value holds a zero character"));
          return {std::move(utf8), 0, false};
        }
      },
      value.variant());
}

SqlValue integerValue(const char* text, int length) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text, text + length, v);
  if (ec != std::errc() || end != text + length) return SqlValue(QString::fromUtf8(text, length));
  return SqlValue(v);
}

SqlValue doubleValue(const char* text, int length) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text, text + length, v);
  if (ec == std::errc() && end == text + length) return SqlValue(v);
  // "Infinity" and "-Infinity", which from_chars reads only as "inf".
  if (std::strcmp(text, "Infinity") == 0) return SqlValue(HUGE_VAL);
  if (std::strcmp(text, "-Infinity") == 0) return SqlValue(-HUGE_VAL);
  return SqlValue(QString::fromUtf8(text, length));
}

SqlValue readPgValue(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) return SqlValue();
  const char* text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (PQftype(result, column)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
      return integerValue(text, length);
    case kFloat4Oid:
    case kFloat8Oid:
      return doubleValue(text, length);
    case kNumericOid: {
      // SUM over a bigint column is numeric on the server and an integer in SQLite: a whole
      // number that fits comes back as an integer, as SQLite's would.
      const SqlValue whole = integerValue(text, length);
      return std::holds_alternative<qint64>(whole.variant()) ? whole : doubleValue(text, length);
    }
    case kBoolOid:
      return SqlValue(qint64(text[0] == 't' ? 1 : 0));
    default:
      return SqlValue(QString::fromUtf8(text, length));
  }
}

QString escapeConnValue(const QString& value) {
  QString out = value;
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace

struct PgConnection::Result {
  ResultPtr result;
};

QString pgConnInfo(const QString& conninfoOrService) {
  const QString text = conninfoOrService.trimmed();
  if (text.isEmpty() || text.contains(QLatin1Char('=')) || text.startsWith(QLatin1String("postgresql://")) ||
      text.startsWith(QLatin1String("postgres://"))) {
    return conninfoOrService;
  }
  return QStringLiteral("service=") + escapeConnValue(text);
}

PgConnection::PgConnection(const QString& conninfoOrService, const QString& database) {
  const QByteArray conninfo = pgConnInfo(conninfoOrService).toUtf8();

  // libpq's own complaint about a malformed text quotes the text, which may hold a password:
  // it is not passed on.
  char* parseError = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &parseError);
  if (parseError) PQfreemem(parseError);
  if (!options) {
    throw PgError(connectionReason() + QStringLiteral(" (") + ltr(QStringLiteral("malformed connection string")) +
                      QStringLiteral(")"),
                  SQLITE_CANTOPEN, QString());
  }
  bool hasPassword = false;
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) hasPassword = true;
  }
  PQconninfoFree(options);
  // A password written in the connection string would be kept in the settings beside it.
  if (hasPassword) {
    throw PgError(connectionReason() +
                      QStringLiteral(" (") +
                      ltr(QStringLiteral("a password is not taken from the connection string; "
                                         "keep it in the PostgreSQL password file or service file")) +
                      QStringLiteral(")"),
                  SQLITE_AUTH, QString());
  }

  // Later entries override earlier ones; the first "dbname" is expanded into the whole string.
  const QByteArray databaseUtf8 = database.toUtf8();
  std::vector<const char*> keywords{"connect_timeout", "dbname", "client_encoding", "fallback_application_name"};
  std::vector<const char*> values{"10", conninfo.constData(), "UTF8", "kalvora"};
  if (!database.isEmpty()) {
    keywords.push_back("dbname");
    values.push_back(databaseUtf8.constData());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  _conn = PQconnectdbParams(keywords.data(), values.data(), 1);
  if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
    const QString detail = _conn ? QString::fromUtf8(PQerrorMessage(_conn)) : QStringLiteral("out of memory");
    PQfinish(_conn);
    _conn = nullptr;
    throw serverError(detail, QStringLiteral("08001"));
  }
  // The server's notices ("already exists, skipping") are not errors and not for the user.
  PQsetNoticeProcessor(_conn, [](void*, const char*) {}, nullptr);
  // Doubles are sent back in their shortest exact form: money and quantities read back bit
  // for bit as they were written.
  try {
    exec(QStringLiteral("SET extra_float_digits = 3"));
  } catch (...) {
    PQfinish(_conn);  // no destructor runs for a constructor that throws
    _conn = nullptr;
    throw;
  }
}

PgConnection::~PgConnection() { PQfinish(_conn); }

PgConnection::Result PgConnection::run(const QString& sql, const SqlValues& params, bool cached) {
  std::vector<Param> converted;
  converted.reserve(params.size());
  for (const SqlValue& p : params) converted.push_back(toParam(p));
  std::vector<const char*> values;
  std::vector<Oid> types;
  for (const Param& p : converted) {
    values.push_back(p.null ? nullptr : p.text.constData());
    types.push_back(p.type);
  }
  const QByteArray text = sql.toUtf8();
  ResultPtr result;
  if (cached) {
    // A statement is planned for the types of its parameters: the same text with an integer
    // where a double stood before is another statement.
    QByteArray key = text;
    key += '\0';
    for (const Oid t : types) key += QByteArray::number(t) + ',';
    auto it = _prepared.find(key);
    if (it == _prepared.end()) {
      const QByteArray name = "kalvora_" + QByteArray::number(qulonglong(_prepared.size() + 1));
      ResultPtr prepared(PQprepare(_conn, name.constData(), text.constData(), int(types.size()), types.data()));
      const ExecStatusType status = prepared ? PQresultStatus(prepared.get()) : PGRES_FATAL_ERROR;
      if (status != PGRES_COMMAND_OK) throw resultError(_conn, prepared.get());
      it = _prepared.emplace(std::move(key), name).first;
    }
    result.reset(PQexecPrepared(_conn, it->second.constData(), int(converted.size()), values.data(), nullptr, nullptr, 0));
  } else {
    result.reset(PQexecParams(_conn, text.constData(), int(converted.size()), types.data(), values.data(), nullptr,
                              nullptr, 0));
  }
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw resultError(_conn, result.get());
  return {std::move(result)};
}

std::vector<SqlRow> PgConnection::rowsOf(const Result& r) {
  const PGresult* result = r.result.get();
  const int columns = PQnfields(result);
  auto names = std::make_shared<QStringList>();
  for (int c = 0; c < columns; ++c) *names << QString::fromUtf8(PQfname(result, c));
  std::vector<SqlRow> rows;
  const int count = PQntuples(result);
  rows.reserve(count);
  for (int row = 0; row < count; ++row) {
    SqlValues values;
    values.reserve(columns);
    for (int c = 0; c < columns; ++c) values.push_back(readPgValue(result, row, c));
    rows.emplace_back(names, std::move(values));
  }
  return rows;
}

std::vector<SqlRow> PgConnection::query(const QString& sql, const SqlValues& params) { return rowsOf(run(sql, params)); }

std::vector<SqlRow> PgConnection::queryCached(const QString& sql, const SqlValues& params) {
  return rowsOf(run(sql, params, true));
}

qint64 PgConnection::execCached(const QString& sql, const SqlValues& params, std::vector<SqlRow>* rows) {
  const Result r = run(sql, params, true);
  if (rows) *rows = rowsOf(r);
  const char* changed = PQcmdTuples(r.result.get());
  return changed && *changed ? QByteArray(changed).toLongLong() : 0;
}

void PgConnection::listen(const QString& channel) { exec(QStringLiteral("LISTEN ") + quoteIdentifier(channel)); }

std::vector<PgConnection::Notification> PgConnection::takeNotifications() {
  std::vector<Notification> out;
  if (!_conn) return out;
  PQconsumeInput(_conn);
  while (PGnotify* n = PQnotifies(_conn)) {
    out.push_back({QString::fromUtf8(n->relname), QString::fromUtf8(n->extra), n->be_pid});
    PQfreemem(n);
  }
  return out;
}

int PgConnection::socket() const { return _conn ? PQsocket(_conn) : -1; }

bool PgConnection::isBroken() const { return !_conn || PQstatus(_conn) == CONNECTION_BAD; }

qint64 PgConnection::exec(const QString& sql, const SqlValues& params) {
  const Result r = run(sql, params);
  const char* changed = PQcmdTuples(r.result.get());
  return changed && *changed ? QByteArray(changed).toLongLong() : 0;
}

SqlValue PgConnection::scalar(const QString& sql, const SqlValues& params) {
  const std::vector<SqlRow> rows = query(sql, params);
  if (rows.empty() || rows.front().values().empty()) return SqlValue();
  return rows.front().values().front();
}

void PgConnection::transaction(const std::function<void()>& work) {
  if (_depth > 0) {
    ++_depth;
    try {
      work();
    } catch (...) {
      --_depth;
      throw;
    }
    --_depth;
    return;
  }
  exec(QStringLiteral("BEGIN"));
  _depth = 1;
  try {
    work();
  } catch (...) {
    _depth = 0;
    try {
      exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
      // The connection is gone; the server has ended the transaction with it.
    }
    throw;
  }
  _depth = 0;
  commit();
}

void PgConnection::commit() {
  // After a failed statement the server ends a transaction with ROLLBACK whatever it is told:
  // a block that caught the failure and returned would otherwise lose its work in silence.
  const Result r = run(QStringLiteral("COMMIT"), {});
  if (std::strcmp(PQcmdStatus(r.result.get()), "COMMIT") != 0) {
    throw PgError(sqliteReason(SQLITE_ERROR) + QStringLiteral(" (") +
                      ltr(QStringLiteral("the transaction was rolled back after a failed statement")) +
                      QStringLiteral(")"),
                  SQLITE_ERROR, QStringLiteral("25P02"));
  }
}

PgConnection::Result PgConnection::finishCommand() {
  ResultPtr kept;
  while (PGresult* next = PQgetResult(_conn)) {
    ResultPtr result(next);
    const ExecStatusType status = PQresultStatus(next);
    // A COPY that was not ended gives this state again and again: the caller ends it first.
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
      kept = std::move(result);
      break;
    }
    // The first failure is the one worth telling.
    if (!kept || PQresultStatus(kept.get()) != PGRES_FATAL_ERROR) kept = std::move(result);
  }
  return {std::move(kept)};
}

qint64 PgConnection::copyIn(const QString& table, const QStringList& columns,
                            const std::function<bool(QByteArray& chunk)>& next) {
  QStringList names;
  for (const QString& column : columns) names << quoteIdentifier(column);
  const QString list = names.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
  const QByteArray sql = QStringLiteral("COPY %1%2 FROM STDIN").arg(quoteIdentifier(table), list).toUtf8();
  {
    const ResultPtr start(PQexec(_conn, sql.constData()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) throw resultError(_conn, start.get());
  }
  QByteArray chunk;
  bool more = true;
  bool sent = true;
  try {
    while (more && sent) {
      chunk.resize(0);  // keeps the chunk's memory for the next one
      more = next(chunk);
      if (!chunk.isEmpty()) sent = PQputCopyData(_conn, chunk.constData(), int(chunk.size())) == 1;
    }
  } catch (...) {
    // A COPY ended with a reason fails as a whole: none of its rows stay.
    PQputCopyEnd(_conn, "stopped by the program");
    finishCommand();
    throw;
  }
  // After a failed send the server's own reason, or the lost connection, is in the result.
  PQputCopyEnd(_conn, nullptr);
  const Result end = finishCommand();
  if (!end.result || PQresultStatus(end.result.get()) != PGRES_COMMAND_OK) throw resultError(_conn, end.result.get());
  const char* taken = PQcmdTuples(end.result.get());
  return taken && *taken ? QByteArray(taken).toLongLong() : 0;
}

void PgConnection::copyOut(const QString& copySql, const std::function<void(const char* data, qsizetype size)>& row) {
  {
    const ResultPtr start(PQexec(_conn, copySql.toUtf8().constData()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_OUT) throw resultError(_conn, start.get());
  }
  struct FreeMem {
    void operator()(char* p) const { PQfreemem(p); }
  };
  try {
    for (;;) {
      char* buffer = nullptr;
      const int size = PQgetCopyData(_conn, &buffer, 0);
      if (size < 0) break;  // -1: every row read; -2: a failure, told by the result
      const std::unique_ptr<char, FreeMem> owned(buffer);
      row(buffer, size > 0 && buffer[size - 1] == '\n' ? size - 1 : size);
    }
  } catch (...) {
    // The rest of a large table is not waited for: the server stops sending it.
    if (PGcancel* cancel = PQgetCancel(_conn)) {
      char error[256];
      PQcancel(cancel, error, int(sizeof error));
      PQfreeCancel(cancel);
    }
    char* buffer = nullptr;
    while (PQgetCopyData(_conn, &buffer, 0) >= 0) {
      PQfreemem(buffer);
      buffer = nullptr;
    }
    finishCommand();
    throw;
  }
  const Result end = finishCommand();
  if (!end.result || PQresultStatus(end.result.get()) != PGRES_COMMAND_OK) throw resultError(_conn, end.result.get());
}

QString PgConnection::quoteIdentifier(const QString& name) const {
  const QByteArray utf8 = name.toUtf8();
  char* quoted = PQescapeIdentifier(_conn, utf8.constData(), size_t(utf8.size()));
  if (!quoted) throw serverError(QString::fromUtf8(PQerrorMessage(_conn)), QString());
  const QString out = QString::fromUtf8(quoted);
  PQfreemem(quoted);
  return out;
}

}  // namespace kalvora::data
