#include "core/jalali_calendar.h"

#include <QTime>

#include <algorithm>
#include <array>
#include <iterator>

namespace kalvora::core {

namespace {

// The official calendar fixes each new year by the vernal equinox seen from Tehran. Over
// the years we convert, that astronomy follows a simple arithmetic rule: the years are
// cut into segments at these break years, and inside a segment the leap years repeat in
// 33-year cycles. Year `start + n` of a segment is leap when n mod 33 is 0, 4, ..., 28,
// except in the last five years of the segment, where only the fifth year before the
// next break is leap. The rule matches the published calendar from 1178 to 1633.
constexpr std::array<int, 4> kBreakYears{1111, 1181, 1210, 1635};

// Fixed point of the table of year starts: 1 Farvardin 1403 was 2024-03-20.
constexpr int kAnchorYear = 1403;

constexpr int kYearCount = kLastConvertibleYear - kFirstConvertibleYear + 1;

bool isConvertibleYear(int year) {
  return year >= kFirstConvertibleYear && year <= kLastConvertibleYear;
}

bool breakRuleLeap(int year) {
  // The segment holding `year`: the last break at or before it.
  const auto next = std::upper_bound(kBreakYears.begin(), kBreakYears.end(), year);
  const int segmentStart = *std::prev(next);
  const int yearsToNextBreak = *next - year;
  if (yearsToNextBreak <= 5) return yearsToNextBreak == 5;
  const int inCycle = (year - segmentStart) % 33;
  return inCycle % 4 == 0 && inCycle <= 28;
}

int yearLength(int year) { return breakRuleLeap(year) ? 366 : 365; }

// Julian day of 1 Farvardin of every convertible year, plus the year after the last, so
// that every year's end is known.
const std::array<qint64, kYearCount + 1>& yearStarts() {
  static const auto table = [] {
    std::array<qint64, kYearCount + 1> starts{};
    const int anchorIndex = kAnchorYear - kFirstConvertibleYear;
    starts[anchorIndex] = QDate(2024, 3, 20).toJulianDay();
    for (int i = anchorIndex + 1; i <= kYearCount; ++i) {
      starts[i] = starts[i - 1] + yearLength(kFirstConvertibleYear + i - 1);
    }
    for (int i = anchorIndex - 1; i >= 0; --i) {
      starts[i] = starts[i + 1] - yearLength(kFirstConvertibleYear + i);
    }
    return starts;
  }();
  return table;
}

// Days before the first of `month` in any year.
int daysBeforeMonth(int month) {
  return month <= 7 ? (month - 1) * 31 : 6 * 31 + (month - 7) * 30;
}

// Plain character arrays, so that the names need no run-time initialisation.
constexpr std::array<const char16_t*, 12> kMonthNames{
    u"فروردین", u"اردیبهشت", u"خرداد", u"تیر",  u"مرداد", u"شهریور",
    u"مهر",     u"آبان",     u"آذر",   u"دی",   u"بهمن",  u"اسفند"};

constexpr std::array<const char16_t*, 7> kWeekdayNames{
    u"شنبه",     u"یک\u200cشنبه",    u"دوشنبه", u"سه\u200cشنبه",
    u"چهارشنبه", u"پنج\u200cشنبه", u"جمعه"};  // \u200c: the zero-width non-joiner

}  // namespace

bool JalaliDate::isValid() const {
  return isConvertibleYear(year) && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInJalaliMonth(year, month);
}

bool isLeapJalaliYear(int year) { return isConvertibleYear(year) && breakRuleLeap(year); }

int daysInJalaliMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month <= 6) return 31;
  if (month <= 11) return 30;
  return isLeapJalaliYear(year) ? 30 : 29;
}

JalaliDate toJalali(const QDate& date) {
  if (!date.isValid()) return {};
  const qint64 julianDay = date.toJulianDay();
  const auto& starts = yearStarts();
  if (julianDay < starts.front() || julianDay >= starts.back()) return {};
  // The last year start at or before the day.
  const auto it = std::upper_bound(starts.begin(), starts.end(), julianDay) - 1;
  const int year = kFirstConvertibleYear + int(it - starts.begin());
  const int dayOfYear = int(julianDay - *it);  // 0-based
  const int month = dayOfYear < 6 * 31 ? dayOfYear / 31 + 1 : (dayOfYear - 6 * 31) / 30 + 7;
  return {year, month, dayOfYear - daysBeforeMonth(month) + 1};
}

JalaliDate toJalali(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return {};
  return toJalali(dateTime.toLocalTime().date());
}

QDate fromJalali(int year, int month, int day) {
  const JalaliDate date{year, month, day};
  if (!date.isValid()) return {};
  const qint64 start = yearStarts()[year - kFirstConvertibleYear];
  return QDate::fromJulianDay(start + daysBeforeMonth(month) + day - 1);
}

QDate fromJalali(const JalaliDate& date) { return fromJalali(date.year, date.month, date.day); }

QDateTime toLocalDateTime(const JalaliDate& date) {
  const QDate gregorian = fromJalali(date);
  if (!gregorian.isValid()) return {};
  return gregorian.startOfDay(Qt::LocalTime);
}

QDateTime startOfJalaliMonth(const QDateTime& dateTime) {
  const JalaliDate today = toJalali(dateTime);
  if (!today.isValid()) return {};
  return toLocalDateTime({today.year, today.month, 1});
}

DateTextPieces dateTextPieces(const JalaliDate& date) {
  return {QStringLiteral("%1").arg(date.year, 4, 10, QLatin1Char('0')),
          QStringLiteral("%1").arg(date.month, 2, 10, QLatin1Char('0')),
          QStringLiteral("%1").arg(date.day, 2, 10, QLatin1Char('0'))};
}

int jalaliWeekday(const JalaliDate& date) {
  const QDate gregorian = fromJalali(date);
  if (!gregorian.isValid()) return -1;
  // Qt counts Monday as 1 and Sunday as 7; the Persian week starts on Saturday (6).
  return (gregorian.dayOfWeek() + 1) % 7;
}

QString jalaliMonthName(int month) {
  return month >= 1 && month <= 12 ? QString::fromUtf16(kMonthNames[month - 1]) : QString();
}

QString jalaliWeekdayName(int weekday) {
  return weekday >= 0 && weekday <= 6 ? QString::fromUtf16(kWeekdayNames[weekday]) : QString();
}

JalaliDate addJalaliMonths(const JalaliDate& date, int months) {
  const int monthIndex = date.year * 12 + (date.month - 1) + months;
  const int year = monthIndex / 12;  // years here are positive
  const int month = monthIndex % 12 + 1;
  return {year, month, std::min(date.day, daysInJalaliMonth(year, month))};
}

JalaliDate addJalaliDays(const JalaliDate& date, int days) {
  const QDate gregorian = fromJalali(date);
  if (!gregorian.isValid()) return {};
  return toJalali(gregorian.addDays(days));
}

}  // namespace kalvora::core
