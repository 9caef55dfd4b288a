/*
 * Asks whether a cheque has been paid or collected, lets the user name a cashbox for the money,
 * and records the clearing through ChequePosting. The cheque's direction picks the wording of the
 * title, question, label, empty choice and save button. The combo box carries each box's id as
 * item data, which chosenCashbox reads back when _perform runs.
 */
#include "ui/screens/money/cheque_clear_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "ledger/cheque_posting.h"
#include "ledger/ledger_reads.h"

namespace kalvora::ui {

namespace {
// Any direction other than the exact text "out" is worded as a received cheque.
bool isOut(const data::Cheque& c) { return c.direction == QLatin1String("out"); }
}  // namespace

// A missing number and one of spaces read alike: a given cheque without a number comes out as "چک
// پرداختی بدون شماره به مبلغ " and the amount.
QString chequeDescription(const data::Cheque& cheque) {
  const QString number = cheque.chequeNumber.value_or(QString()).trimmed();
  return (isOut(cheque) ? QStringLiteral("چک پرداختی ") : QStringLiteral("چک دریافتی ")) +
         (number.isEmpty() ? QStringLiteral("بدون شماره") : QStringLiteral("شماره ") + core::toPersianDigits(number)) +
         QStringLiteral(" به مبلغ ") + core::formatRial(cheque.amount);
}

ChequeClearDialog::ChequeClearDialog(data::AppDatabase& db, const data::Cheque& cheque, QWidget* parent)
    : ServiceFormDialog(isOut(cheque) ? QStringLiteral("پرداخت چک پرداختی") : QStringLiteral("وصول چک دریافتی"),
                        QStringLiteral("chequeClearDialog"), "Clear cheque error:", parent),
      _db(db),
      _chequeId(cheque.id),
      _now([] { return core::now(); }) {
  auto* question = new QLabel(questionText(cheque), this);
  question->setObjectName(QStringLiteral("questionText"));
  question->setWordWrap(true);
  form()->addWidget(question);

  auto* label = new QLabel(isOut(cheque) ? QStringLiteral("برداشت از صندوق") : QStringLiteral("واریز به صندوق"), this);
  label->setProperty("role", "muted");
  form()->addWidget(label);
  _cashbox = new QComboBox(this);
  _cashbox->setObjectName(QStringLiteral("cashboxField"));
  // Added first, so it is the selection until the user picks a box, and without item data, which
  // is how chosenCashbox recognises it.
  _cashbox->addItem(isOut(cheque) ? QStringLiteral("بدون برداشت از صندوق") : QStringLiteral("بدون واریز به صندوق"));
  // If this read throws, the constructor fails; the widgets made so far are children of the dialog
  // and are destroyed with it.
  for (const data::Cashbox& box : ledger::allCashboxes(db)) _cashbox->addItem(box.name, box.id);
  _cashbox->setMinimumWidth(352);
  form()->addWidget(_cashbox);
  // The button is not made here but looked up by its object name; if none is found, the text is
  // left alone.
  if (auto* save = findChild<QPushButton*>(QStringLiteral("saveButton")))
    save->setText(isOut(cheque) ? QStringLiteral("پرداخت شد") : QStringLiteral("وصول شد"));
}

QString ChequeClearDialog::questionText(const data::Cheque& cheque) {
  return QStringLiteral("آیا ") + chequeDescription(cheque) +
         (isOut(cheque) ? QStringLiteral(" پرداخت شده است؟") : QStringLiteral(" وصول شده است؟"));
}

std::optional<qint64> ChequeClearDialog::chosenCashbox() const {
  const QVariant id = _cashbox->currentData();
  // Without this test the entry that stands for no box would convert to id 0 and be passed on as a
  // real choice.
  if (!id.isValid()) return std::nullopt;
  return id.toLongLong();
}

state::Refusal ChequeClearDialog::_perform() {
  try {
    // The clock is read at the save, not when the dialog opens, so a dialog left open past
    // midnight records the day it was confirmed.
    ledger::ChequePosting(_db).clear(_chequeId, chosenCashbox(), _now());
    return std::nullopt;
  } catch (const ledger::PostingError& e) {
    return e.text();
  } catch (const data::DataError& e) {
    return QStringLiteral("خطا در ثبت وضعیت چک: ") + e.text();
  }
}

}  // namespace kalvora::ui
