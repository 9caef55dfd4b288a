#include "core/number_utils.h"

#include <cmath>
#include <limits>

namespace kalvora::core {

namespace {

constexpr char16_t kPersianZero = u'\u06F0';
constexpr char16_t kPersianNine = u'\u06F9';
constexpr char16_t kArabicThousandsMark = u'\u066C';

// Puts `mark` between groups of three in a run of digits, counted from the right.
QString groupDigits(const QString& digits, QChar mark) {
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  const qsizetype count = digits.size();
  for (qsizetype i = 0; i < count; ++i) {
    out.append(digits.at(i));
    const qsizetype remaining = count - i - 1;
    if (remaining > 0 && remaining % 3 == 0) out.append(mark);
  }
  return out;
}

// Grouped text of an already rounded double, exact for every value a double holds.
QString groupRounded(double rounded) {
  constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
  if (rounded > -kInt64Limit && rounded < kInt64Limit) {
    return formatWithThousandsSeparator(static_cast<qint64>(rounded));
  }
  if (!std::isfinite(rounded)) return QString::number(rounded);
  // Huge amounts: the double's integer digits as they are, grouped.
  const QString text = QString::number(std::fabs(rounded), 'f', 0);
  return (rounded < 0 ? QStringLiteral("-") : QString()) + groupDigits(text, QLatin1Char(','));
}

}  // namespace

QString toPersianDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') c = QChar(char16_t(kPersianZero + (u - u'0')));
  }
  return out;
}

QString toEnglishDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= kPersianZero && u <= kPersianNine) c = QChar(char16_t(u'0' + (u - kPersianZero)));
  }
  return out;
}

QString formatWithThousandsSeparator(qint64 value) {
  // The magnitude goes through an unsigned type so that the most negative value survives.
  const quint64 magnitude =
      value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
  const QString grouped = groupDigits(QString::number(magnitude), QLatin1Char(','));
  return value < 0 ? QStringLiteral("-") + grouped : grouped;
}

QString formatNumberWithSeparator(double value) {
  // std::round rounds halves away from zero; adding 0.5 and flooring would not
  // (0.49999999999999994 + 0.5 is 1.0).
  double rounded = std::round(value);
  if (rounded == 0.0) rounded = 0.0;  // no "-0" for -0.4
  return toPersianDigits(groupRounded(rounded));
}

QString formatRial(double value) {
  return formatNumberWithSeparator(value) + QStringLiteral(" ریال");
}

QString formatNumberWithThousandsAndPersian(const QString& text) {
  if (text.isEmpty()) return QString();
  QString digits;
  for (const QChar c : toEnglishDigits(text)) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  if (digits.isEmpty()) return QString();
  return toPersianDigits(groupDigits(digits, QChar(kArabicThousandsMark)));
}

double parseAmount(const QString& text) {
  QString digits;
  for (const QChar c : toEnglishDigits(text.trimmed())) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  if (digits.isEmpty()) return 0.0;
  return digits.toDouble();
}

std::optional<double> parseGroupedNumber(const QString& text) {
  QString plain = toEnglishDigits(text);
  plain.remove(QLatin1Char(','));
  plain.remove(QChar(kArabicThousandsMark));
  plain = plain.trimmed();
  if (plain.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace kalvora::core
