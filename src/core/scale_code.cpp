/*
 * Turns thirteen-digit codes into an item number and a value under a configurable layout, and
 * converts the layout's prefix list to and from text. The layout check is shared: reading runs it
 * first, and its limits keep the later slicing within the code. Nothing here holds state between
 * calls apart from the compiled patterns.
 */
#include "core/scale_code.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/barcode.h"
#include "core/keyboard_fold.h"

namespace kalvora::core {

std::optional<QString> scaleLayoutProblem(const ScaleCodeLayout& layout) {
  if (layout.prefixes.empty()) return QStringLiteral("دست‌کم یک پیشوند برای کدهای ترازو لازم است.");
  for (const int p : layout.prefixes)
    if (p < 0 || p > 99) return QStringLiteral("پیشوند کد ترازو عددی دورقمی (۰ تا ۹۹) است.");
  // At most ten digits together, so item and value cannot overlap between the two prefix digits
  // and the check digit.
  if (layout.itemDigits < 1 || layout.valueDigits < 1 ||
      layout.itemDigits + layout.valueDigits > ScaleCodeLayout::kMaxReadDigits)
    return QStringLiteral("ارقام کد کالا و ارقام مقدار هر کدام دست‌کم یکی‌اند و روی هم بیش از ده رقم نمی‌شوند.");
  if (layout.valueDecimals < 0 || layout.valueDecimals > 3 || layout.valueDecimals > layout.valueDigits)
    return QStringLiteral("ارقام اعشار مقدار از ۰ تا ۳ و نه بیشتر از ارقام مقدار است.");
  return std::nullopt;
}

std::optional<std::vector<int>> parseScalePrefixes(const QString& text) {
  // Folded first because \d in the pattern below matches ASCII digits only.
  const QString latin = foldKeyboardDigits(text);
  static const QRegularExpression separators(QStringLiteral("[,،\\s]+"));
  static const QRegularExpression part(QStringLiteral("^(\\d{1,2})(?:[-–](\\d{1,2}))?$"));
  std::vector<int> out;
  // Spaces separate parts, so "21 - 29" leaves a lone "-" and the whole text is refused.
  for (const QString& piece : latin.split(separators, Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch m = part.match(piece);
    if (!m.hasMatch()) return std::nullopt;
    const int from = m.captured(1).toInt();
    const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
    if (to < from) return std::nullopt;
    for (int p = from; p <= to; ++p) out.push_back(p);
  }
  if (out.empty()) return std::nullopt;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

QString scalePrefixesText(const std::vector<int>& prefixes) {
  std::vector<int> sorted = prefixes;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const auto two = [](int p) { return QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')); };
  QStringList parts;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    // A pair stays a list: 21, 22 gives "21, 22", while 21, 22, 23 gives "21-23".
    if (j - i >= 2) {
      parts << two(sorted[i]) + QLatin1Char('-') + two(sorted[j]);
    } else {
      for (std::size_t k = i; k <= j; ++k) parts << two(sorted[k]);
    }
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

ScaleCodeReading readScaleCode(QStringView code, const ScaleCodeLayout& layout) {
  ScaleCodeReading r;
  if (code.size() != 13 || scaleLayoutProblem(layout)) return r;
  for (const QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return r;
  // Checked before the check digit, so a misread ordinary code is not reported as a faulty scale
  // code.
  if (std::find(layout.prefixes.begin(), layout.prefixes.end(), code.first(2).toInt()) == layout.prefixes.end()) return r;
  if (!isValidEan13(code)) {
    r.status = ScaleCodeReading::Status::WrongCheckDigit;
    return r;
  }
  r.status = ScaleCodeReading::Status::Read;
  r.itemNumber = code.sliced(2, layout.itemDigits).toString();
  // Counted back from the check digit at index 12; with four item digits and five value digits,
  // index 6 goes unread.
  const QStringView digits = code.sliced(12 - layout.valueDigits, layout.valueDigits);
  // Zero when every value digit is a decimal; the text then starts with "0".
  const qsizetype whole = digits.size() - layout.valueDecimals;
  // Read from its decimal text, so 01235 with three decimals is the same double as "1.235".
  const QString text = (whole > 0 ? digits.first(whole).toString() : QStringLiteral("0")) + QLatin1Char('.') +
                       digits.sliced(whole).toString() + QLatin1Char('0');
  r.value = text.toDouble();
  return r;
}

}  // namespace kalvora::core
