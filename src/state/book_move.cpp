/*
 * Turns a wish to move the books into a job that runs later. Role and addresses are tested while
 * the job is being made, so a refusal reaches the caller before any connection is opened. The job
 * holds copies of both texts and nothing of the service, so it may outlive the service. The static
 * helpers turn the steps a running job reports into words and a percentage.
 */
#include "state/book_move.h"

#include "data/book_location.h"
#include "data/database_error.h"
#include "data/pg_connection.h"
#include "state/auth_provider.h"

#include <algorithm>

namespace kalvora::state {

namespace {

// An address that is not a server book's would reach libpq as a file name or worse.
void requireServerLocation(const QString& location) {
  if (!data::isServerBook(location) || !data::parseServerBookLocation(location))
    throw data::DataError(QStringLiteral("نشانی دفتر روی سرور درست نیست."));
}

}  // namespace

BookMoveService::BookMoveService(const AuthProvider& auth) : _auth(auth) {}

std::optional<QString> BookMoveService::refusal() const {
  if (_auth.isManager()) return std::nullopt;
  return QStringLiteral("فقط مدیر می‌تواند دفتر را جابه‌جا کند.");
}

void BookMoveService::requireManager() const {
  if (auto r = refusal()) throw data::DataError(*r);
}

BookMoveService::Job BookMoveService::moveFileToServer(const QString& sqlitePath, const QString& location) const {
  requireManager();
  requireServerLocation(location);
  // A path of blanks counts as none, and a server address is refused here because the job hands
  // this text on as a file path.
  if (sqlitePath.trimmed().isEmpty() || data::isServerBook(sqlitePath))
    throw data::DataError(QStringLiteral("دفتر فعلی در فایلی روی این رایانه نیست."));
  return [sqlitePath, location](const Progress& progress) {
    // Connected inside the job, so the connection is made on the thread that runs it and is
    // destroyed when the copy ends or throws.
    data::PgConnection server(location);
    data::copyFileToServer(sqlitePath, server, progress);
  };
}

BookMoveService::Job BookMoveService::saveServerToFile(const QString& location, const QString& sqlitePath) const {
  requireManager();
  requireServerLocation(location);
  if (sqlitePath.trimmed().isEmpty() || data::isServerBook(sqlitePath))
    throw data::DataError(QStringLiteral("نام فایل برای ذخیره‌ی دفتر درست نیست."));
  return [sqlitePath, location](const Progress& progress) {
    data::PgConnection server(location);
    data::saveServerAsFile(server, sqlitePath, progress);
  };
}

QString BookMoveService::stageName(data::TransferStep::Stage stage) {
  switch (stage) {
    case data::TransferStep::Stage::Copying:
      return QStringLiteral("رونوشت ردیف‌ها");
    case data::TransferStep::Stage::Indexing:
      return QStringLiteral("ساخت نمایه‌ها");
    case data::TransferStep::Stage::Checking:
      return QStringLiteral("وارسی");
  }
  // The switch has no default, so a compiler can warn when a stage is added without words; a value
  // outside the three gives empty text.
  return {};
}

QString BookMoveService::stepText(const data::TransferStep& step) {
  const QString stage = stageName(step.stage);
  return step.table.isEmpty() ? stage : stage + QStringLiteral(": ") + step.table;
}

int BookMoveService::percent(const data::TransferStep& step) {
  // Also keeps the division below from dividing by zero.
  if (step.total <= 0) return -1;
  // A count beyond the total still gives 100, and a negative one gives 0.
  const qint64 done = std::clamp<qint64>(step.done, 0, step.total);
  // Multiplied first, since 1 / 3 in whole numbers is 0 while 100 / 3 is 33; truncation gives 199
  // of 200 as 99, so 100 appears only when the stage is full.
  return int(done * 100 / step.total);
}

}  // namespace kalvora::state
