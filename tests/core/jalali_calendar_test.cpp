// The Jalali calendar against an independent table of year starts, and the date text.
#include "core/date_utils.h"
#include "core/jalali_calendar.h"

#include <QFile>
#include <QTextStream>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace kalvora::core {
namespace {

struct YearStart {
  QDate firstFarvardin;
  bool leap = false;
};

// tests/fixtures/jalali_years.tsv: year, Gregorian date of 1 Farvardin, leap flag.
std::map<int, YearStart> readYearTable() {
  std::map<int, YearStart> years;
  QFile file(QStringLiteral(KALVORA_TEST_FIXTURES_DIR "/jalali_years.tsv"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return years;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3) continue;
    years[fields[0].toInt()] = {QDate::fromString(fields[1], Qt::ISODate),
                                fields[2] == QLatin1String("1")};
  }
  return years;
}

// Sets the process time zone for one test and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_) qputenv("TZ", old_); else qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray old_;
  bool hadOld_;
};

TEST(JalaliCalendarTest, YearStartsAndLeapYearsMatchTheReferenceTable) {
  const auto years = readYearTable();
  ASSERT_FALSE(years.empty()) << "fixture not found";
  ASSERT_EQ(years.begin()->first, 1380);
  ASSERT_EQ(years.rbegin()->first, 1451);
  for (const auto& [year, start] : years) {
    ASSERT_TRUE(start.firstFarvardin.isValid()) << year;
    EXPECT_EQ(fromJalali(year, 1, 1), start.firstFarvardin) << year;
    EXPECT_EQ(toJalali(start.firstFarvardin), (JalaliDate{year, 1, 1})) << year;
    EXPECT_EQ(isLeapJalaliYear(year), start.leap) << year;
    EXPECT_EQ(daysInJalaliMonth(year, 12), start.leap ? 30 : 29) << year;
  }
}

// Walks every selectable day with its own month arithmetic (month lengths from the
// reference table) and checks both directions of the conversion.
TEST(JalaliCalendarTest, EverySelectableDayConvertsBothWays) {
  const auto years = readYearTable();
  ASSERT_FALSE(years.empty()) << "fixture not found";
  QDate gregorian = years.at(1380).firstFarvardin;
  ASSERT_EQ(fromJalali(kFirstSelectableDate), gregorian);
  JalaliDate expected = kFirstSelectableDate;
  while (true) {
    ASSERT_EQ(toJalali(gregorian), expected) << gregorian.toString(Qt::ISODate).toStdString();
    ASSERT_EQ(fromJalali(expected), gregorian)
        << expected.year << "/" << expected.month << "/" << expected.day;
    if (expected == kLastSelectableDate) break;
    const int monthLength =
        expected.month <= 6 ? 31 : expected.month <= 11 ? 30 : (years.at(expected.year).leap ? 30 : 29);
    if (++expected.day > monthLength) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
    gregorian = gregorian.addDays(1);
  }
  EXPECT_EQ(gregorian.addDays(1), years.at(1451).firstFarvardin);
}

