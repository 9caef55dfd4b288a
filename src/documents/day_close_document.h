// The day close (X and Z reports): its figures as labelled sections, one source for the screen
// and the printout, and the printed document on any page format — two columns side by side on
// a page wide enough, one narrow column on a roll.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "print/document.h"
#include "reports/day_close.h"

namespace kalvora::documents {

// One line of a section; values are Persian text ready to show. A strong line is a total; a
// part line is one of the ways the line above it splits into.
struct DayCloseLine {
  QString label;
  QString value;
  bool strong = false;
  bool part = false;
};

// A titled list of lines.
struct DayCloseSection {
  QString title;
  std::vector<DayCloseLine> lines;
};

// Sales, sale returns, money received, money paid: in this order.
std::vector<DayCloseSection> dayCloseSections(const reports::DayCloseFigures& figures);

// The cashboxes as a table in reading order: name, start of day, deposits, withdrawals, end of day.
QStringList dayCloseCashboxHeaders();
std::vector<QStringList> dayCloseCashboxRows(const reports::DayCloseFigures& figures);

// Cash counted in one box against the box's balance at the end of the day.
struct CountedCash {
  QString cashboxName;
  double expected = 0;
  double counted = 0;
};
// "صندوق", "مانده مورد انتظار", "شمارش‌شده" and "اختلاف" with the difference and its label.
DayCloseSection countedCashSection(const CountedCash& counted);
// "۲۵۰ ریال کسری", "۵۰ ریال اضافه" or "بدون اختلاف".
QString differenceText(const reports::CashCount& count);

struct DayClosePrintout {
  QString storeName;
  std::optional<int> zNumber;  // none: an X report
  QDateTime printedAt;
  std::optional<CountedCash> counted;
};

// "گزارش Z شماره ۱۲" or "گزارش X".
QString dayCloseTitle(const std::optional<int>& zNumber);
// "day_close_x_<yyyy-MM-dd>.pdf" or "day_close_z<number>_<yyyy-MM-dd>.pdf" (Gregorian, Latin digits).
QString dayCloseFileName(const QDate& day, const std::optional<int>& zNumber);

// Store name, title, the Jalali day and the time printed on top; then the sections, the
// cashboxes and the counted cash. Pages narrower than 300 points (an 80 mm roll) get one column
// and the cashboxes as lines; wider ones put the sections two by two and the cashboxes in a
// table. On a roll: one page, 4 mm of each side left blank, no page numbers.
print::Document dayCloseDocument(const reports::DayCloseFigures& figures, const DayClosePrintout& printout,
                                 print::PageFormat format);

}  // namespace kalvora::documents
