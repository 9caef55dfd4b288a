// Digits, thousands grouping, Rial text and the reading of typed amounts.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kalvora::core {

// Latin digits "0".."9" become Persian digits "۰".."۹"; everything else is kept,
// Arabic-Indic digits (U+0660..U+0669) included.
QString toPersianDigits(const QString& text);

// Persian digits "۰".."۹" become Latin digits; everything else is kept.
QString toEnglishDigits(const QString& text);

// Decimal text of a whole number with "," between groups of three, Latin digits.
// 1234567 gives "1,234,567"; -1234 gives "-1,234".
QString formatWithThousandsSeparator(qint64 value);

// Rounded half away from zero, grouped with ",", in Persian digits.
// 1234567.6 gives "۱,۲۳۴,۵۶۸". Whole numbers stay exact up to 2^53; beyond the range of
// qint64 the double's own integer digits are grouped.
QString formatNumberWithSeparator(double value);

// formatNumberWithSeparator followed by " ریال".
QString formatRial(double value);

// The grouping of typed digits: Persian digits to Latin, every non-digit dropped, "٬"
// between groups of three, Persian digits. Leading zeros are kept ("007" gives "۰۰۷").
QString formatNumberWithThousandsAndPersian(const QString& text);

// The amount parsing of typed amounts: trimmed, Persian digits to Latin, every character
// outside 0-9 dropped, the rest read as a number; 0 when no digit is left.
double parseAmount(const QString& text);

// Reads back a number typed with optional grouping marks: Persian digits to Latin, ","
// and "٬" removed, then parsed. Nothing when the text is not a finite number.
std::optional<double> parseGroupedNumber(const QString& text);

}  // namespace kalvora::core
