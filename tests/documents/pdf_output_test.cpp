// The documents' fonts: registered once and shared by every printout on a thread, a thread of
// its own getting its own font map (a font map serves one thread).
#include <gtest/gtest.h>

#include <thread>

#include "documents/pdf_output.h"
#include "documents/product_list_document.h"

namespace kalvora::documents {
namespace {

TEST(PdfOutputTest, FontsAreLoadedOncePerThreadAndServeEveryPrintout) {
  const auto first = documentFonts();
  EXPECT_EQ(documentFonts().get(), first.get());

  data::Product p;
  p.name = QStringLiteral("لاستیک");
  const QByteArray pdf = renderPdf(ProductListDocument::build({p}, print::PageFormat::a4()));
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_EQ(documentFonts().get(), first.get());

  const print::PdfFonts* other = nullptr;
  std::thread([&other] { other = documentFonts().get(); }).join();
  EXPECT_NE(other, first.get());
}

}  // namespace
}  // namespace kalvora::documents
