// Names in Persian alphabetical order at shop scale: 50,000 products, the list's first page and
// a full sort under the kalvora_persian collation against SQLite's byte order (which the name
// index serves), the type-ahead's sort in memory, and the low-stock count. Times are wall-clock
// ("Time") and the CPU of the whole process ("CPU"). The database lives in a temporary folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "core/persian_order.h"
#include "data/app_database.h"
#include "reports/low_stock.h"
#include "state/list_source.h"
#include "state/product_provider.h"

using namespace kalvora;

namespace {

constexpr int kProducts = 50000;
constexpr int kPageRows = 100;  // more than the list shows at once

struct Books {
  QTemporaryDir dir;
  std::unique_ptr<data::AppDatabase> db;
};

// Seeded names from Persian words, some spelt with Arabic ي ك, a few with sizes in digits.
Books& books() {
  static Books* b = [] {
    auto* books = new Books;
    books->db = std::make_unique<data::AppDatabase>(books->dir.filePath(QStringLiteral("k.sqlite")));
    books->db->open();
    const QStringList words{"پنیر", "شیر", "ماست", "چای", "کیک", "گوجه", "ژله", "برنج", "روغن", "قند", "نان",
                            "آب", "ابزار", "خرما", "سس", "زعفران", "عدس", "لوبیا", "وانیل", "هل", "يخ", "كره"};
    std::mt19937 random(1405);
    books->db->transaction([&] {
      for (int i = 0; i < kProducts; ++i) {
        const QString name = words[random() % words.size()] + QLatin1Char(' ') + words[random() % words.size()] +
                             QLatin1Char(' ') + QString::number(random() % 1000);
        books->db->execute(QStringLiteral("INSERT INTO products (name, unit, stock_qty) VALUES (?, 'عدد', ?)"),
                           {name, double(int(random() % 200) - 10)});
      }
    });
    return books;
  }();
  return *b;
}

std::unique_ptr<state::ListSource> productList(bool persian) {
  state::ProductProvider provider(*books().db);
  std::unique_ptr<state::ListSource> source = provider.listSource();
  if (persian) return source;
  state::ListDefinition byte = source->definition();
  byte.order = {{QStringLiteral("\"products\".\"name\""), false}};
  return std::make_unique<state::ListSource>(*books().db, byte);
}

// The first page of the product list as the screen reads it (arg 1: Persian, 0: byte order).
void BM_ListFirstPage(benchmark::State& state) {
  const auto source = productList(state.range(0) == 1);
  const state::ListFilter all;
  const int total = source->count(all);
  for (auto _ : state) benchmark::DoNotOptimize(source->page(all, 0, kPageRows, total));
}
BENCHMARK(BM_ListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A page in the middle, scrolled to (the worst place: the farthest from either end).
void BM_ListMiddlePage(benchmark::State& state) {
  const auto source = productList(state.range(0) == 1);
  const state::ListFilter all;
  const int total = source->count(all);
  for (auto _ : state) benchmark::DoNotOptimize(source->page(all, total / 2, kPageRows, total));
}
BENCHMARK(BM_ListMiddlePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Every id in name order, by SQL (arg 1: Persian, 0: byte order).
void BM_SqlFullSort(benchmark::State& state) {
  const QString sql = state.range(0) == 1
                          ? QStringLiteral("SELECT id FROM products ORDER BY name COLLATE kalvora_persian, id")
                          : QStringLiteral("SELECT id FROM products ORDER BY name, id");
  for (auto _ : state) benchmark::DoNotOptimize(books().db->rawSelect(sql));
}
BENCHMARK(BM_SqlFullSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The type-ahead catalogue's sort of every product in memory.
void BM_InMemorySort(benchmark::State& state) {
  const std::vector<data::Product> rows = books().db->select<data::Product>();
  for (auto _ : state) {
    std::vector<data::Product> copy = rows;
    core::sortPersian(copy, [](const data::Product& p) -> const QString& { return p.name; },
                      [](const data::Product& p) { return p.id; });
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_InMemorySort)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Every name's sort key made and the keys sorted (arg 0: the program's Persian keys; 1: ICU's
// through QCollator for fa_IR). The counter "moved" is how many names ICU puts at another
// place than the program's order does.
void BM_SortKeys(benchmark::State& state) {
  std::vector<std::pair<QString, qint64>> names;
  for (const data::SqlRow& r : books().db->rawSelect(QStringLiteral("SELECT id, name FROM products")))
    names.emplace_back(r.textValue(QStringLiteral("name")), r.intValue(QStringLiteral("id")));
  QCollator collator{QLocale(QLocale::Persian, QLocale::Iran)};
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto icuOrder = [&] {
    std::vector<std::pair<QCollatorSortKey, qint64>> keys;
    keys.reserve(names.size());
    for (const auto& [name, id] : names) keys.emplace_back(collator.sortKey(name), id);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
      const int c = a.first.compare(b.first);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<qint64> ids;
    for (const auto& k : keys) ids.push_back(k.second);
    return ids;
  };
  const auto persianOrder = [&] {
    std::vector<std::pair<QByteArray, qint64>> keys;
    keys.reserve(names.size());
    for (const auto& [name, id] : names) keys.emplace_back(core::persianSortKey(name), id);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
      const int c = core::comparePersianKeys(a.first, b.first);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<qint64> ids;
    for (const auto& k : keys) ids.push_back(k.second);
    return ids;
  };
  for (auto _ : state) benchmark::DoNotOptimize(state.range(0) == 0 ? persianOrder() : icuOrder());
  const std::vector<qint64> ours = persianOrder(), icu = icuOrder();
  int moved = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) moved += ours[i] != icu[i];
  state.counters["moved"] = moved;
}
BENCHMARK(BM_SortKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The dashboard's low-stock count, read again after a write.
void BM_LowStockCount(benchmark::State& state) {
  reports::LowStockCount count(*books().db, 5);
  int threshold = 5;
  for (auto _ : state) count.setThreshold(threshold ^= 1);
}
BENCHMARK(BM_LowStockCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
