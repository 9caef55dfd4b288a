#include "ui/screens/dashboard/sales_charts_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ui/theme.h"

namespace kalvora::ui {

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString dayLabel(const core::JalaliDate& d) {
  return core::toPersianDigits(twoDigits(d.month) + QLatin1Char('/') + twoDigits(d.day));
}

QString dayText(const core::JalaliDate& d) {
  return core::toPersianDigits(QString::number(d.day)) + QLatin1Char(' ') + core::jalaliMonthName(d.month) +
         QLatin1Char(' ') + core::toPersianDigits(QString::number(d.year));
}

QFont axisFont(const QWidget* w, qreal points) {
  QFont f = w->font();
  f.setFamily(QString::fromLatin1(kFontFamily));
  f.setPointSizeF(points);
  return f;
}

QChart* bareChart() {
  auto* chart = new QChart();
  chart->legend()->hide();
  chart->setBackgroundBrush(theme::surface());
  chart->setBackgroundPen(Qt::NoPen);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(0, 10, 0, 0));  // room for the top axis label
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setAnimationOptions(QChart::NoAnimation);
  return chart;
}

QChartView* chartView(QChart* chart, QWidget* parent, const QString& name) {
  auto* view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  // The chart draws its own left-to-right geometry; the data is mirrored instead.
  view->setLayoutDirection(Qt::LeftToRight);
  return view;
}

QLabel* emptyLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setProperty("role", "muted");
  return label;
}

// A muted line saying what the chart counts, above the chart or its empty text.
QStackedLayout* captionedStack(QWidget* owner, QWidget* chart, QWidget* empty, const QString& name, const QString& text) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = new QLabel(text, owner);
  caption->setObjectName(name);
  caption->setProperty("role", "muted");
  QFont f = caption->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  caption->setFont(f);
  column->addWidget(caption);
  auto* stack = new QStackedLayout();
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(chart);
  stack->addWidget(empty);
  column->addLayout(stack, 1);
  return stack;
}

void setGrid(QAbstractAxis* axis) {
  axis->setLinePenColor(theme::border());
  axis->setGridLineColor(theme::border());
  axis->setLabelsColor(theme::muted());
}

}  // namespace

std::vector<double> niceTicks(double max, int ticks) {
  if (!(max > 0) || ticks < 1) return {0.0, 1.0};
  const double rough = max / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10.0 * power;
  for (const double m : {1.0, 2.0, 2.5, 5.0})
    if (m * power >= rough) {
      step = m * power;
      break;
    }
  std::vector<double> out;
  for (double v = 0.0;; v += step) {
    out.push_back(v);
    if (v >= max) break;
  }
  return out;
}

QString shortAmount(double value) {
  const auto scaled = [](double v, double unit, const QString& word) {
    const double r = std::round(v / unit * 10.0) / 10.0;
    QString digits = QString::number(r, 'f', r == std::floor(r) ? 0 : 1);
    digits.replace(QLatin1Char('.'), QChar(0x066B));  // the Persian decimal separator
    return core::toPersianDigits(digits) + QLatin1Char(' ') + word;
  };
  const double a = std::abs(value);
  if (a >= 1e9) return scaled(value, 1e9, QStringLiteral("میلیارد"));
  if (a >= 1e6) return scaled(value, 1e6, QStringLiteral("میلیون"));
  return core::formatNumberWithSeparator(value);
}

// ---------------------------------------------------------------------------------------

DailySalesChart::DailySalesChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dailySalesChart"));
  _set = new QBarSet(QString());
  _set->setColor(theme::primary());
  _set->setBorderColor(Qt::transparent);
  auto* series = new QBarSeries();
  series->append(_set);
  series->setBarWidth(0.72);
  QChart* chart = bareChart();
  chart->addSeries(series);

  // The bars' own axis places them; the day names are drawn by a second axis over the same
  // range, one label every few days, since thirty would not fit the panel's width.
  _days = new QBarCategoryAxis();
  _days->setLabelsVisible(false);
  _days->setGridLineVisible(false);
  setGrid(_days);
  chart->addAxis(_days, Qt::AlignBottom);
  series->attachAxis(_days);
  _dayNames = new QCategoryAxis();
  _dayNames->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  _dayNames->setLabelsFont(axisFont(this, 8));
  _dayNames->setGridLineVisible(false);
  _dayNames->setLineVisible(false);
  setGrid(_dayNames);
  chart->addAxis(_dayNames, Qt::AlignBottom);

  _amounts = new QCategoryAxis();
  _amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  _amounts->setLabelsFont(axisFont(this, 8));
  setGrid(_amounts);
  chart->addAxis(_amounts, Qt::AlignRight);  // amounts on the reading side
  series->attachAxis(_amounts);

  connect(series, &QBarSeries::hovered, this, [this](bool inside, int index) {
    // Bars run from today on the left to the oldest day on the right.
    const int i = int(_data.size()) - 1 - index;
    if (!inside || i < 0 || i >= int(_data.size())) return QToolTip::hideText();
    QToolTip::showText(QCursor::pos(), dayText(_data[size_t(i)].day) + QLatin1Char('\n') +
                                           core::formatRial(_data[size_t(i)].amount), _view);
  });

  _view = chartView(chart, this, QStringLiteral("dailySalesView"));
  _empty = emptyLabel(this, QStringLiteral("dailySalesEmpty"));
  _stack = captionedStack(this, _view, _empty, QStringLiteral("dailySalesCaption"),
                          QStringLiteral("فروش هر روز در ۳۰ روز اخیر، به ریال"));
}

