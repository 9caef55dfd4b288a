// StatsScreen: sales and money flows of today, the last seven days and this month, and the
// all-time figures, read again on request.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

#include "reports/stats_figures.h"

class QLabel;
class QStackedWidget;
class QPushButton;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class StatsScreen : public QWidget {
  Q_OBJECT
 public:
  // `clock` gives "now" for each load (the current time when not given).
  explicit StatsScreen(data::AppDatabase& db, std::function<QDateTime()> clock = {}, QWidget* parent = nullptr);

  bool isLoading() const { return _loading; }
  const reports::StatsFigures& figures() const { return _figures; }

 signals:
  void backRequested();
  void loaded();

 private:
  void _load();
  void _read();
  void _setLoading(bool loading);
  void _show();

  data::AppDatabase& _db;
  std::function<QDateTime()> _clock;
  reports::StatsFigures _figures;
  bool _loading = true;
  QStackedWidget* _pages;
  QPushButton* _refresh;
  std::vector<QLabel*> _periodLines;  // 3 periods × 4 figures
  std::vector<QLabel*> _totalLines;   // 4 figures
};

}  // namespace kalvora::ui
