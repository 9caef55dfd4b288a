// DayCloseCounter: the running number of the day closes (Z reports) of one set of books, kept in
// the program's settings because the books hold no table for it.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QSettings;

namespace kalvora::state {

class DayCloseCounter {
 public:
  // `booksPath` keys the numbers: another database file counts from 1 on its own.
  DayCloseCounter(QSettings& settings, const QString& booksPath);

  int lastNumber() const;
  int nextNumber() const { return lastNumber() + 1; }
  // The number the last close of `day` took, if it was closed.
  std::optional<int> numberOfDay(const QDate& day) const;
  // Records that `day` closed under `number` (the one nextNumber gave) and writes the settings
  // out at once, so a crash right after cannot hand the number out again.
  void record(int number, const QDate& day);

 private:
  QString _key(const QString& name) const;
  QSettings& _settings;
  QString _group;
};

}  // namespace kalvora::state
