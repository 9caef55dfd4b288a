// The 3000-row, nine-column Persian table to PDF bytes, next to its floor: the same cells drawn
// straight onto a Cairo PDF surface with Pango, with no document model, layout tree or paging.
// "Time" is wall-clock time, "CPU" the CPU time of the whole process, both per iteration.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../tests/print/pdf_tools.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"

namespace {

using namespace kalvora::print;

constexpr int kRows = 3000;

void BM_DocumentToPdf(benchmark::State& state) {
  const PdfRenderer renderer(PdfFonts::load());
  const Document document = kalvora::print::testing::sampleTableDocument(kRows);
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray pdf = renderer.render(document);
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.constData());
  }
  state.counters["pdf_kB"] = double(bytes) / 1024;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
  return CAIRO_STATUS_SUCCESS;
}

// Same fonts, same cells, fixed row height and column widths known beforehand.
void BM_DirectCairoPangoFloor(benchmark::State& state) {
  const auto fonts = PdfFonts::load();
  std::vector<QByteArray> cells;
  for (int i = 0; i < kRows; ++i) {
    for (const QString& cell : kalvora::print::testing::sampleRow(i)) cells.push_back(cell.toUtf8());
  }
  const double widths[] = {30, 40, 60, 40, 32, 60, 60, 40, 60};
  const double pageW = 595.28, pageH = 841.89, margin = 24, rowH = 18;
  PangoContext* context = pango_font_map_create_context(fonts->fontMap());
  pango_context_set_base_dir(context, PANGO_DIRECTION_RTL);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Vazirmatn");
  pango_font_description_set_absolute_size(font, 8 * PANGO_SCALE);
  for (auto _ : state) {
    QByteArray pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, pageW, pageH);
    cairo_t* cr = cairo_create(surface);
    double y = margin;
    for (int r = 0; r < kRows; ++r) {
      if (y + rowH > pageH - margin) {
        cairo_show_page(cr);
        y = margin;
      }
      double x = pageW - margin;
      for (int c = 0; c < 9; ++c) {
        x -= widths[c];
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        const QByteArray& text = cells[size_t(r * 9 + c)];
        pango_layout_set_text(layout, text.constData(), int(text.size()));
        pango_layout_set_width(layout, int(widths[c] * PANGO_SCALE));
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_rectangle(cr, x, y, widths[c], rowH);
      }
      cairo_set_line_width(cr, 0.5);
      cairo_stroke(cr);
      y += rowH;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    benchmark::DoNotOptimize(pdf.constData());
  }
  pango_font_description_free(font);
  g_object_unref(context);
}

BENCHMARK(BM_DocumentToPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectCairoPangoFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The fonts are copied out of the resources into the cache folder: one of this run's own.
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  QApplication app(argc, argv);  // the fonts are Qt resources
  std::printf("Time = wall-clock time per iteration; CPU = CPU time of the whole process per iteration.\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
