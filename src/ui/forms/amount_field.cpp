/*
 * Sets up text widgets for right-to-left notes and Rial amounts.
 */
#include "ui/forms/amount_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include "ui/forms/number_field.h"

namespace kalvora::ui {

void makeRightToLeft(QPlainTextEdit* edit) {
  QTextOption option = edit->document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  // Without AlignAbsolute, Qt mirrors AlignRight in right-to-left text and puts it on the left.
  option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  edit->document()->setDefaultTextOption(option);
}

void makeAmountField(QLineEdit* edit) { makeNumberField(edit, NumberKind::Rial); }

}  // namespace kalvora::ui
