// DueCheques: the pending cheques falling due today and in the seven days after it, counted and
// summed per direction, kept current by a watched query like the dashboard's figures.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <optional>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

struct DueFigure {
  qint64 count = 0;
  double total = 0.0;
  bool operator==(const DueFigure&) const = default;
};

struct DueChequeFigures {
  DueFigure inToday, inNextWeek;    // received
  DueFigure outToday, outNextWeek;  // given
  bool operator==(const DueChequeFigures&) const = default;
};

class DueCheques : public QObject {
  Q_OBJECT
 public:
  // The days are taken from `now` once, like DashboardFigures: today, and the seven days after.
  DueCheques(data::AppDatabase& db, const QDateTime& now, QObject* parent = nullptr);

  // Today, and the first and last of the seven days after it.
  QDate today() const { return _today; }
  QDate weekFrom() const { return _today.addDays(1); }
  QDate weekTo() const { return _today.addDays(7); }

  // Nothing until the first result arrived (or after a read failed).
  const std::optional<DueChequeFigures>& figures() const { return _figures; }
  // One read now; throws data::DataError.
  static DueChequeFigures read(data::AppDatabase& db, const QDate& today);

  // "۳ چک، ۱۲,۰۰۰ ریال"; "بدون چک" for none; "..." before the first result.
  static QString figureText(const std::optional<DueFigure>& figure);

 signals:
  void changed();

 private:
  void _read();

  data::AppDatabase& _db;
  QDate _today;
  std::optional<DueChequeFigures> _figures;
};

}  // namespace kalvora::reports
