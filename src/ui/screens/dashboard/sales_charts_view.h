// The dashboard's two charts, drawn with Qt Charts from reports::SalesCharts: the daily sales
// of the last thirty days as bars, and the month's best-selling products as horizontal bars.
// Both read right to left: the oldest day on the right, product names on the right.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <vector>

#include "reports/sales_charts.h"

class QLabel;
class QStackedLayout;
class QChartView;
class QBarSet;
class QBarCategoryAxis;
class QCategoryAxis;
class QValueAxis;
class QAbstractSeries;
class QGraphicsSimpleTextItem;

namespace kalvora::ui {

// Round axis steps (1, 2, 2.5 or 5 times a power of ten) that cover `max` in at most `ticks`
// steps; the tick values from 0 up, the last at or above `max`. {0, 1} for a max of 0.
std::vector<double> niceTicks(double max, int ticks = 4);
// An axis or tooltip amount: grouped, Persian digits; millions and billions shortened
// ("۲٫۵ میلیون", "۱۲ میلیارد") so the axis stays narrow.
QString shortAmount(double value);

class DailySalesChart : public QWidget {
  Q_OBJECT
 public:
  explicit DailySalesChart(QWidget* parent = nullptr);
  void setDays(const std::vector<reports::DaySales>& days, bool ready);

  // Oldest first, as the chart reads from the right: "۱۲/۰۲".
  QStringList categories() const;
  QList<double> values() const;
  bool showsEmptyText() const;
  QChartView* view() const { return _view; }

 private:
  QChartView* _view;
  QLabel* _empty;
  QStackedLayout* _stack;
  QBarSet* _set;
  QBarCategoryAxis* _days;
  QCategoryAxis* _dayNames;
  QCategoryAxis* _amounts;
  std::vector<reports::DaySales> _data;
};

class TopProductsChart : public QWidget {
  Q_OBJECT
 public:
  explicit TopProductsChart(QWidget* parent = nullptr);
  void setProducts(const std::vector<reports::ProductSales>& products, bool ready);

  // Largest first, as shown from the top.
  QStringList names() const;
  QList<double> values() const;
  bool showsEmptyText() const;
  QChartView* view() const { return _view; }

 private:
  static constexpr int kNameWidth = 110;
  void _placeNames();

  QChartView* _view;
  QLabel* _empty;
  QStackedLayout* _stack;
  QBarSet* _set;
  QAbstractSeries* _series;
  QList<QGraphicsSimpleTextItem*> _nameItems;
  QList<QGraphicsSimpleTextItem*> _amountItems;
  QBarCategoryAxis* _names;
  QValueAxis* _amounts;
  std::vector<reports::ProductSales> _data;
};

}  // namespace kalvora::ui
