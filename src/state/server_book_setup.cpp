/*
 * Turns a server book's address or location into either nothing, meaning the book is ready, or a
 * Persian sentence saying what to do. A check runs in three steps and stops at the first refusal:
 * the location is parsed, the server is diagnosed, and the book's tables are looked at and
 * prepared over a connection of their own. Diagnosed problems get their wording from explain,
 * while prepareBook words what it finds inside the database. No state is kept between calls; what
 * lasts is the tables made on the server.
 */
#include "state/server_book_setup.h"

#include <QLoggingCategory>

#include "data/database_error.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "data/sql_value.h"

Q_LOGGING_CATEGORY(lcServerBook, "kalvora.state.serverbook")

namespace kalvora::state {

using data::ltr;
using data::ServerBookAddress;
using data::ServerProblem;

namespace {

// PostgreSQL's code for a refused privilege (creating tables in a schema not the user's).
const QLatin1String kNoPrivilege("42501");

// A field of the password file: its separators and escapes escaped.
QString passwordFileField(const QString& value) {
  // In libpq's password file a lone * matches every value, so an empty field still gives a line
  // that works.
  if (value.isEmpty()) return QStringLiteral("*");
  QString out = value;
  // Backslashes go first. In the other order the backslash just put before a colon would itself be
  // doubled: "a:b" must become "a\:b", not "a\\:b".
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
  return out;
}

QString orDefault(const QString& value, const char* fallback) {
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

QString ServerBookSetup::explain(ServerProblem problem, const QString& detail, const ServerBookAddress& address) {
  ServerBookAddress server = address;  // the computer and port alone
  server.database.clear();
  const QString where = ltr(data::serverBookDisplay(server));
  const QString user = ltr(orDefault(address.user, "kalvora"));
  const QString database = ltr(orDefault(address.database, "kalvora"));
  // An empty user or database shows as * in this line, though the sentences around it name the
  // default. The arguments are filled in one pass, so a "%1" inside a name is not taken for a
  // place to fill.
  const QString passwordFile =
      QStringLiteral("فایل گذرواژه‌ی PostgreSQL روی همین رایانه، یعنی %1، با سطر «%2» و دسترسی 0600 (%3)")
          .arg(ltr(QStringLiteral("~/.pgpass")), ltr(ServerBookSetup::passwordFileLine(address)),
               ltr(QStringLiteral("chmod 600 ~/.pgpass")));
  // There is no default label, so a compiler that warns about switches points out a ServerProblem
  // added later without a sentence.
  switch (problem) {
    case ServerProblem::None:
      return {};
    case ServerProblem::Malformed:
      return QStringLiteral("نشانی سرور خوانده نشد. نشانی، درگاه و نام‌ها را بررسی کنید.");
    case ServerProblem::Unreachable:
      return QStringLiteral("سرور پایگاه داده در %1 پاسخ نداد. روشن بودن رایانه‌ی سرور و اتصال شبکه را بررسی کنید "
                            "و مطمئن شوید نشانی و درگاه درست است و PostgreSQL روی آن رایانه کار می‌کند.")
          .arg(where);
    case ServerProblem::NoPassword:
      return QStringLiteral("سرور برای کاربر «%1» گذرواژه می‌خواهد و این برنامه گذرواژه نگه نمی‌دارد. "
                            "گذرواژه را در %2 بگذارید.")
          .arg(user, passwordFile);
    case ServerProblem::PasswordRefused:
      return QStringLiteral("سرور نام کاربری «%1» یا گذرواژه‌ی آن را نپذیرفت. گذرواژه را در %2 بررسی کنید.")
          .arg(user, passwordFile);
    case ServerProblem::HostRefused:
      return QStringLiteral("سرور به این رایانه اجازه نمی‌دهد با کاربر «%1» به پایگاه داده‌ی «%2» وصل شود. روی رایانه‌ی "
                            "سرور، در فایل %3 سطری برای همین کاربر و پایگاه داده و شبکه‌ی فروشگاه با روش "
                            "scram-sha-256 بگذارید و PostgreSQL را دوباره راه‌اندازی کنید.")
          .arg(user, database, ltr(QStringLiteral("pg_hba.conf")));
    case ServerProblem::UserRefused:
      return QStringLiteral("سرور کاربر «%1» را نپذیرفت. نام کاربری را بررسی کنید؛ این کاربر باید روی سرور ساخته شده "
                            "باشد. روی خود رایانه‌ی سرور، نشانی localhost را به کار ببرید.")
          .arg(user);
    case ServerProblem::DatabaseMissing:
      // The option -O makes the book's user the owner of the new database, which lets that user
      // create the tables there.
      return QStringLiteral("پایگاه داده‌ی «%1» روی سرور نیست. نام آن را بررسی کنید یا آن را روی سرور بسازید (%2).")
          .arg(database, ltr(QStringLiteral("createdb -O %1 %2")
                                 .arg(orDefault(address.user, "kalvora"), orDefault(address.database, "kalvora"))));
    case ServerProblem::Other:
      break;
  }
  return QStringLiteral("اتصال به سرور پایگاه داده برقرار نشد (%1).").arg(ltr(detail));
}

namespace {

// Connects and prepares the book; a refusal names what to do.
std::optional<QString> prepareBook(const QString& location, const ServerBookAddress& address, bool mayCreate) {
  try {
    data::PgConnection connection(location);
    // Version 0 is taken as "no book here", and only then do the two refusals below apply. A
    // database with a version goes straight to prepare, whatever mayCreate says.
    if (data::pg_schema::version(connection) == 0) {
      // New tables go only into an empty database: a database of another program's tables is
      // not made into a mixture.
      const qint64 tables = data::FieldType<qint64>::fromSql(connection.scalar(
          QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")));
      // Tested before mayCreate, so a database with foreign tables gets this sentence in both
      // modes. Only the current schema counts, and views count as well, since
      // information_schema.tables lists them.
      if (tables > 0) {
        return QStringLiteral("پایگاه داده‌ی «%1» جدول‌های دیگری دارد و دفتر Kalvora نیست. برای دفتر مشترک یک "
                              "پایگاه داده‌ی خالی بسازید و آن را انتخاب کنید.")
            .arg(ltr(orDefault(address.database, "kalvora")));
      }
      if (!mayCreate) {
        return QStringLiteral("پایگاه داده‌ی «%1» روی سرور دفتری ندارد؛ دفتر دیگر آن‌جا نیست یا هنوز ساخته نشده است. "
                              "اگر دفتر پیش‌تر آن‌جا بوده، آن را از پشتیبان برگردانید؛ برای آغاز دفتری تازه، "
                              "آن را دوباره با «دفتر روی سرور» انتخاب کنید.")
            .arg(ltr(orDefault(address.database, "kalvora")));
      }
    }
    // Reached for an existing book as well as an empty database. It reports failure by throwing,
    // so the handlers below turn its refusals into the returned text.
    data::pg_schema::prepare(connection);
  } catch (const data::PgError& e) {
    qCWarning(lcServerBook) << "The server book could not be prepared, code" << e.sqlState();
    // The sentence covers a refused privilege from any statement in the try block; other server
    // errors pass on their own text.
    if (e.sqlState() == kNoPrivilege) {
      const QString user = orDefault(address.user, "kalvora");
      const QString database = orDefault(address.database, "kalvora");
      return QStringLiteral("کاربر «%1» اجازه‌ی ساختن جدول‌های دفتر را در پایگاه داده‌ی «%2» ندارد. پایگاه داده را با "
                            "مالکیت همین کاربر بسازید (%3).")
          .arg(ltr(user), ltr(database), ltr(QStringLiteral("createdb -O %1 %2").arg(user, database)));
    }
    return e.text();
  } catch (const data::DataError& e) {
    // The book's own refusals: a newer program's book, tables of its names without a version.
    return e.text();
  }
  return std::nullopt;
}

}  // namespace

QString ServerBookSetup::passwordFileLine(const ServerBookAddress& address) {
  // The order host, port, database, user, password is fixed by libpq. An empty host becomes
  // localhost rather than *: with port 5432, no database and user "a:b" the line starts
  // "localhost:5432:*:a\:b:".
  return QStringList{address.host.isEmpty() ? QStringLiteral("localhost") : passwordFileField(address.host),
                     QString::number(address.port), passwordFileField(address.database),
                     passwordFileField(address.user), QStringLiteral("گذرواژه")}
      .join(QLatin1Char(':'));
}

std::optional<QString> ServerBookSetup::check(const ServerBookAddress& address) const {
  // Leaves mayCreate at its default of true, so checking an empty database creates the book in it.
  // The retry flag is dropped here; callers that need it use examine.
  const std::optional<ServerBookRefusal> refusal = examine(data::serverBookLocation(address));
  if (!refusal) return std::nullopt;
  return refusal->text;
}

std::optional<ServerBookRefusal> ServerBookSetup::examine(const QString& location, bool mayCreate) const {
  const std::optional<ServerBookAddress> address = data::parseServerBookLocation(location);
  // No address exists yet, so an empty one is passed; the sentence for Malformed uses no part of
  // it.
  if (!address) return ServerBookRefusal{explain(ServerProblem::Malformed, {}, {}), false};
  // Diagnosing before prepareBook connects lets a refused login or a missing database get its own
  // sentence instead of a general connection error.
  const data::ServerDiagnosis diagnosis = data::diagnoseServer(location);
  if (diagnosis.problem != ServerProblem::None) {
    // libpq's words name the host and user, never a password (the address holds none).
    qCWarning(lcServerBook).noquote() << "Server book not reached, problem" << int(diagnosis.problem) << diagnosis.detail;
    // Only an unanswered connection is worth trying again unchanged; the other problems are
    // reported with retry false.
    return ServerBookRefusal{explain(diagnosis.problem, diagnosis.detail, *address),
                             diagnosis.problem == ServerProblem::Unreachable};
  }
  if (std::optional<QString> refusal = prepareBook(location, *address, mayCreate)) {
    return ServerBookRefusal{*refusal, false};
  }
  return std::nullopt;
}

}  // namespace kalvora::state
