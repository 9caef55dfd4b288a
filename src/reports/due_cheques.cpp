/*
 * Counts and sums pending cheques of both directions in one aggregate query, using local midnights
 * as range bounds. The constructor registers a watch on the cheques table whose callback runs
 * _read(), which replaces _figures and emits changed(). figureText turns one figure into display
 * text.
 */
#include "reports/due_cheques.h"

#include <QLoggingCategory>

#include "core/number_utils.h"
#include "data/app_database.h"

Q_LOGGING_CATEGORY(lcDueCheques, "kalvora.reports")

namespace kalvora::reports {

namespace {

// Only a pending cheque is still to be cashed or paid. The IN on the direction lets the
// (direction, due_date) index serve the range.
const QString kDueSql = QStringLiteral(
    "SELECT "
    "COUNT(CASE WHEN \"direction\" = 'in' AND \"due_date\" < ?2 THEN 1 END) AS \"in_today_n\", "
    "TOTAL(CASE WHEN \"direction\" = 'in' AND \"due_date\" < ?2 THEN \"amount\" END) AS \"in_today_sum\", "
    "COUNT(CASE WHEN \"direction\" = 'in' AND \"due_date\" >= ?2 THEN 1 END) AS \"in_week_n\", "
    "TOTAL(CASE WHEN \"direction\" = 'in' AND \"due_date\" >= ?2 THEN \"amount\" END) AS \"in_week_sum\", "
    "COUNT(CASE WHEN \"direction\" = 'out' AND \"due_date\" < ?2 THEN 1 END) AS \"out_today_n\", "
    "TOTAL(CASE WHEN \"direction\" = 'out' AND \"due_date\" < ?2 THEN \"amount\" END) AS \"out_today_sum\", "
    "COUNT(CASE WHEN \"direction\" = 'out' AND \"due_date\" >= ?2 THEN 1 END) AS \"out_week_n\", "
    "TOTAL(CASE WHEN \"direction\" = 'out' AND \"due_date\" >= ?2 THEN \"amount\" END) AS \"out_week_sum\" "
    "FROM \"cheques\" WHERE \"direction\" IN ('in', 'out') AND \"status\" = 'pending' AND \"due_date\" >= ?1 AND \"due_date\" < ?3");

qint64 startOf(const QDate& day) { return day.startOfDay(Qt::LocalTime).toSecsSinceEpoch(); }

}  // namespace

DueCheques::DueCheques(data::AppDatabase& db, const QDateTime& now, QObject* parent)
    : QObject(parent), _db(db), _today(now.toLocalTime().date()) {
  _db.watch({QStringLiteral("cheques")}, [this] { _read(); }, this);
}

DueChequeFigures DueCheques::read(data::AppDatabase& db, const QDate& today) {
  // The bounds are half-open. For 10 May they are the midnights starting 10, 11 and 18 May, so a
  // cheque due at any hour of 17 May still counts in the week.
  const auto rows = db.rawSelect(kDueSql, {data::SqlValue(startOf(today)), data::SqlValue(startOf(today.addDays(1))),
                                           data::SqlValue(startOf(today.addDays(8)))});
  // Aggregates without GROUP BY return one row even when no cheque matches, with COUNT and TOTAL
  // giving 0, so at(0) has a row to read.
  const data::SqlRow& r = rows.at(0);
  // Joins a column prefix with "_n" and "_sum", so the aliases in kDueSql must keep this pattern.
  const auto figure = [&r](const char* name) {
    const QString n = QString::fromLatin1(name);
    return DueFigure{r.intValue(n + QStringLiteral("_n")), r.doubleValue(n + QStringLiteral("_sum"))};
  };
  return {figure("in_today"), figure("in_week"), figure("out_today"), figure("out_week")};
}

void DueCheques::_read() {
  try {
    _figures = read(_db, _today);
  } catch (const std::exception& e) {
    qCWarning(lcDueCheques) << "Due cheques read failed:" << e.what();
    // Drops the old figures so that stale numbers are not shown; changed() is still emitted and
    // figureText gives "..." for the empty value.
    _figures.reset();
  }
  emit changed();
}

QString DueCheques::figureText(const std::optional<DueFigure>& figure) {
  if (!figure) return QStringLiteral("...");
  if (figure->count == 0) return QStringLiteral("بدون چک");
  return core::toPersianDigits(QString::number(figure->count)) + QStringLiteral(" چک، ") + core::formatRial(figure->total);
}

}  // namespace kalvora::reports