void DailySalesChart::setDays(const std::vector<reports::DaySales>& days, bool ready) {
  _data = days;
  double max = 0.0;
  for (const auto& d : days) max = std::max(max, d.amount);
  const bool any = ready && max > 0.0;
  _empty->setText(ready ? QStringLiteral("در ۳۰ روز گذشته فروشی ثبت نشده است.")
                        : QStringLiteral("فروش‌ها خوانده نشد؛ با تغییر بعدی دوباره خوانده می‌شود."));
  _stack->setCurrentWidget(any ? static_cast<QWidget*>(_view) : _empty);
  if (!any) return;

  // Newest on the left, so the days read from the right like the page.
  QStringList labels;
  QList<qreal> values;
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    labels << dayLabel(it->day);
    values << it->amount;
  }
  _days->clear();
  _days->append(labels);
  _set->remove(0, _set->count());
  _set->append(values);

  // Every fifth day named under its bar ("۲۲ آذر"), from the third bar: the axis hides a
  // label that would pass its ends, and the tooltip names every day.
  for (const QString& l : _dayNames->categoriesLabels()) _dayNames->remove(l);
  _dayNames->setStartValue(-0.5);
  for (int i = 2; i < int(days.size()); i += 5) {
    const core::JalaliDate& d = days[days.size() - 1 - size_t(i)].day;
    _dayNames->append(core::toPersianDigits(QString::number(d.day)) + QLatin1Char(' ') + core::jalaliMonthName(d.month), i);
  }
  _dayNames->setRange(-0.5, int(days.size()) - 0.5);

  for (const QString& l : _amounts->categoriesLabels()) _amounts->remove(l);
  const std::vector<double> ticks = niceTicks(max);
  _amounts->setStartValue(0.0);
  for (size_t i = 1; i < ticks.size(); ++i) _amounts->append(shortAmount(ticks[i]), ticks[i]);
  _amounts->setRange(0.0, ticks.back());
}

QStringList DailySalesChart::categories() const {
  QStringList out = _days->categories();
  std::reverse(out.begin(), out.end());
  return _stack->currentWidget() == _view ? out : QStringList();
}

QList<double> DailySalesChart::values() const {
  QList<double> out;
  if (_stack->currentWidget() != _view) return out;
  for (int i = _set->count() - 1; i >= 0; --i) out << _set->at(i);
  return out;
}

bool DailySalesChart::showsEmptyText() const { return _stack->currentWidget() == _empty; }

// ---------------------------------------------------------------------------------------

TopProductsChart::TopProductsChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("topProductsChart"));
  _set = new QBarSet(QString());
  _set->setColor(QColor(0x8B, 0x5C, 0xF6));
  _set->setBorderColor(Qt::transparent);
  _set->setSelectedColor(QColor(0xB0, 0xBE, 0xC5));  // the rest, in grey
  auto* series = new QHorizontalBarSeries();
  _series = series;
  series->append(_set);
  series->setBarWidth(0.7);
  QChart* chart = bareChart();
  chart->addSeries(series);

  // The names are drawn beside the bars by the chart itself (see _placeNames): an axis label
  // must fit its category's height in the axis' own measure, and Vazirmatn's tall line never
  // does at eleven rows in this panel, so the axis would show only "...".
  chart->setMargins(QMargins(0, 4, kNameWidth + 8, 4));
  _names = new QBarCategoryAxis();
  _names->setLabelsVisible(false);
  _names->setGridLineVisible(false);
  setGrid(_names);
  chart->addAxis(_names, Qt::AlignRight);
  series->attachAxis(_names);

  _amounts = new QValueAxis();
  _amounts->setReverse(true);  // bars grow from the names on the right toward the left
  _amounts->setLabelsVisible(false);
  _amounts->setGridLineVisible(false);
  _amounts->setVisible(false);
  chart->addAxis(_amounts, Qt::AlignBottom);
  series->attachAxis(_amounts);

  connect(series, &QHorizontalBarSeries::hovered, this, [this](bool inside, int index) {
    const int i = int(_data.size()) - 1 - index;  // the largest is drawn at the top
    if (!inside || i < 0 || i >= int(_data.size())) return QToolTip::hideText();
    QToolTip::showText(QCursor::pos(), _data[size_t(i)].name + QLatin1Char('\n') + core::formatRial(_data[size_t(i)].amount),
                       _view);
  });

  connect(chart, &QChart::plotAreaChanged, this, &TopProductsChart::_placeNames);

  _view = chartView(chart, this, QStringLiteral("topProductsView"));
  _empty = emptyLabel(this, QStringLiteral("topProductsEmpty"));
  _stack = captionedStack(this, _view, _empty, QStringLiteral("topProductsCaption"),
                          QStringLiteral("پرفروش‌ترین کالاهای این ماه، به مبلغ فروش"));
}

