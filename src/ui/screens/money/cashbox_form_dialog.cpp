#include "ui/screens/money/cashbox_form_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "data/database_error.h"
#include "ledger/cashbox_posting.h"
#include "ui/forms/form_field.h"

namespace kalvora::ui {

CashboxFormDialog::CashboxFormDialog(data::AppDatabase& db, const std::optional<data::Cashbox>& existing,
                                     QWidget* parent)
    : ServiceFormDialog(existing ? QStringLiteral("ویرایش صندوق") : QStringLiteral("صندوق جدید"),
                        QStringLiteral("cashboxDialog"), "Cashbox save error:", parent),
      _db(db),
      _existing(existing) {
  _name = new FormField(QStringLiteral("نام صندوق"), QStringLiteral("cashboxNameField"), false, this);
  _kind = new FormField(QStringLiteral("نوع صندوق (مثلاً کارت‌خوان، نقد، انتقال)"), QStringLiteral("cashboxTypeField"),
                        false, this);
  _description = new FormField(QStringLiteral("توضیحات"), QStringLiteral("cashboxDescriptionField"), false, this);
  // The dialog sizes itself to its fields, so the width is held by one of them.
  _name->setMinimumWidth(352);
  form()->addWidget(_name);
  form()->addWidget(_kind);
  form()->addWidget(_description);
  if (existing) {
    _name->edit()->setText(existing->name);
    _kind->edit()->setText(existing->type.value_or(QString()));
    _description->edit()->setText(existing->description.value_or(QString()));
  }
}

bool CashboxFormDialog::_validate() {
  return _name->setError(_name->text().trimmed().isEmpty() ? QStringLiteral("نام صندوق را وارد کنید") : QString());
}

state::Refusal CashboxFormDialog::_perform() {
  const ledger::CashboxDraft draft{_name->text(), _kind->text(), _description->text()};
  try {
    ledger::CashboxPosting posting(_db);
    if (_existing) posting.edit(_existing->id, draft);
    else posting.add(draft);
    return std::nullopt;
  } catch (const ledger::PostingError& e) {
    return e.text();
  } catch (const data::DataError& e) {
    return QStringLiteral("خطا در ذخیره صندوق: ") + e.text();
  }
}

}  // namespace kalvora::ui
