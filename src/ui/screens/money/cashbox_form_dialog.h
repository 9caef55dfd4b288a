// CashboxFormDialog: adds a cashbox ("صندوق جدید") or edits one ("ویرایش صندوق"): name, kind
// and description; a blank kind or description keeps the stored value on an edit.
#pragma once

#include <optional>

#include "data/records.h"
#include "ui/forms/service_form_dialog.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class FieldForm;

class CashboxFormDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  CashboxFormDialog(data::AppDatabase& db, const std::optional<data::Cashbox>& existing, QWidget* parent = nullptr);

 protected:
  bool _validate() override;
  state::Refusal _perform() override;

 private:
  data::AppDatabase& _db;
  std::optional<data::Cashbox> _existing;
  FieldForm* _form;
};

}  // namespace kalvora::ui
