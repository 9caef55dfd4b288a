// Amount fields and right-to-left notes: the small field rules the forms share.
#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace kalvora::ui {

// Addresses and notes start at the right and run right to left, whatever is typed first.
void makeRightToLeft(QPlainTextEdit* edit);

// Makes `edit` a whole-Rial number field (at most 15 digits, what a double keeps exactly).
void makeAmountField(QLineEdit* edit);

}  // namespace kalvora::ui
