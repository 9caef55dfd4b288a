/*
 * Gathers a cashbox's details in a FieldForm and has CashboxPosting store them, as an edit when
 * the constructor was given a box and as an add otherwise. _validate asks the form to check its
 * rows, and _perform does the writing and reports the outcome as a Refusal, where nullopt means
 * stored. Fields are looked up by object name, so the names in the constructor and in _perform
 * must stay the same.
 */
#include "ui/screens/money/cashbox_form_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "data/database_error.h"
#include "ledger/cashbox_posting.h"
#include "ui/forms/field_form.h"

namespace kalvora::ui {

CashboxFormDialog::CashboxFormDialog(data::AppDatabase& db, const std::optional<data::Cashbox>& existing,
                                     QWidget* parent)
    : ServiceFormDialog(existing ? QStringLiteral("ویرایش صندوق") : QStringLiteral("صندوق جدید"),
                        QStringLiteral("cashboxDialog"), "Cashbox save error:", parent),
      _db(db),
      _existing(existing) {
  std::vector<FieldRow> rows(3);
  rows[0] = {.caption = QStringLiteral("نام صندوق"), .name = QStringLiteral("cashboxNameField")};
  // The text is trimmed first, so a name of spaces is refused; an empty result means the name
  // passes. The cast is unchecked, so this row must stay a line edit.
  rows[0].check = [](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? QStringLiteral("نام صندوق را وارد کنید")
                                                                       : QString();
  };
  rows[1] = {.caption = QStringLiteral("نوع صندوق (مثلاً کارت‌خوان، نقد، انتقال)"), .name = QStringLiteral("cashboxTypeField")};
  rows[2] = {.caption = QStringLiteral("توضیحات"), .name = QStringLiteral("cashboxDescriptionField")};
  _form = new FieldForm(std::move(rows), this);
  // The dialog sizes itself to its fields, so the width is held by one of them.
  _form->rows().front()->setMinimumWidth(352);
  _form->layOut(form());
  if (existing) {
    _form->edit(QStringLiteral("cashboxNameField"))->setText(existing->name);
    _form->edit(QStringLiteral("cashboxTypeField"))->setText(existing->type.value_or(QString()));
    _form->edit(QStringLiteral("cashboxDescriptionField"))->setText(existing->description.value_or(QString()));
  }
}

bool CashboxFormDialog::_validate() { return _form->validate() == nullptr; }

state::Refusal CashboxFormDialog::_perform() {
  // The braces fill CashboxDraft by position, so the order here must match its members.
  const ledger::CashboxDraft draft{_form->text(QStringLiteral("cashboxNameField")),
                                   _form->text(QStringLiteral("cashboxTypeField")),
                                   _form->text(QStringLiteral("cashboxDescriptionField"))};
  try {
    ledger::CashboxPosting posting(_db);
    // The id comes from the copy taken at construction, so renaming the box still edits the same
    // one.
    if (_existing) posting.edit(_existing->id, draft);
    else posting.add(draft);
    return std::nullopt;
  } catch (const ledger::PostingError& e) {
    // The posting's own text is returned as it stands, while a database failure gets a prefix
    // telling what was being saved.
    return e.text();
  } catch (const data::DataError& e) {
    return QStringLiteral("خطا در ذخیره صندوق: ") + e.text();
  }
}

}  // namespace kalvora::ui
