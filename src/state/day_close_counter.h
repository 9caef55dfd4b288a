// DayCloseCounter: the running number of the day closes (Z reports) of one set of books, kept in
// the program's settings because the books hold no table for it, and the closing itself: a
// number is issued exactly when its report's copy is kept, wherever the program is stopped.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QSettings;

namespace kalvora::state {

class DayCloseCounter {
 public:
  // `booksPath` keys the numbers: another database file counts from 1 on its own.
  DayCloseCounter(QSettings& settings, const QString& booksPath);

  // Numbers issued so far, a close cut short after its copy was kept included.
  int lastNumber() const;
  int nextNumber() const { return lastNumber() + 1; }
  // The number the last close of `day` took, if it was closed.
  std::optional<int> numberOfDay(const QDate& day) const;
  // Records that `day` closed under `number` and writes the settings out at once.
  void record(int number, const QDate& day);

  struct Closed {
    int number = 0;
    QString path;  // the kept copy
    QByteArray pdf;
  };
  // Closes `day`: takes the next number, has `build` make the report for it and keeps the copy
  // as `folder`/`fileName(number)`. The number and its file are first written down as begun,
  // then the copy is written under a temporary name and renamed into place, then the number is
  // recorded. A close cut short is settled by the next one: if its copy is in place its number
  // was issued and is recorded; if not, its number was never issued and is taken again. A
  // failure throws (the Persian reason) with nothing issued and no copy left.
  Closed close(const QDate& day, const QString& folder, const std::function<QString(int number)>& fileName,
               const std::function<QByteArray(int number)>& build);

 private:
  struct Begun {
    int number = 0;
    QDate day;
    QString path;
    QByteArray sha256;
  };
  QString _key(const QString& name) const;
  std::optional<Begun> _begun() const;
  // The begun close whose copy is in place: its number was issued.
  std::optional<Begun> _issuedBegun() const;
  void _settleBegun();
  void _sync(const QString& what);

  QSettings& _settings;
  QString _group;
};

}  // namespace kalvora::state