void TopProductsChart::setProducts(const std::vector<reports::ProductSales>& products, bool ready) {
  _data = products;
  const bool any = ready && !products.empty();
  _empty->setText(ready ? QStringLiteral("در این ماه هنوز کالایی فروخته نشده است.")
                        : QStringLiteral("فروش کالاها خوانده نشد؛ با تغییر بعدی دوباره خوانده می‌شود."));
  _stack->setCurrentWidget(any ? static_cast<QWidget*>(_view) : _empty);
  if (!any) return;

  // The first category is drawn at the bottom: the largest goes in last. The axis needs
  // distinct categories; the names shown are the chart's own text items.
  qDeleteAll(_nameItems);
  _nameItems.clear();
  qDeleteAll(_amountItems);
  _amountItems.clear();
  const QFont font = axisFont(this, 8);
  const QFontMetrics metrics(font);
  QStringList labels;
  QList<qreal> values;
  for (auto it = products.rbegin(); it != products.rend(); ++it) {
    labels << QString::number(labels.size());
    values << it->amount;
    auto* item = new QGraphicsSimpleTextItem(metrics.elidedText(it->name.simplified(), Qt::ElideRight, kNameWidth),
                                             _view->chart());
    item->setFont(font);
    item->setBrush(it->isRest ? theme::muted() : theme::text());
    _nameItems << item;
    auto* amount = new QGraphicsSimpleTextItem(shortAmount(it->amount), _view->chart());
    amount->setFont(axisFont(this, 7.5));
    amount->setBrush(theme::muted());
    _amountItems << amount;
  }
  _names->clear();
  _names->append(labels);
  _set->deselectAllBars();
  _set->remove(0, _set->count());
  _set->append(values);
  if (products.back().isRest) _set->selectBar(0);
  double max = 0.0;
  for (const auto& p : products) max = std::max(max, p.amount);  // the rest may be the largest
  // Room beyond the longest bar for its amount.
  _amounts->setRange(0.0, max * 1.45);
  _placeNames();
}

void TopProductsChart::_placeNames() {
  QChart* chart = _view->chart();
  const QRectF plot = chart->plotArea();
  for (int i = 0; i < _nameItems.size(); ++i) {
    QGraphicsSimpleTextItem* item = _nameItems[i];
    const QRectF box = item->boundingRect();
    const qreal y = chart->mapToPosition(QPointF(0.0, i), _series).y();
    // Right-aligned in the margin beside the bars, as the page reads.
    item->setPos(plot.right() + 8 + kNameWidth - box.width(), y - box.height() / 2);
    // The amount just beyond the bar's end, on its left.
    QGraphicsSimpleTextItem* amount = _amountItems[i];
    const QRectF abox = amount->boundingRect();
    const qreal end = chart->mapToPosition(QPointF(_set->at(i), i), _series).x();
    amount->setPos(std::max(plot.left(), end - 4 - abox.width()), y - abox.height() / 2);
  }
}

QStringList TopProductsChart::names() const {
  QStringList out;
  if (_stack->currentWidget() != _view) return out;
  for (auto it = _data.begin(); it != _data.end(); ++it) out << it->name;
  return out;
}

QList<double> TopProductsChart::values() const {
  QList<double> out;
  if (_stack->currentWidget() != _view) return out;
  for (int i = _set->count() - 1; i >= 0; --i) out << _set->at(i);
  return out;
}

bool TopProductsChart::showsEmptyText() const { return _stack->currentWidget() == _empty; }

}  // namespace kalvora::ui
