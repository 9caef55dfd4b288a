/*
 * Builds a screen of three period cards and one card of overall totals, then fills their labels
 * from a single reading of the database. The constructor creates the labels once and keeps them in
 * two flat lists; each load goes from _load to _read to _show and only changes their texts. A
 * stacked widget swaps between a busy page and the figures while _loading is set. The label texts,
 * the lists of labels and the arrays in _show are matched by position, so their orders have to
 * change together.
 */
#include "ui/screens/reports/stats_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/first_field_focus.h"

Q_LOGGING_CATEGORY(lcStats, "kalvora.ui.stats")

namespace kalvora::ui {

namespace {

// Indexed by figure number, in the order of the values array in _show: sales, received from
// customers, paid for purchases, other payments.
const QStringList kPeriodLabels{QStringLiteral("فروش"), QStringLiteral("دریافتی از مشتریان"),
                                QStringLiteral("پرداخت بابت خرید کالا"), QStringLiteral("سایر پرداخت‌ها/هزینه‌ها")};
// Same order as the totals array in _show. The colon and space are part of these texts, while
// _show adds them to the period labels itself.
const QStringList kTotalLabels{QStringLiteral("جمع فروش کلی: "),
                               QStringLiteral("جمع کل موجودی انبار (بر اساس قیمت خرید): "),
                               QStringLiteral("جمع بدهی مشتریان (مانده طلب ما): "),
                               QStringLiteral("جمع بدهی فروشگاه بابت خرید کالا (بدهی ما به تأمین‌کنندگان): ")};

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("role", "cardTitle");
  return label;
}

// Makes an empty label that _show fills later; the text can be selected so that a figure can be
// copied.
QLabel* line(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setProperty("role", "bodyLarge");
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* d = new QFrame(parent);
  d->setProperty("role", "divider");
  return d;
}

}  // namespace

