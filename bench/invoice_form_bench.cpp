// The invoice form's product type-ahead over a 10,000-product catalogue: one keystroke's
// refilter in memory (a short name, a longer name, a scanned code), building the offers when
// the product list arrives, and a whole keystroke through a real field (text edit, refilter,
// list redraw). Times are wall-clock ("Time") and the process's CPU ("CPU").
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>

#include "ui/widgets/type_ahead_field.h"

using namespace kalvora;

namespace {

constexpr int kProducts = 10000;

std::vector<ui::Offer> catalogue() {
  static const QStringList kinds{"پنیر", "شیر", "ماست", "برنج", "روغن", "چای", "قند", "نان"};
  std::vector<ui::Offer> offers;
  offers.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i)
    offers.push_back(ui::makeOffer(i + 1, QStringLiteral("%1 شماره %2 لبنیات").arg(kinds[i % kinds.size()]).arg(i),
                                   QString::number(6260000000000LL + i)));
  return offers;
}

void BM_MatchOffers(benchmark::State& state, const QString& text) {
  const std::vector<ui::Offer> offers = catalogue();
  std::size_t shown = 0;
  for (auto _ : state) {
    auto rows = ui::matchOffers(offers, text);
    shown = rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK_CAPTURE(BM_MatchOffers, one_letter, QStringLiteral("پ"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchOffers, name_word, QStringLiteral("پنیر شماره ۷۷"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchOffers, scanned_code, QStringLiteral("6260000007777"))->Unit(benchmark::kMicrosecond);

void BM_BuildOffers(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(catalogue());
}
BENCHMARK(BM_BuildOffers)->Unit(benchmark::kMillisecond);

// One typed letter and its erasure in a shown field: the edit, the refilter and the list's redraw.
void BM_KeystrokeInField(benchmark::State& state) {
  QWidget window;
  window.resize(1200, 800);
  auto* field = new ui::TypeAheadField(&window);
  field->setGeometry(400, 40, 500, 36);
  field->setOffers(std::make_shared<const std::vector<ui::Offer>>(catalogue()));
  window.show();
  window.activateWindow();
  for (int i = 0; i < 50 && !window.isActiveWindow(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  field->setFocus();
  const auto key = [field](int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
  };
  for (const QChar c : QStringLiteral("پنیر")) key(Qt::Key_unknown, QString(c));
  for (auto _ : state) {
    key(Qt::Key_unknown, QStringLiteral("۷"));
    QApplication::processEvents();
    key(Qt::Key_Backspace, {});
    QApplication::processEvents();
  }
  state.counters["list_shown"] = field->offersVisible() ? 1 : 0;
  state.counters["shown"] = static_cast<double>(field->shownOffers().size());
}
BENCHMARK(BM_KeystrokeInField)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
