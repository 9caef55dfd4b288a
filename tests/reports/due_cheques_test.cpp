// Due cheques: which pending cheques fall on today and on the seven days after it, per direction.
#include <gtest/gtest.h>

#include "data/app_database.h"
#include "reports/due_cheques.h"
#include "support/temp_database.h"

namespace kalvora::reports {
namespace {

const QDate kToday(2024, 3, 15);

QDateTime at(int dayOffset, QTime time) { return QDateTime(kToday.addDays(dayOffset), time); }

TEST(DueChequesTest, DaysBoundariesStatusAndDirection) {
  TempDatabase tmp;
  data::AppDatabase db(tmp.book());
  const struct {
    int dayOffset;
    QTime time;
    const char* direction;
    const char* status;
    double amount;
  } cheques[] = {
      {-1, QTime(23, 59, 59), "in", "pending", 1},      // yesterday: none
      {0, QTime(0, 0), "in", "pending", 10},             // today
      {0, QTime(23, 59, 59), "in", "pending", 20},       // today
      {0, QTime(12, 0), "in", "cleared", 40},            // no longer due
      {1, QTime(0, 0), "in", "pending", 100},            // week
      {7, QTime(23, 59, 59), "in", "pending", 200},      // week, its last moment
      {8, QTime(0, 0), "in", "pending", 400},            // past the week
      {0, QTime(9, 0), "out", "pending", 1000},          // today
      {3, QTime(9, 0), "out", "bounced", 2000},          // not pending
      {5, QTime(9, 0), "out", "pending", 4000},          // week
  };
  for (const auto& c : cheques) {
    data::ChequesCompanion row;
    row.partyId = qint64(1);
    row.direction = QString::fromLatin1(c.direction);
    row.amount = c.amount;
    row.dueDate = at(c.dayOffset, c.time);
    row.status = QString::fromLatin1(c.status);
    db.insert(row);
  }
  const DueChequeFigures f = DueCheques::read(db, kToday);
  EXPECT_EQ(f.inToday, (DueFigure{2, 30}));
  EXPECT_EQ(f.inNextWeek, (DueFigure{2, 300}));
  EXPECT_EQ(f.outToday, (DueFigure{1, 1000}));
  EXPECT_EQ(f.outNextWeek, (DueFigure{1, 4000}));
}

TEST(DueChequesTest, FigureTexts) {
  EXPECT_EQ(DueCheques::figureText(std::nullopt), "...");
  EXPECT_EQ(DueCheques::figureText(DueFigure{0, 0}), "بدون چک");
  EXPECT_EQ(DueCheques::figureText(DueFigure{12, 1500000}), "۱۲ چک، ۱,۵۰۰,۰۰۰ ریال");
}

}  // namespace
}  // namespace kalvora::reports
