// A key typed into a field of a card (the raised form panel of every editor and of the login),
// until the window is repainted: the program's card against the same card made with Qt's own
// drop-shadow effect, which blurs the card afresh at every paint. Google Benchmark prints wall
// ("Time") and CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

// A window with one 560 × 420 card holding eight fields, as the store settings' cards do.
void typeIntoCard(benchmark::State& state, const std::function<QFrame*(QWidget*)>& makeCard) {
  QWidget window;
  window.setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(&window);
  QFrame* card = makeCard(&window);
  card->setFixedSize(560, 420);
  auto* fields = new QVBoxLayout(card);
  QLineEdit* first = nullptr;
  for (int i = 0; i < 8; ++i) {
    auto* edit = new QLineEdit(card);
    if (!first) first = edit;
    fields->addWidget(edit);
  }
  outer->addWidget(card, 0, Qt::AlignCenter);
  window.resize(1280, 800);
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();  // exposed and drawn once
  QApplication::setActiveWindow(&window);
  first->setFocus();
  window.repaint();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(first, &press);
    QApplication::sendEvent(first, &release);
    window.repaint();
  }
  if (first->text().size() != int(state.iterations())) state.SkipWithError("the keys did not reach the field");
}

void BM_KeyInCardField(benchmark::State& state) { typeIntoCard(state, [](QWidget* p) { return ui::makeCard(p); }); }
BENCHMARK(BM_KeyInCardField)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_KeyInCardField_QtShadowEffect(benchmark::State& state) {
  typeIntoCard(state, [](QWidget* p) {
    auto* card = new QFrame(p);
    card->setObjectName(QStringLiteral("card"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 50));
    card->setGraphicsEffect(shadow);
    return card;
  });
}
BENCHMARK(BM_KeyInCardField_QtShadowEffect)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
