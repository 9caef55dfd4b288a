/*
 * Decides what a code entered at the counter sells. The text is first looked up among the offers
 * as a product's own code, and only when that finds nothing is it read as a scale code. A scale
 * code then passes through its status, the search for its item number, the product record and the
 * quantity, and the first step that fails fills the refusal and ends the reading. The quick test
 * and the full reading use the same two lookups, so they agree on what counts as a code.
 */
#include "state/counter_code.h"

#include <cmath>
#include <variant>

#include "core/keyboard_fold.h"
#include "core/number_utils.h"
#include "state/invoice_catalogue.h"

namespace kalvora::state {

namespace {

// Both public functions read through here, so keyboard folding and trimming cannot differ between
// them.
core::ScaleCodeReading readScale(const QString& typed, const core::ScaleCodeLayout& layout) {
  return core::readScaleCode(core::foldPersianKeyboard(typed.trimmed()), layout);
}

// The last digit always stays, so "00123" gives "123" and "000" gives "0"; an empty text comes
// back empty.
QString withoutLeadingZeros(const QString& digits) {
  qsizetype i = 0;
  while (i + 1 < digits.size() && digits[i] == QLatin1Char('0')) ++i;
  return digits.sliced(i);
}

// Only ASCII digits count, and an empty text is not a number.
bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The product an item number names (see readCounterCode), or why none.
std::variant<qint64, QString> itemProduct(const std::vector<Offer>& offers, const QString& item) {
  const QString number = withoutLeadingZeros(item);
  std::vector<qint64> same;
  for (const Offer& o : offers) {
    // An exact code wins even after looser matches were collected: for item "00123", a product
    // "00123" is taken although "123" stood before it in the list.
    if (o.codeKey == item) return o.id;
    if (allDigits(o.codeKey) && withoutLeadingZeros(o.codeKey) == number) same.push_back(o.id);
  }
  const QString shown = core::toPersianDigits(item);
  if (same.empty()) return QStringLiteral("کالایی با شماره ترازوی «%1» پیدا نشد.").arg(shown);
  // For item "00123", products "123" and "0123" both match by number, and picking one could sell
  // the wrong goods.
  if (same.size() > 1)
    return QStringLiteral("چند کالا شماره ترازوی «%1» را دارند؛ کد یکی از آن‌ها را دقیق بنویسید.").arg(shown);
  return same.front();
}

}  // namespace

bool isCounterCode(const std::vector<Offer>& offers, const QString& typed, const core::ScaleCodeLayout& layout) {
  return offerWithCode(offers, typed).has_value() ||
         readScale(typed, layout).status != core::ScaleCodeReading::Status::NotScaleCode;
}

CounterCode readCounterCode(const InvoiceCatalogue& catalogue, const QString& typed, const core::ScaleCodeLayout& layout) {
  CounterCode out;
  const std::vector<Offer>& offers = *catalogue.productOffers();
  if (const std::optional<qint64> id = offerWithCode(offers, typed)) {
    out.product = catalogue.product(*id);
    // The offers gave an id but the catalogue has no product for it, so the reading ends as if the
    // code were unknown.
    if (!out.product) out.refusal = QStringLiteral("کالایی با کد «%1» پیدا نشد.").arg(core::toPersianDigits(typed));
    return out;
  }
  const core::ScaleCodeReading scale = readScale(typed, layout);
  switch (scale.status) {
    case core::ScaleCodeReading::Status::NotScaleCode:
      out.refusal = QStringLiteral("کالایی با کد «%1» پیدا نشد.").arg(core::toPersianDigits(typed));
      return out;
    case core::ScaleCodeReading::Status::WrongCheckDigit:
      out.refusal = QStringLiteral("رقم کنترل کد ترازوی «%1» درست نیست؛ برچسب را دوباره بخوانید.")
                        .arg(core::toPersianDigits(core::foldPersianKeyboard(typed.trimmed())));
      return out;
    case core::ScaleCodeReading::Status::Read:
      break;
  }
  const std::variant<qint64, QString> found = itemProduct(offers, scale.itemNumber);
  if (const QString* why = std::get_if<QString>(&found)) {
    out.refusal = *why;
    return out;
  }
  std::optional<data::Product> product = catalogue.product(std::get<qint64>(found));
  if (!product) {
    out.refusal = QStringLiteral("کالایی با شماره ترازوی «%1» پیدا نشد.").arg(core::toPersianDigits(scale.itemNumber));
    return out;
  }
  double qty = scale.value;
  if (layout.kind == core::ScaleValueKind::Price) {
    // A price of zero would divide by zero below, and a negative one would give a negative
    // quantity.
    if (product->sellPrice <= 0) {
      out.refusal = QStringLiteral("کالای «%1» قیمت فروش ندارد؛ مقدار از مبلغ کد ترازو به دست نمی‌آید.").arg(product->name);
      return out;
    }
    // Whole thousandths, divided once: the division rounds correctly, so 123 gives the double of
    // "0.123", never 0.12300000000000001.
    const qint64 thousandths = std::llround(scale.value * 1000.0 / product->sellPrice);
    qty = double(thousandths) / 1000.0;
  }
  // Tested after rounding, so a price too small to buy half a thousandth is refused too: 100 at a
  // sale price of 300000 is 0.33 thousandths, which rounds to 0.
  if (qty <= 0) {
    out.refusal = QStringLiteral("مقدار کد ترازوی کالای «%1» صفر است.").arg(product->name);
    return out;
  }
  // Moved only here, after the last use of the name in a refusal; a refused scale code leaves both
  // product and quantity unset.
  out.product = std::move(product);
  out.qty = qty;
  return out;
}

}  // namespace kalvora::state
