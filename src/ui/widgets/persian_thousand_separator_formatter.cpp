#include "ui/widgets/persian_thousand_separator_formatter.h"

#include <QLineEdit>

#include "core/number_utils.h"

namespace kalvora::ui {

PersianThousandSeparatorFormatter::PersianThousandSeparatorFormatter(QLineEdit* lineEdit)
    : QObject(lineEdit), lineEdit_(lineEdit) {
  connect(lineEdit, &QLineEdit::textEdited, this, &PersianThousandSeparatorFormatter::reformat);
}

PersianThousandSeparatorFormatter* PersianThousandSeparatorFormatter::attach(QLineEdit* lineEdit) {
  return new PersianThousandSeparatorFormatter(lineEdit);
}

void PersianThousandSeparatorFormatter::reformat(const QString& editedText) {
  if (reformatting_) return;
  reformatting_ = true;
  // An empty field stays empty with the caret at 0, which is also its end.
  const QString formatted = core::formatNumberWithThousandsAndPersian(editedText);
  if (lineEdit_->text() != formatted) lineEdit_->setText(formatted);
  lineEdit_->setCursorPosition(int(formatted.size()));
  reformatting_ = false;
}

}  // namespace kalvora::ui
