// DueChequesPanel: the home screen's panel of pending cheques due today and in the next seven
// days, received and given, count and total; a click opens that list on those days.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QString>

class QPushButton;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::reports {
class DueCheques;
}

namespace kalvora::ui {

class DueChequesPanel : public QFrame {
  Q_OBJECT
 public:
  DueChequesPanel(data::AppDatabase& db, const QDateTime& now, QWidget* parent = nullptr);

  const reports::DueCheques& figures() const { return *_due; }

 signals:
  // The cheque list of `direction` ("in" or "out") on the due days from `from` to `to`.
  void listRequested(const QString& direction, const QDate& from, const QDate& to);

 private:
  void _show();

  reports::DueCheques* _due;
  QPushButton* _inToday;
  QPushButton* _inWeek;
  QPushButton* _outToday;
  QPushButton* _outWeek;
};

}  // namespace kalvora::ui
