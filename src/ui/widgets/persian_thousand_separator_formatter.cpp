#include "ui/widgets/persian_thousand_separator_formatter.h"

#include <QLineEdit>

#include "core/number_utils.h"

namespace kalvora::ui {

namespace {
qsizetype digitCount(const QString& text) {
  qsizetype digits = 0;
  for (const QChar c : text) digits += c.isDigit() ? 1 : 0;
  return digits;
}
}  // namespace

PersianThousandSeparatorFormatter::PersianThousandSeparatorFormatter(QLineEdit* lineEdit)
    : QObject(lineEdit), lineEdit_(lineEdit) {
  connect(lineEdit, &QLineEdit::textEdited, this, &PersianThousandSeparatorFormatter::reformat);
  // The last text within the limit, whoever set it: what a refused edit goes back to.
  // (The field's own text, not the signal's: after an edit the signal still carries the text as
  // typed, before it was regrouped.)
  connect(lineEdit, &QLineEdit::textChanged, this, [this] {
    const QString text = lineEdit_->text();
    if (maxDigits_ <= 0 || digitCount(text) <= maxDigits_) lastGood_ = text;
  });
}

PersianThousandSeparatorFormatter* PersianThousandSeparatorFormatter::attach(QLineEdit* lineEdit) {
  return new PersianThousandSeparatorFormatter(lineEdit);
}

void PersianThousandSeparatorFormatter::reformat(const QString& editedText) {
  if (reformatting_) return;
  reformatting_ = true;
  // An empty field stays empty with the caret at 0, which is also its end.
  QString formatted = core::formatNumberWithThousandsAndPersian(editedText);
  if (maxDigits_ > 0) {
    if (digitCount(formatted) > maxDigits_) {
      // Keep what was there: a longer number than a whole Rial amount can hold is refused.
      formatted = lastGood_;
      lineEdit_->setText(formatted);
      lineEdit_->setCursorPosition(int(formatted.size()));
      reformatting_ = false;
      emit tooLong();
      return;
    }
  }

  if (lineEdit_->text() != formatted) lineEdit_->setText(formatted);
  lineEdit_->setCursorPosition(int(formatted.size()));
  reformatting_ = false;
}

}  // namespace kalvora::ui