TEST(JalaliCalendarTest, NewYear1403) {
  EXPECT_EQ(toJalali(QDate(2024, 3, 20)), (JalaliDate{1403, 1, 1}));
  EXPECT_EQ(toJalali(QDate(2024, 3, 19)), (JalaliDate{1402, 12, 29}));
  EXPECT_EQ(toLocalDateTime({1403, 1, 1}), QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
  // A date-time counts by its local calendar date, whatever zone it is written in.
  const QDateTime localMidnight(QDate(2024, 3, 20), QTime(0, 0));
  EXPECT_EQ(toJalali(localMidnight.toUTC()), (JalaliDate{1403, 1, 1}));
  EXPECT_EQ(toJalali(localMidnight.addSecs(-1).toUTC()), (JalaliDate{1402, 12, 29}));
  EXPECT_EQ(dateTextPieces({1403, 1, 1}), (DateTextPieces{"1403", "01", "01"}));
  EXPECT_EQ(jalaliWeekday({1403, 1, 1}), 4);  // a Wednesday
  EXPECT_EQ(jalaliWeekdayName(jalaliWeekday({1402, 12, 26})), QStringLiteral("شنبه"));
  EXPECT_EQ(jalaliMonthName(1), QStringLiteral("فروردین"));
  EXPECT_EQ(jalaliMonthName(12), QStringLiteral("اسفند"));
}

TEST(JalaliCalendarTest, RejectsDaysThatDoNotExist) {
  const struct {
    JalaliDate date;
    QDate gregorian;  // invalid when the day does not exist
  } cases[] = {
      {{1403, 12, 30}, QDate(2025, 3, 20)},
      {{1402, 12, 30}, QDate()},
      {{1436, 12, 30}, QDate(2058, 3, 20)},
      {{1437, 12, 30}, QDate()},
      {{1403, 6, 31}, QDate(2024, 9, 21)},
      {{1403, 7, 31}, QDate()},
      {{1403, 13, 1}, QDate()},
      {{1403, 0, 1}, QDate()},
      {{1403, 1, 0}, QDate()},
      {{kFirstConvertibleYear - 1, 1, 1}, QDate()},
      {{kLastConvertibleYear + 1, 1, 1}, QDate()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromJalali(c.date), c.gregorian) << c.date.year << "/" << c.date.month << "/" << c.date.day;
    EXPECT_EQ(c.date.isValid(), c.gregorian.isValid()) << c.date.year << "/" << c.date.month;
  }
  EXPECT_FALSE(toJalali(QDate()).isValid());
  EXPECT_FALSE(toJalali(QDateTime()).isValid());
}

TEST(JalaliCalendarTest, StepsByMonthsAndDays) {
  const struct {
    JalaliDate from;
    int months;
    JalaliDate expected;
  } monthCases[] = {
      {{1403, 6, 31}, 1, {1403, 7, 30}},
      {{1403, 12, 30}, 12, {1404, 12, 29}},
      {{1403, 1, 15}, -1, {1402, 12, 15}},
      {{1403, 11, 30}, 1, {1403, 12, 30}},
      {{1402, 11, 30}, 1, {1402, 12, 29}},
      {{1380, 1, 1}, -13, {1378, 12, 1}},
  };
  for (const auto& c : monthCases) EXPECT_EQ(addJalaliMonths(c.from, c.months), c.expected);
  EXPECT_EQ(addJalaliDays({1402, 12, 29}, 1), (JalaliDate{1403, 1, 1}));
  EXPECT_EQ(addJalaliDays({1403, 1, 1}, -7), (JalaliDate{1402, 12, 23}));
}

// "This month" starts on the first of the Jalali month, which falls around the 20th of a
// Gregorian one; the last day of a leap Esfand still belongs to Esfand.
TEST(JalaliCalendarTest, StartOfTheJalaliMonth) {
  const struct {
    QDateTime at;
    QDate expected;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 20), QTime(0, 0)), QDate(2024, 3, 20)},     // 1403/01/01 at midnight
      {QDateTime(QDate(2024, 3, 19), QTime(23, 59)), QDate(2024, 2, 20)},   // 1402/12/29
      {QDateTime(QDate(2024, 4, 19), QTime(12, 0)), QDate(2024, 3, 20)},    // 1403/01/31
      {QDateTime(QDate(2024, 4, 20), QTime(8, 0)), QDate(2024, 4, 20)},     // 1403/02/01
      {QDateTime(QDate(2025, 3, 20), QTime(22, 0)), QDate(2025, 2, 19)},    // 1403/12/30, a leap Esfand
      {QDateTime(QDate(2025, 3, 21), QTime(1, 0)), QDate(2025, 3, 21)},     // 1404/01/01
  };
  for (const auto& c : cases)
    EXPECT_EQ(startOfJalaliMonth(c.at), c.expected.startOfDay(Qt::LocalTime)) << c.at.toString(Qt::ISODate).toStdString();
  EXPECT_FALSE(startOfJalaliMonth(QDateTime()).isValid());
}

// Until 2022 Tehran's clocks went forward at midnight between 1 and 2 Farvardin, so that
// midnight did not exist; the start of such a day must still fall on that day.
TEST(JalaliCalendarTest, StartOfEveryDayIsOnThatDayInTehran) {
  ScopedTimeZone tehran("Asia/Tehran");
  EXPECT_EQ(toLocalDateTime({1390, 1, 2}).time(), QTime(1, 0));  // one such day
  JalaliDate day = kFirstSelectableDate;
  while (day <= kLastSelectableDate) {
    const QDateTime start = toLocalDateTime(day);
    ASSERT_TRUE(start.isValid()) << day.year << "/" << day.month << "/" << day.day;
    ASSERT_EQ(toJalali(start), day) << day.year << "/" << day.month << "/" << day.day;
    ASSERT_LE(start.time(), QTime(1, 0)) << day.year << "/" << day.month << "/" << day.day;
    day = addJalaliDays(day, 1);
  }
  // The Unix second of a stored date at Nowruz, read back in Tehran.
  EXPECT_EQ(formatJalali(QDateTime::fromSecsSinceEpoch(1710880200)), QStringLiteral("۱۴۰۳/۰۱/۰۱"));
}

TEST(DateUtilsTest, FormatsTheLocalJalaliDate) {
  const struct {
    QDateTime dateTime;
    QString expected;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 19), QTime(0, 0)), "۱۴۰۲/۱۲/۲۹"},
      {QDateTime(QDate(2024, 3, 19), QTime(12, 30)), "۱۴۰۲/۱۲/۲۹"},
      {QDateTime(QDate(2024, 3, 19), QTime(23, 59, 59)), "۱۴۰۲/۱۲/۲۹"},
      {QDateTime(QDate(2024, 3, 20), QTime(0, 0)), "۱۴۰۳/۰۱/۰۱"},
      {QDateTime(QDate(2025, 3, 20), QTime(8, 0)), "۱۴۰۳/۱۲/۳۰"},
      {QDateTime(QDate(2001, 3, 21), QTime(0, 0)), "۱۳۸۰/۰۱/۰۱"},
      {QDateTime(QDate(1970, 1, 1), QTime(0, 0)), "۱۳۴۸/۱۰/۱۱"},
      {QDateTime(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatJalali(c.dateTime), c.expected) << c.dateTime.toString(Qt::ISODate).toStdString();
  }
}

}  // namespace
}  // namespace kalvora::core
