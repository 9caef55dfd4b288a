// BarcodeSymbol: a product code as the bars and digits a scanner reads (EAN-13, EAN-8 or Code 128), drawn by libzint and turned into boxes of the document model.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "print/document.h"

namespace kalvora::documents {

enum class BarcodeKind { Ean13, Ean8, Code128 };

// The symbology a code is printed in: EAN-13 or EAN-8 for 13 or 8 digits ending in their
// check digit, Code 128 for any other code of printable ASCII (what a scanner types back).
// Persian digits count as their Latin digits. Nothing for an empty code or
// one holding letters a scanner cannot type (Persian words): such a code gets no bars.
std::optional<BarcodeKind> barcodeKindOf(const QString& code);

// The code as the bars encode it: trimmed, with Latin digits.
QString scannableCode(const QString& code);

struct BarcodeSymbol {
  struct Bar {
    double x = 0;       // modules from the left edge of the quiet zone
    double width = 0;   // modules
    double descent = 0; // modules the bar reaches below the others (EAN guard bars)
  };
  struct Digits {
    QString text;
    double left = 0;    // modules
    double width = 0;   // modules
  };

  BarcodeKind kind = BarcodeKind::Code128;
  QString code;
  double modules = 0;  // the whole width, quiet zones included
  std::vector<Bar> bars;
  std::vector<Digits> digits;  // the readable line under the bars, left to right

  // The symbol of `code`, or nothing when barcodeKindOf gives nothing or libzint refuses it.
  static std::optional<BarcodeSymbol> of(const QString& code);

  // The bars `moduleWidth` points per module, the shortest `barHeight` points tall, the digits
  // under them in Latin (as the code is scanned) at `digitSize` points. Laid out left to right
  // whatever the page's direction.
  print::Widget widget(double moduleWidth, double barHeight, double digitSize) const;
};

}  // namespace kalvora::documents
