// DashboardFigures: the four live figures of the home screen, each one SQL aggregate kept
// current by a watched query.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace kalvora::data {
class AppDatabase;
class LiveQuery;
}  // namespace kalvora::data

namespace kalvora::reports {

class DashboardFigures : public QObject {
  Q_OBJECT
 public:
  // The day and month boundaries are taken from `now` once and kept for the object's life,
  // so a dashboard left open over midnight keeps counting from the midnight it started with.
  DashboardFigures(data::AppDatabase& db, const QDateTime& now, QObject* parent = nullptr);

  // Start of the local day and of the Jalali month of `now`, 00:00 local time.
  static QDateTime startOfDay(const QDateTime& now);
  static QDateTime startOfMonth(const QDateTime& now);

  QDateTime todayStart() const { return _todayStart; }
  QDateTime monthStart() const { return _monthStart; }

  // Nothing until the first result arrived (or after a read failed). Today's sales count each
  // sale at its invoice amount (see invoice_amount.h), paid or not.
  std::optional<double> todaySales() const { return _todaySales; }
  std::optional<qint64> activeCustomers() const { return _activeCustomers; }
  std::optional<double> totalStock() const { return _totalStock; }
  std::optional<qint64> monthInvoices() const { return _monthInvoices; }

  // The tile texts: "..." before the first result.
  static QString salesText(std::optional<double> sum);
  static QString customersText(std::optional<qint64> count);
  static QString stockText(std::optional<double> sum);
  static QString invoicesText(std::optional<qint64> count);

  // Reads all four again now (the watched queries do this by themselves after each commit).
  void refreshAll();

 signals:
  void changed();

 private:
  void _readInvoiceFigures();
  void _readCustomers();
  void _readStock();

  data::AppDatabase& _db;
  QDateTime _todayStart;
  QDateTime _monthStart;
  std::optional<double> _todaySales;
  std::optional<qint64> _activeCustomers;
  std::optional<double> _totalStock;
  std::optional<qint64> _monthInvoices;
};

}  // namespace kalvora::reports
