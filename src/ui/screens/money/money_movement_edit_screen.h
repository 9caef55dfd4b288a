// MoneyMovementEditScreen: records one miscellaneous income ("ثبت درآمد متفرقه") or expense
// ("ثبت هزینه") into a chosen cashbox: date, title, cashbox, category, amount and note.
#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

#include "state/money_lists.h"
#include "ui/forms/form_screen.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class MoneyMovementProvider;
}

namespace kalvora::ui {

class FieldForm;

class MoneyMovementEditScreen : public FormScreen {
  Q_OBJECT
 public:
  // The kind's service call: title, amount, date, cashbox, category and note; gives the new id
  // and throws the refusal (ledger::PostingError) or data::DataError.
  using Add = std::function<qint64(const QString&, double, const QDateTime&, qint64, const std::optional<QString>&,
                                   const std::optional<QString>&)>;

  MoneyMovementEditScreen(data::AppDatabase& db, state::MoneyMovementKind kind, Add add, QWidget* parent = nullptr);

  // The form of the provider's side, saving through it.
  static MoneyMovementEditScreen* forProvider(data::AppDatabase& db, state::MoneyMovementProvider& provider);

  // Replaces the day picker (tests): gets the shown day, gives the picked one or nothing.
  void setDayPicker(std::function<std::optional<QDateTime>(QWidget*, const QDateTime&)> picker) {
    _pick = std::move(picker);
  }

 protected:
  void save() override;

 private:
  void _pickDate();

  state::MoneyMovementKind _kind;
  Add _add;
  QDateTime _date;
  QPushButton* _dateButton;
  FieldForm* _form;
  QComboBox* _cashbox;
  QLineEdit* _category;
  QLineEdit* _amount;
  QLineEdit* _note;
  std::function<std::optional<QDateTime>(QWidget*, const QDateTime&)> _pick;
};

}  // namespace kalvora::ui
