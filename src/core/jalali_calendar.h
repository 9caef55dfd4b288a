// The official Iranian (Solar Hijri) calendar: conversion to and from Gregorian dates.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>

namespace kalvora::core {

struct JalaliDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31

  // True for a real day of the calendar (within the years this calendar converts).
  bool isValid() const;

  auto operator<=>(const JalaliDate&) const = default;
};

// Year, month and day as "1403", "01", "01": Latin digits, zero padded.
struct DateTextPieces {
  QString year;
  QString month;
  QString day;

  bool operator==(const DateTextPieces&) const = default;
};

// The day range the date picker offers, the same at every call site.
inline constexpr JalaliDate kFirstSelectableDate{1380, 1, 1};
inline constexpr JalaliDate kLastSelectableDate{1450, 12, 29};

// Years whose leap rule is known to match the official calendar. Dates outside them do
// not convert (toJalali gives an invalid JalaliDate, fromJalali an invalid QDate).
inline constexpr int kFirstConvertibleYear = 1178;
inline constexpr int kLastConvertibleYear = 1633;

bool isLeapJalaliYear(int year);

// 31 for months 1-6, 30 for 7-11, 29 or 30 for 12; 0 for a month outside 1..12.
int daysInJalaliMonth(int year, int month);

// The Jalali date of a Gregorian date; invalid when the date is invalid or out of range.
JalaliDate toJalali(const QDate& date);

// The Jalali date of the local calendar date of a date-time.
JalaliDate toJalali(const QDateTime& dateTime);

// The Gregorian date of a Jalali date; an invalid QDate when no such day exists.
QDate fromJalali(int year, int month, int day);
QDate fromJalali(const JalaliDate& date);

// The local date-time of that day at 00:00:00 (the first moment of the day where a
// clock change skips midnight); invalid for an invalid date.
QDateTime toLocalDateTime(const JalaliDate& date);

// The local date-time at 00:00 of the first day of the Jalali month `dateTime` falls in
// (local calendar date): where every "this month" of the program begins. Invalid for an
// invalid or unconvertible date-time.
QDateTime startOfJalaliMonth(const QDateTime& dateTime);

DateTextPieces dateTextPieces(const JalaliDate& date);

// Day of the Persian week, 0 for Saturday up to 6 for Friday; -1 for an invalid date.
int jalaliWeekday(const JalaliDate& date);

// "فروردین" .. "اسفند" for 1..12; empty otherwise.
QString jalaliMonthName(int month);

// "شنبه" .. "جمعه" for 0 (Saturday) .. 6 (Friday); empty otherwise.
QString jalaliWeekdayName(int weekday);

// The same day `months` months later (earlier when negative), the day cut to the length
// of the target month.
JalaliDate addJalaliMonths(const JalaliDate& date, int months);

// The same day `days` days later (earlier when negative).
JalaliDate addJalaliDays(const JalaliDate& date, int days);

}  // namespace kalvora::core
