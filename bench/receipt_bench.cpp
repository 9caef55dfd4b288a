// The counter's wait after a sale for its receipt: a 10-line receipt built, laid out, rasterised at
// the 80 mm printer's 576 dots and encoded as the printer's byte stream, next to its floor: the
// same page, already laid out, painted by Cairo into the picture and encoded. Sending happens off
// the window's thread and is not timed. "Time" is wall-clock, "CPU" the process's CPU, per receipt.
#include <QDateTime>

#include <benchmark/benchmark.h>

#include "devices/escpos.h"
#include "devices/receipt_picture.h"
#include "documents/invoice_receipt_document.h"
#include "documents/pdf_output.h"
#include "print/page_layout.h"
#include "print/raster_renderer.h"
#include "window_bench_main.h"

namespace {

using namespace kalvora;

documents::InvoicePrintout tenLines() {
  documents::InvoicePrintout p;
  p.title = QStringLiteral("فاکتور فروش");
  p.number = QStringLiteral("123456");
  p.date = QDateTime(QDate(2026, 12, 16), QTime(18, 30));
  const QString names[] = {QStringLiteral("شیر پرچرب ۱ لیتری"),     QStringLiteral("نان تست سبوس‌دار"),
                           QStringLiteral("پنیر لیقوان ۴۰۰ گرمی"),   QStringLiteral("چای سیاه ممتاز ۵۰۰ گرمی"),
                           QStringLiteral("برنج هاشمی درجه یک"),     QStringLiteral("روغن مایع ۱.۵ لیتری"),
                           QStringLiteral("ماست کم‌چرب ۹۰۰ گرمی"),    QStringLiteral("تخم‌مرغ بسته ۶ عددی"),
                           QStringLiteral("دستمال کاغذی ۱۰۰ برگ"),   QStringLiteral("آب معدنی ۱.۵ لیتری")};
  for (int i = 0; i < 10; ++i) {
    p.lines.push_back({names[i], QStringLiteral("عدد"), double(1 + i % 3), 52000.0 + 13000 * i});
    p.gross += p.lines.back().qty * p.lines.back().unitPrice;
  }
  p.paid = p.gross;
  return p;
}

void BM_ReceiptToPrinterBytes(benchmark::State& state) {
  const auto fonts = documents::documentFonts();
  const documents::InvoicePrintout printout = tenLines();
  const devices::RollPaper paper = devices::rollPaper(devices::PaperWidth::Mm80);
  qsizetype bytes = 0;
  for (auto _ : state) {
    devices::escpos::Job job;
    job.picture = devices::rollPicture(documents::InvoiceReceiptDocument::build(printout, std::nullopt, {}), *fonts, paper);
    const QByteArray stream = devices::escpos::encode(job);
    bytes = stream.size();
    benchmark::DoNotOptimize(stream.constData());
  }
  state.counters["stream_kB"] = double(bytes) / 1024;
}

void BM_PaintAndEncodeFloor(benchmark::State& state) {
  const auto fonts = documents::documentFonts();
  const print::DocumentLayout layout =
      print::layoutDocument(documents::InvoiceReceiptDocument::build(tenLines(), std::nullopt, {}), *fonts);
  const print::PageLayout& page = layout.pages.front();
  const double strip = print::millimetres(72);
  const QRectF area((page.format.width - strip) / 2, 0, strip, page.format.height);
  for (auto _ : state) {
    devices::escpos::Job job;
    job.picture = devices::escpos::rasterOf(print::renderPageImage(page, area, 576));
    const QByteArray stream = devices::escpos::encode(job);
    benchmark::DoNotOptimize(stream.constData());
  }
}

BENCHMARK(BM_ReceiptToPrinterBytes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PaintAndEncodeFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runBenchmarks(argc, argv); }