StatsScreen::StatsScreen(data::AppDatabase& db, std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent), _db(db), _clock(std::move(clock)) {
  setObjectName(QStringLiteral("statsScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("آمار کلی فروش و حساب‌ها"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] { emit backRequested(); });
  _refresh = new QPushButton(QStringLiteral("به‌روزرسانی"), frame);
  _refresh->setObjectName(QStringLiteral("refreshButton"));
  _refresh->setProperty("variant", "outlined");
  _refresh->setToolTip(QStringLiteral("به‌روزرسانی آمار"));
  connect(_refresh, &QPushButton::clicked, this, &StatsScreen::_load);
  frame->addBarWidget(_refresh);
  focusFirstFieldOnEntry(this, _refresh);

  _pages = new QStackedWidget(frame);
  frame->body()->addWidget(_pages);
  // The busy page has to be added first and the figures second, because _setLoading picks them by
  // index 0 and 1.
  auto* busyPage = new QWidget(_pages);
  auto* busyLayout = new QVBoxLayout(busyPage);
  auto* busy = new BusyIndicator(48);
  busy->setObjectName(QStringLiteral("statsBusy"));
  busyLayout->addWidget(busy, 0, Qt::AlignCenter);
  _pages->addWidget(busyPage);

  auto* scroll = new QScrollArea(_pages);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(12);
  column->addWidget(heading(QStringLiteral("آمار دوره‌ای"), content));
  auto* periods = new QHBoxLayout;
  periods->setSpacing(12);
  const QStringList titles{QStringLiteral("امروز"), QStringLiteral("۷ روز اخیر"), QStringLiteral("از ابتدای ماه جاری")};
  // Cards follow the order today, last seven days, this month, which is also the order of the
  // periods array in _show.
  for (int p = 0; p < 3; ++p) {
    QVBoxLayout* body = nullptr;
    QFrame* card = makeTitledCard(titles[p], content, &body);
    body->addWidget(divider(card));
    for (int f = 0; f < 4; ++f) {
      // The object name carries both positions: period1_2 is the third figure of the seven-day
      // card.
      QLabel* l = line(QStringLiteral("period%1_%2").arg(p).arg(f), card);
      body->addWidget(l);
      _periodLines.push_back(l);
    }
    body->addStretch();
    periods->addWidget(card, 1);
  }
  column->addLayout(periods);
  column->addWidget(heading(QStringLiteral("آمار کل"), content));
  QVBoxLayout* totalsBody = nullptr;
  QFrame* totals = makeTitledCard(QStringLiteral("آمار کلی از ابتدای سیستم تا اکنون"), content, &totalsBody);
  totalsBody->addWidget(divider(totals));
  for (int f = 0; f < 4; ++f) {
    QLabel* l = line(QStringLiteral("total_%1").arg(f), totals);
    totalsBody->addWidget(l);
    _totalLines.push_back(l);
  }
  column->addWidget(totals);
  auto* note = new QLabel(
      QStringLiteral("توضیح: آمار فوق بر اساس اطلاعات موجود در فاکتورهای فروش/خرید، دریافت‌ها و پرداخت‌ها و ماندهٔ "
                     "طرف‌حساب‌ها محاسبه شده است. در صورت تغییر منطق ثبت هزینه‌ها یا نوع طرف‌حساب‌ها، ممکن است نیاز به "
                     "اصلاح منطق محاسبه باشد."),
      content);
  note->setObjectName(QStringLiteral("statsNote"));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignJustify);
  note->setProperty("role", "muted");
  column->addWidget(note);
  column->addStretch();
  scroll->setWidget(content);
  _pages->addWidget(scroll);

  // Gives the labels their texts from the default figures before the first reading, so a reading
  // that fails still leaves filled lines behind the busy page.
  _show();
  _load();
}

// Keeps the flag, the refresh button and the visible page in step. With the button disabled, a
// click cannot queue a second reading while one is pending.
void StatsScreen::_setLoading(bool loading) {
  _loading = loading;
  _refresh->setEnabled(!loading);
  _pages->setCurrentIndex(loading ? 0 : 1);
}

// Only switches to the busy page and queues _read on the event loop. The timer is tied to this
// screen, so the reading is dropped if the screen is destroyed first.
void StatsScreen::_load() {
  _setLoading(true);
  // The reading runs once the busy circle is up.
  QTimer::singleShot(0, this, &StatsScreen::_read);
}

void StatsScreen::_read() {
  try {
    // The clock is asked again at each reading, so a refresh after midnight moves the periods
    // along. If the reading throws, the assignment does not happen and the earlier figures stay on
    // show under the error message.
    _figures = reports::readStatsFigures(_db, _clock ? _clock() : core::now());
  } catch (const std::exception& e) {
    qCWarning(lcStats).noquote() << "Stats load error: " << e.what();
    Toast::show(this, QStringLiteral("خطا در بارگذاری آمار: ") + QString::fromStdString(e.what()));
  }
  _show();
  _setLoading(false);
  // Sent after a failed reading too, so it means that loading has ended and not that the figures
  // are new.
  emit loaded();
}

void StatsScreen::_show() {
  const reports::PeriodStats* periods[] = {&_figures.today, &_figures.lastSevenDays, &_figures.thisMonth};
  for (int p = 0; p < 3; ++p) {
    const double values[] = {periods[p]->sales, periods[p]->receivedFromCustomers, periods[p]->paidForPurchases,
                             periods[p]->otherPayments};
    // The flat list holds four labels for each period: period 2, figure 1 is label 2 * 4 + 1 = 9.
    for (int f = 0; f < 4; ++f)
      _periodLines[std::size_t(p * 4 + f)]->setText(kPeriodLabels[f] + QStringLiteral(": ") + core::formatRial(values[f]));
  }
  const double totals[] = {_figures.totalSales, _figures.stockValue, _figures.customersDebt, _figures.suppliersDebt};
  for (int f = 0; f < 4; ++f) _totalLines[std::size_t(f)]->setText(kTotalLabels[f] + core::formatRial(totals[f]));
}

}  // namespace kalvora::ui
