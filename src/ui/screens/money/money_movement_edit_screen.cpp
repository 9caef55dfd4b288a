#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/forms/number_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/database_error.h"
#include "ledger/ledger_reads.h"
#include "ledger/posting_error.h"
#include "state/money_movement_provider.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/form_field.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcMoneyMovementEdit, "kalvora.finance")

namespace kalvora::ui {

using state::MoneyMovementKind;

namespace {

QWidget* labelled(const QString& label, QWidget* input, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* text = new QLabel(label, box);
  text->setBuddy(input);
  layout->addWidget(text);
  layout->addWidget(input);
  input->setAccessibleName(label);
  return box;
}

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
      _date(QDateTime::currentDateTime()),
      _pick([](QWidget* parent, const QDateTime& current) { return JalaliDatePicker::pick(parent, current); }) {
  const bool income = kind == MoneyMovementKind::Income;
  auto* form = new QWidget(this);
  form->setMaximumWidth(600);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);

  _dateButton = new QPushButton(core::formatJalali(_date), form);
  _dateButton->setObjectName(QStringLiteral("dateButton"));
  _dateButton->setProperty("variant", "outlined");
  connect(_dateButton, &QPushButton::clicked, this, &MoneyMovementEditScreen::_pickDate);
  layout->addWidget(labelled(QStringLiteral("تاریخ"), _dateButton, form));

  _title = new FormField(income ? QStringLiteral("عنوان درآمد") : QStringLiteral("عنوان هزینه"),
                         QStringLiteral("titleField"), false, form);
  layout->addWidget(_title);

  _cashbox = new QComboBox(form);
  _cashbox->setObjectName(QStringLiteral("cashboxCombo"));
  _cashbox->setPlaceholderText(QStringLiteral("انتخاب صندوق"));
  try {
    for (const data::Cashbox& c : ledger::allCashboxes(db)) _cashbox->addItem(c.name, c.id);
  } catch (const data::DataError& e) {
    qCWarning(lcMoneyMovementEdit) << "Cashbox read error:" << e.what();
  }
  _cashbox->setCurrentIndex(-1);
  layout->addWidget(labelled(QStringLiteral("انتخاب صندوق"), _cashbox, form));

  _category = new QLineEdit(form);
  _category->setObjectName(QStringLiteral("categoryField"));
  layout->addWidget(labelled(QStringLiteral("دسته‌بندی"), _category, form));

  _amount = new QLineEdit(form);
  _amount->setObjectName(QStringLiteral("amountField"));
  makeAmountField(_amount);
  layout->addWidget(labelled(QStringLiteral("مبلغ (ریال)"), _amount, form));

  _note = new QLineEdit(form);
  _note->setObjectName(QStringLiteral("noteField"));
  layout->addWidget(labelled(QStringLiteral("توضیحات"), _note, form));

  layout->addWidget(makeSaveButton(income ? QStringLiteral("ثبت درآمد (F2)") : QStringLiteral("ثبت هزینه (F2)"), form));
  layout->addStretch(1);

  auto* centre = new QHBoxLayout();
  centre->addStretch(1);
  centre->addWidget(form, 3);
  centre->addStretch(1);
  frame()->body()->addLayout(centre);
  setFirstField(_title->edit());
}

MoneyMovementEditScreen* MoneyMovementEditScreen::forProvider(data::AppDatabase& db,
                                                              state::MoneyMovementProvider& provider) {
  return new MoneyMovementEditScreen(db, provider.side(),
                                     [&provider](const QString& title, double amount, const QDateTime& date, qint64 box,
                                                 const std::optional<QString>& category, const std::optional<QString>& note) {
                                       return provider.add(title, amount, date, box, category, note);
                                     });
}

void MoneyMovementEditScreen::_pickDate() {
  if (const auto picked = _pick(this, _date)) {
    _date = *picked;
    _dateButton->setText(core::formatJalali(_date));
  }
}

void MoneyMovementEditScreen::save() {
  const bool income = _kind == MoneyMovementKind::Income;
  if (!_title->setError(_title->text().trimmed().isEmpty() ? QStringLiteral("عنوان الزامی است") : QString())) return;
  if (_cashbox->currentIndex() < 0) {
    showMessage(QStringLiteral("لطفاً صندوق را انتخاب کنید."));
    return;
  }
  const double amount = numberFieldValue(_amount);
  if (!(amount > 0)) {
    showMessage(QStringLiteral("مبلغ باید بیشتر از صفر باشد."));
    return;
  }
  setBusy(true);
  try {
    _add(_title->text().trimmed(), amount, _date, _cashbox->currentData().toLongLong(), textOrNone(_category->text()),
         textOrNone(_note->text()));
  } catch (const std::exception& e) {
    setBusy(false);
    const QString text = dynamic_cast<const ledger::PostingError*>(&e) ? static_cast<const ledger::PostingError&>(e).text()
                                                                        : QString::fromUtf8(e.what());
    qCWarning(lcMoneyMovementEdit) << (income ? "Income save error:" : "Expense save error:") << e.what();
    showMessage((income ? QStringLiteral("خطا در ثبت درآمد:\n") : QStringLiteral("خطا در ثبت هزینه:\n")) + text);
    return;
  }
  setBusy(false);
  // The message outlives the screen: it belongs to the window the screen was shown in.
  Toast::show(window(), income ? QStringLiteral("درآمد با موفقیت ثبت شد") : QStringLiteral("هزینه با موفقیت ثبت شد"));
  emit backRequested();
}

}  // namespace kalvora::ui
