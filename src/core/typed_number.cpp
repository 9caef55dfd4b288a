#include "core/typed_number.h"

#include <QStringList>

#include <cmath>

#include "core/number_utils.h"

namespace kalvora::core {

namespace {

// A typed character as the reader sees it: a Latin digit, '.', ',', '-', a mark to skip, or other.
QChar classify(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return c;
  if (u >= u'\u06F0' && u <= u'\u06F9') return QChar(char16_t(u'0' + (u - u'\u06F0')));  // Persian
  if (u >= u'\u0660' && u <= u'\u0669') return QChar(char16_t(u'0' + (u - u'\u0660')));  // Arabic-Indic
  if (u == u'.' || u == u'\u066B') return QLatin1Char('.');
  if (u == u',' || u == u'\u066C') return QLatin1Char(',');
  if (u == u'-' || u == u'\u2212') return QLatin1Char('-');
  // Direction marks and the half-space come along with text pasted from other programs.
  if (u == u'\u200C' || u == u'\u200E' || u == u'\u200F' || (u >= u'\u202A' && u <= u'\u202E') ||
      (u >= u'\u2066' && u <= u'\u2069'))
    return QChar(u'\0');
  return QChar(u'\uFFFD');
}

QString refusalNotANumber() { return QStringLiteral("در این خانه فقط عدد وارد کنید."); }

// The parts of a typed number, Latin digits, grouping marks kept in `whole`.
struct Parts {
  bool minus = false;
  QString whole;
  bool point = false;
  QString fraction;
};

TypedNumber refuse(const QString& why) { return TypedNumber{std::nullopt, why}; }

// Splits `text`, or says why it is not a number at all.
std::optional<QString> split(const QString& text, NumberRules rules, Parts& p) {
  const QString trimmed = text.trimmed();
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QChar c = classify(trimmed.at(i));
    if (c == QChar(u'\0')) continue;
    if (c == QChar(u'\uFFFD')) return refusalNotANumber();
    if (c == QLatin1Char('-')) {
      if (!rules.negative) return QStringLiteral("این خانه عدد منفی نمی‌پذیرد.");
      if (p.minus || !p.whole.isEmpty() || p.point) return refusalNotANumber();
      p.minus = true;
    } else if (c == QLatin1Char('.')) {
      if (p.point) return QStringLiteral("یک عدد بیش از یک ممیز ندارد.");
      p.point = true;
    } else if (c == QLatin1Char(',')) {
      if (p.point) return QStringLiteral("جداکننده هزارگان در جای درستی نیست.");
      p.whole += c;
    } else {
      (p.point ? p.fraction : p.whole) += c;
    }
  }
  return std::nullopt;
}

// Grouping marks stand between groups of three counted from the right, never at an end.
bool groupedRightly(const QString& whole) {
  if (!whole.contains(QLatin1Char(','))) return true;
  const QStringList groups = whole.split(QLatin1Char(','));
  if (groups.front().isEmpty() || groups.front().size() > 3) return false;
  for (qsizetype i = 1; i < groups.size(); ++i)
    if (groups.at(i).size() != 3) return false;
  return true;
}

QString group(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    out += digits.at(i);
    const qsizetype left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += QLatin1Char(',');
  }
  return out;
}

}  // namespace

QString tooManyDigitsMessage(int maxDigits) {
  return QStringLiteral("حداکثر %1 رقم مجاز است.").arg(toPersianDigits(QString::number(maxDigits)));
}

TypedNumber readTypedNumber(const QString& text, NumberRules rules, bool editing) {
  Parts p;
  if (const std::optional<QString> why = split(text, rules, p)) return refuse(*why);
  if (!editing && !groupedRightly(p.whole)) return refuse(QStringLiteral("جداکننده هزارگان در جای درستی نیست."));
  QString whole = p.whole;
  whole.remove(QLatin1Char(','));
  // A fraction in a whole field stays in it as typed while editing — refusing the sign alone
  // would let the next digits join the whole part (12000٫5 becoming 120,005) — and is refused
  // when the field is read.
  if (p.point && rules.fractionDigits == 0 && !editing)
    return refuse(QStringLiteral("این خانه عدد اعشاری نمی‌پذیرد؛ عدد صحیح وارد کنید."));
  if (rules.fractionDigits > 0 && p.fraction.size() > rules.fractionDigits)
    return refuse(QStringLiteral("حداکثر %1 رقم اعشار مجاز است.")
                      .arg(toPersianDigits(QString::number(rules.fractionDigits))));
  if (whole.size() + p.fraction.size() > rules.maxDigits) return refuse(tooManyDigitsMessage(rules.maxDigits));
  if (whole.isEmpty() && p.fraction.isEmpty()) {
    // Nothing typed, or only a sign on the way to a number.
    if (editing || (!p.minus && !p.point && p.whole.isEmpty())) return {};
    return refuse(refusalNotANumber());
  }
  const double magnitude = (QString(whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
                            (p.fraction.isEmpty() ? QStringLiteral("0") : p.fraction))
                               .toDouble();
  return TypedNumber{p.minus ? -magnitude : magnitude, {}};
}

QString showTypedNumber(const QString& text, NumberRules rules) {
  Parts p;
  if (split(text, rules, p)) return text;
  QString whole = p.whole;
  whole.remove(QLatin1Char(','));
  if (whole.isEmpty() && p.point) whole = QStringLiteral("0");
  QString out = (p.minus ? QStringLiteral("-") : QString()) + group(whole);
  if (p.point) out += QChar(u'\u066B') + p.fraction;
  return toPersianDigits(out);
}

QString numberForField(double value, NumberRules rules) {
  if (value == 0 || !std::isfinite(value)) return {};
  QString text = QString::number(std::fabs(value), 'f', rules.fractionDigits);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("0")) return {};
  const bool minus = value < 0 && rules.negative;
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? text : text.left(point);
  QString out = (minus ? QStringLiteral("-") : QString()) + group(whole);
  if (point >= 0) out += QChar(u'\u066B') + text.mid(point + 1);
  return toPersianDigits(out);
}

}  // namespace kalvora::core
