// Number fields: what is typed is read by the one parser of typed numbers, shown grouped in
// Persian digits while typing, and a keystroke or paste that would make it something else than
// a number of the field's kind is refused with a message, the field keeping what it held.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

#include "core/typed_number.h"

class QLineEdit;
class QWidget;

namespace kalvora::ui {

enum class NumberKind {
  Rial,      // whole Rial amounts: prices, discounts, amounts paid, balances, counted cash
  Quantity,  // quantities, with up to three decimals
  Percent,   // percentages, with up to two decimals
  Stock,     // a product's stock: a quantity that may stand below zero
};

core::NumberRules numberRules(NumberKind kind);

// Lives as a child of its line edit. Text set by the program is left as it is.
class NumberFieldFilter : public QObject {
  Q_OBJECT
 public:
  NumberFieldFilter(QLineEdit* edit, core::NumberRules rules);

  const core::NumberRules& rules() const { return _rules; }

 signals:
  // An edit was undone; `why` is the Persian sentence the user reads.
  void refused(const QString& why);

 private:
  void _reformat(const QString& edited);

  QLineEdit* _edit;
  core::NumberRules _rules;
  QString _lastGood;
  bool _reformatting = false;
};

// Makes `edit` a number field of `kind`; refusals show at the bottom of the window (not while
// a scanner's burst is landing in the field: that burst is read as a code, not typed).
NumberFieldFilter* makeNumberField(QLineEdit* edit, NumberKind kind);

// What a number field holds, read strictly under its rules (a plain line edit is read as a
// whole Rial amount). Empty text reads as empty, not as a refusal.
core::TypedNumber readNumberField(const QLineEdit* edit);
// The value, 0 when the field is empty or does not hold a number.
double numberFieldValue(const QLineEdit* edit);
// Shows a stored value the way the field shows typed ones (empty for 0).
void setNumberField(QLineEdit* edit, double value);
// The first shown number field under `form` that does not read, with its refusal: what a save
// refuses before anything is posted.
std::optional<std::pair<QLineEdit*, QString>> firstNumberRefusal(QWidget* form);

// The property a scanner's burst sets on the field it lands in while it lasts.
inline constexpr const char* kScanBurstProperty = "kalvoraScanBurst";

}  // namespace kalvora::ui
