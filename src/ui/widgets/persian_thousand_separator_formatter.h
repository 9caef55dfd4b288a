// Input filter of price fields: regroups the typed digits with "٬" in Persian digits.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace kalvora::ui {

// Lives as a child of its line edit. After every edit by the user the field shows the
// typed digits grouped by three with "٬", in Persian digits, and the caret goes to the
// end; every other character typed is dropped. Text set by the program is left alone.
class PersianThousandSeparatorFormatter : public QObject {
  Q_OBJECT

 public:
  explicit PersianThousandSeparatorFormatter(QLineEdit* lineEdit);

  // Creates the formatter for `lineEdit`, which owns it.
  static PersianThousandSeparatorFormatter* attach(QLineEdit* lineEdit);

  // At most `digits` digits: an edit that would go past it is undone and tooLong() emitted.
  void setMaxDigits(int digits) { maxDigits_ = digits; }

 signals:
  void tooLong();

 private:
  void reformat(const QString& editedText);

  QLineEdit* lineEdit_;
  bool reformatting_ = false;
  int maxDigits_ = 0;
  QString lastGood_;
};

}  // namespace kalvora::ui
