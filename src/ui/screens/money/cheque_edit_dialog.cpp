/*
 * Edits the details of one cheque and stores them through ChequePosting. The due date is held in
 * _due, with the button showing it and opening the picker, while the other details live in their
 * text fields until _perform reads them. Of the cheque itself the dialog keeps the id and the due
 * date; the remaining values are copied into the fields at construction.
 */
#include "ui/screens/money/cheque_edit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/date_utils.h"
#include "data/database_error.h"
#include "ledger/cheque_posting.h"
#include "ui/forms/form_field.h"
#include "ui/widgets/jalali_date_picker.h"

namespace kalvora::ui {

ChequeEditDialog::ChequeEditDialog(data::AppDatabase& db, const data::Cheque& cheque, const QString& title,
                                   QWidget* parent)
    : ServiceFormDialog(title, QStringLiteral("chequeEditDialog"), "Edit cheque error:", parent),
      _db(db),
      _chequeId(cheque.id),
      _due(cheque.dueDate),
      _pick([](QWidget* parent, const QDateTime& current) { return JalaliDatePicker::pick(parent, current); }) {
  auto* dueRow = new QHBoxLayout();
  dueRow->addWidget(new QLabel(QStringLiteral("تاریخ سررسید"), this));
  _dueButton = new QPushButton(core::formatJalali(_due), this);
  _dueButton->setObjectName(QStringLiteral("dueDateButton"));
  _dueButton->setProperty("variant", "outlined");
  dueRow->addWidget(_dueButton, 1);
  form()->addLayout(dueRow);
  // The click goes through _pickDueDate, which looks up _pick at that moment, so a picker set
  // after construction is the one used.
  connect(_dueButton, &QPushButton::clicked, this, &ChequeEditDialog::_pickDueDate);

  // Makes a field filled with the stored value, or empty when there is none. The dialog owns it as
  // parent, but the caller still has to place it in a layout.
  const auto field = [this](const QString& label, const QString& name, const std::optional<QString>& value) {
    auto* f = new FormField(label, name, false, this);
    f->edit()->setText(value.value_or(QString()));
    return f;
  };
  _bank = field(QStringLiteral("بانک"), QStringLiteral("bankField"), cheque.bankName);
  _branch = field(QStringLiteral("شعبه"), QStringLiteral("branchField"), cheque.branchName);
  auto* bankRow = new QHBoxLayout();
  bankRow->addWidget(_bank);
  bankRow->addWidget(_branch);
  form()->addLayout(bankRow);
  _number = field(QStringLiteral("شماره چک"), QStringLiteral("chequeNumberField"), cheque.chequeNumber);
  _owner = field(QStringLiteral("صاحب حساب"), QStringLiteral("accountOwnerField"), cheque.accountOwner);
  _note = field(QStringLiteral("توضیحات"), QStringLiteral("noteField"), cheque.note);
  // The dialog sizes itself to its fields, so the width is held by one of them.
  _number->setMinimumWidth(352);
  form()->addWidget(_number);
  form()->addWidget(_owner);
  form()->addWidget(_note);
}

void ChequeEditDialog::_pickDueDate() {
  // A picker closed without a choice gives nothing, and the date stays as it was. On a choice,
  // _due and the button's text must change together, since the save takes _due and the user sees
  // the text.
  if (const auto picked = _pick(this, _due)) {
    _due = *picked;
    _dueButton->setText(core::formatJalali(_due));
  }
}

state::Refusal ChequeEditDialog::_perform() {
  // Every detail is sent, changed or not, and a cleared field goes out as empty text. Nothing here
  // puts the old value back, so keeping it for a blank field is up to ChequePosting::edit.
  ledger::ChequeEdit edit;
  edit.dueDate = _due;
  edit.bankName = _bank->text();
  edit.branchName = _branch->text();
  edit.chequeNumber = _number->text();
  edit.accountOwner = _owner->text();
  edit.note = _note->text();
  try {
    ledger::ChequePosting(_db).edit(_chequeId, edit);
    return std::nullopt;
  } catch (const ledger::PostingError& e) {
    // The posting's refusal is passed on unchanged; a database error is prefixed with what failed.
    // Either way the Refusal holds a text, which sets it apart from the nullopt of a stored edit.
    return e.text();
  } catch (const data::DataError& e) {
    return QStringLiteral("خطا در ویرایش چک: ") + e.text();
  }
}

}  // namespace kalvora::ui
