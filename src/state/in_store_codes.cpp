/*
 * Keeps the range of three-digit prefixes for the store's own codes and finds a free 13-digit code
 * in it. bindSettings() loads the range and change() checks, stores and announces a new one.
 * next() turns the prefixes into a span of 12-digit numbers, collects those the products hold and
 * passes them to choose(), which picks a number and adds the check digit. Nothing is reserved: a
 * code counts as taken once a product holding it is in the database.
 */
#include "state/in_store_codes.h"

#include <QSettings>

#include <algorithm>

#include "core/barcode.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "state/auth_provider.h"

namespace kalvora::state {

namespace {

// Prefix 200 covers the numbers 200000000000 to 200999999999.
constexpr qint64 kPerPrefix = 1000000000;  // the nine digits after the prefix

bool validPrefix(int prefix) { return prefix >= InStoreCodes::kLowestPrefix && prefix <= InStoreCodes::kHighestPrefix; }

QString persianRange(int first, int last) {
  return core::toPersianDigits(QString::number(first)) + QStringLiteral(" تا ") +
         core::toPersianDigits(QString::number(last));
}

}  // namespace

InStoreCodes::InStoreCodes(QObject* parent) : QObject(parent) {}

void InStoreCodes::bindSettings(QSettings& settings) {
  _settings = &settings;
  bool okFirst = false, okLast = false;
  const int first = settings.value(QLatin1String(kFirstKey), kLowestPrefix).toInt(&okFirst);
  const int last = settings.value(QLatin1String(kLastKey), kHighestPrefix).toInt(&okLast);
  // The two ends are judged as a pair: one bad value, or a first above the last, discards both and
  // restores the whole range.
  const bool usable = okFirst && okLast && validPrefix(first) && validPrefix(last) && first <= last;
  const int newFirst = usable ? first : kLowestPrefix;
  const int newLast = usable ? last : kHighestPrefix;
  if (newFirst == _first && newLast == _last) return;
  _first = newFirst;
  _last = newLast;
  emit changed();
}

std::optional<QString> InStoreCodes::change(int firstPrefix, int lastPrefix, const AuthProvider& auth) {
  if (!auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند بازهٔ کدهای داخلی را تغییر دهد.");
  if (!validPrefix(firstPrefix) || !validPrefix(lastPrefix)) {
    return QStringLiteral("سه رقم اول کدهای داخلی باید میان ") + persianRange(kLowestPrefix, kHighestPrefix) +
           QStringLiteral(" باشد.");
  }
  if (firstPrefix > lastPrefix) return QStringLiteral("ابتدای بازهٔ کدهای داخلی از انتهای آن بزرگ‌تر است.");
  // Without bound settings the change still takes effect, but just for this object's lifetime.
  if (_settings) {
    _settings->setValue(QLatin1String(kFirstKey), firstPrefix);
    _settings->setValue(QLatin1String(kLastKey), lastPrefix);
    _settings->sync();
  }
  if (firstPrefix != _first || lastPrefix != _last) {
    _first = firstPrefix;
    _last = lastPrefix;
    emit changed();
  }
  return std::nullopt;
}

namespace {

std::optional<qint64> nextFree(std::vector<qint64> taken, qint64 first, qint64 last) {
  // Numbers outside the span go first, so that taken.back() below is the highest one within it.
  std::erase_if(taken, [&](qint64 n) { return n < first || n > last; });
  std::sort(taken.begin(), taken.end());
  if (taken.empty()) return first <= last ? std::optional(first) : std::nullopt;
  if (taken.back() < last) return taken.back() + 1;
  // The end is reached: the first gap from the start (numbers given and later freed, or
  // skipped when someone typed a code of the range by hand).
  qint64 candidate = first;
  // With the span 10 to 14 and 10, 11, 13, 14 taken, the candidate moves from 10 to 12 and is
  // returned when 13 is met. A duplicate is below the candidate by then and is passed over.
  for (qint64 n : taken) {
    if (n > candidate) return candidate;
    if (n == candidate) ++candidate;
  }
  // With no gap the candidate has moved to last + 1, which means the span is full.
  return candidate <= last ? std::optional(candidate) : std::nullopt;
}

}  // namespace

InStoreCodes::Generated InStoreCodes::choose(std::vector<qint64> taken, qint64 first, qint64 last) {
  const std::optional<qint64> number = nextFree(std::move(taken), first, last);
  if (!number) {
    return {{},
            QStringLiteral("همهٔ کدهای داخلی بازهٔ ") + persianRange(int(first / kPerPrefix), int(last / kPerPrefix)) +
                QStringLiteral(" به کالاها داده شده است. مدیر می‌تواند بازه را در تنظیمات فروشگاه بزرگ‌تر کند.")};
  }
  // The number is padded to 12 digits because the check digit is worked out by position; it
  // becomes the 13th.
  return {core::withGs1CheckDigit(QString::number(*number).rightJustified(12, QLatin1Char('0'))), std::nullopt};
}

InStoreCodes::Generated InStoreCodes::next(data::AppDatabase& db) const {
  const qint64 first = qint64(_first) * kPerPrefix;
  // With the default range the span is 200000000000 to 299999999999.
  const qint64 last = qint64(_last) * kPerPrefix + kPerPrefix - 1;
  // The codes of the range sort as text between its lowest and highest 13-digit codes, in
  // Latin and in Persian digits; anything else there (shorter codes, letters) is dropped below.
  const auto between = [](const QString& low, const QString& high) {
    return data::ge(QStringLiteral("code"), low) && data::le(QStringLiteral("code"), high);
  };
  // The appended 0 and 9 are the lowest and highest possible check digits, so the text bounds take
  // in all 13-digit codes of the span.
  const QString low = QString::number(first) + QLatin1Char('0');
  const QString high = QString::number(last) + QLatin1Char('9');
  // Persian digits are other characters than Latin ones and sort elsewhere, so they need a range
  // of their own.
  const std::vector<data::Product> products =
      db.select<data::Product>(between(low, high) || between(core::toPersianDigits(low), core::toPersianDigits(high)));
  std::vector<qint64> taken;
  for (const data::Product& p : products) {
    const QString code = core::toEnglishDigits(p.code.value_or(QString()));
    if (code.size() != 13 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
      continue;
    // The check digit is dropped, so a code typed with a different last digit still occupies its
    // number.
    taken.push_back(code.left(12).toLongLong());
  }
  return choose(std::move(taken), first, last);
}

}  // namespace kalvora::state
