/*
 * Records one income or expense through a form whose texts depend on the kind. The constructor
 * builds the fields from a table of rows, fetches them back by name and fills the cashbox list.
 * save() checks the title, the cashbox and the amount in turn, then calls the stored `_add`
 * function, so the form does not know which service writes the record. After a success it shows a
 * toast and asks to go back; after a failure it stays open with what was typed.
 */
#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/forms/number_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/database_error.h"
#include "ledger/ledger_reads.h"
#include "ledger/posting_error.h"
#include "state/money_movement_provider.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/field_form.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcMoneyMovementEdit, "kalvora.finance")

namespace kalvora::ui {

using state::MoneyMovementKind;

namespace {

// Turns blank text into "no value", so a category or note of spaces only is not stored as text: "
// " gives nothing, " a " gives "a".
std::optional<QString> textOrNone(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

MoneyMovementEditScreen::MoneyMovementEditScreen(data::AppDatabase& db, MoneyMovementKind kind, Add add,
                                                 QWidget* parent)
    : FormScreen(kind == MoneyMovementKind::Income ? QStringLiteral("incomeEditScreen") : QStringLiteral("expenseEditScreen"),
                 kind == MoneyMovementKind::Income ? QStringLiteral("ثبت درآمد متفرقه") : QStringLiteral("ثبت هزینه"), parent),
      _kind(kind),
      _add(std::move(add)),
      _date(core::now()),
      _pick([](QWidget* parent, const QDateTime& current) { return JalaliDatePicker::pick(parent, current); }) {
  const bool income = kind == MoneyMovementKind::Income;
  auto* form = new QWidget(this);
  form->setMaximumWidth(600);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);

  // The names given here are the keys by which the fields are fetched below and in save(), so a
  // renamed row must be renamed there too.
  std::vector<FieldRow> rows(6);
  rows[0] = {.caption = QStringLiteral("تاریخ"), .name = QStringLiteral("dateButton"), .kind = FieldKind::Date};
  rows[1] = {.caption = income ? QStringLiteral("عنوان درآمد") : QStringLiteral("عنوان هزینه"),
             .name = QStringLiteral("titleField"), .first = true};
  // An empty string means the field is fine. The cast relies on the title being a line edit, so a
  // change of that row's kind must change this check as well.
  rows[1].check = [](QWidget* field) {
    return static_cast<QLineEdit*>(field)->text().trimmed().isEmpty() ? QStringLiteral("عنوان الزامی است") : QString();
  };
  rows[2] = {.caption = QStringLiteral("انتخاب صندوق"), .name = QStringLiteral("cashboxCombo"), .kind = FieldKind::Combo};
  rows[3] = {.caption = QStringLiteral("دسته‌بندی"), .name = QStringLiteral("categoryField")};
  rows[4] = {.caption = QStringLiteral("مبلغ (ریال)"), .name = QStringLiteral("amountField"), .kind = FieldKind::Amount};
  rows[5] = {.caption = QStringLiteral("توضیحات"), .name = QStringLiteral("noteField")};
  _form = new FieldForm(std::move(rows), form);
  _form->layOut(layout);

  _dateButton = _form->field<QPushButton>(QStringLiteral("dateButton"));
  _dateButton->setText(core::formatJalali(_date));
  connect(_dateButton, &QPushButton::clicked, this, &MoneyMovementEditScreen::_pickDate);

  _cashbox = _form->field<QComboBox>(QStringLiteral("cashboxCombo"));
  _cashbox->setPlaceholderText(QStringLiteral("انتخاب صندوق"));
  // A failed read is only logged. The form still opens, but with no cashbox to choose save() stops
  // at its cashbox check.
  try {
    // The id travels as the item's data; save() reads it back from there, so two cashboxes with
    // the same name stay distinct.
    for (const data::Cashbox& c : ledger::allCashboxes(db)) _cashbox->addItem(c.name, c.id);
  } catch (const data::DataError& e) {
    qCWarning(lcMoneyMovementEdit) << "Cashbox read error:" << e.what();
  }
  // Starts with nothing chosen, so that the cashbox is a deliberate choice and save() can
  // recognise a missing one by the negative index.
  _cashbox->setCurrentIndex(-1);
  _category = _form->edit(QStringLiteral("categoryField"));
  _amount = _form->edit(QStringLiteral("amountField"));
  _note = _form->edit(QStringLiteral("noteField"));

  layout->addWidget(makeSaveButton(income ? QStringLiteral("ثبت درآمد (F2)") : QStringLiteral("ثبت هزینه (F2)"), form));
  layout->addStretch(1);

  // The form gets three fifths of the width until it reaches its maximum of 600. Leaving margins
  // aside, 1000 pixels give it exactly 600, and beyond that the extra goes to the two sides.
  auto* centre = new QHBoxLayout();
  centre->addStretch(1);
  centre->addWidget(form, 3);
  centre->addStretch(1);
  frame()->body()->addLayout(centre);
  setFirstField(_form->firstField());
}

MoneyMovementEditScreen* MoneyMovementEditScreen::forProvider(data::AppDatabase& db,
                                                              state::MoneyMovementProvider& provider) {
  // The lambda keeps a reference, so the provider must outlive the screen. The screen is created
  // without a parent, and the caller has to give it one or delete it.
  return new MoneyMovementEditScreen(db, provider.side(),
                                     [&provider](const QString& title, double amount, const QDateTime& date, qint64 box,
                                                 const std::optional<QString>& category, const std::optional<QString>& note) {
                                       return provider.add(title, amount, date, box, category, note);
                                     });
}

// A picker closed without a choice returns nothing, and the earlier date stays.
void MoneyMovementEditScreen::_pickDate() {
  if (const auto picked = _pick(this, _date)) {
    _date = *picked;
    _dateButton->setText(core::formatJalali(_date));
  }
}

void MoneyMovementEditScreen::save() {
  const bool income = _kind == MoneyMovementKind::Income;
  // A result that tests true means a field failed its check, so the save ends here.
  if (_form->validate()) return;
  if (_cashbox->currentIndex() < 0) {
    showMessage(QStringLiteral("لطفاً صندوق را انتخاب کنید."));
    return;
  }
  const double amount = numberFieldValue(_amount);
  // Written as a negation so that a value that is not a number is refused along with zero and
  // negatives; `amount <= 0` would let it through.
  if (!(amount > 0)) {
    showMessage(QStringLiteral("مبلغ باید بیشتر از صفر باشد."));
    return;
  }
  // From here on each way out has to clear the busy state again, the failing one included.
  setBusy(true);
  try {
    _add(_form->text(QStringLiteral("titleField")).trimmed(), amount, _date, _cashbox->currentData().toLongLong(), textOrNone(_category->text()),
         textOrNone(_note->text()));
  } catch (const std::exception& e) {
    setBusy(false);
    // A ledger refusal carries a text meant for the user; other exceptions have only what(), which
    // is read as UTF-8.
    const QString text = dynamic_cast<const ledger::PostingError*>(&e) ? static_cast<const ledger::PostingError&>(e).text()
                                                                        : QString::fromUtf8(e.what());
    qCWarning(lcMoneyMovementEdit) << (income ? "Income save error:" : "Expense save error:") << e.what();
    showMessage((income ? QStringLiteral("خطا در ثبت درآمد:\n") : QStringLiteral("خطا در ثبت هزینه:\n")) + text);
    return;
  }
  setBusy(false);
  // The message outlives the screen: it belongs to the window the screen was shown in.
  Toast::show(window(), income ? QStringLiteral("درآمد با موفقیت ثبت شد") : QStringLiteral("هزینه با موفقیت ثبت شد"));
  // Comes last, because whoever receives it may close this screen.
  emit backRequested();
}

}  // namespace kalvora::ui
