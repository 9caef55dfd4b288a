// Amount fields: digits in either script regrouped with "٬" while typing, at most 15 digits
// (what a whole-Rial amount keeps exactly); a longer entry is refused with a message.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace kalvora::ui {

inline constexpr int kMaxAmountDigits = 15;

// The message shown when more digits are typed or pasted.
QString amountTooLongMessage();

// Refuses, with the message, an edit of `edit` that would hold more than `maxDigits` digits,
// leaving its text as it is written otherwise (fields that take free-form numbers).
void limitDigits(QLineEdit* edit, int maxDigits = kMaxAmountDigits);

// Addresses and notes start at the right and run right to left, whatever is typed first.
void makeRightToLeft(QPlainTextEdit* edit);

// Makes `edit` an amount field.
void makeAmountField(QLineEdit* edit, int maxDigits = kMaxAmountDigits);

}  // namespace kalvora::ui
