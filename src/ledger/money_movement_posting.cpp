/*
 * Books an income or expense together with its cashbox transaction, and deletes the two together.
 * The side chosen at construction selects the table, the direction of the movement and the source
 * type text. That text and the row's id are the link by which remove finds what add wrote, so both
 * must use the same values.
 */
#include "ledger/money_movement_posting.h"

#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

namespace {

template <class Companion>
Companion rowOf(const MoneyMovementDraft& d) {
  Companion c;
  c.date = d.date;
  c.title = d.title;
  c.category = d.category;
  c.amount = d.amount;
  c.cashboxId = d.cashboxId;
  c.note = d.note;
  return c;
}

}  // namespace

qint64 MoneyMovementPosting::add(const MoneyMovementDraft& draft) {
  const bool income = _side == Side::Income;
  // Written as a negated comparison so that NaN is refused too; infinity passes here and is
  // stopped by checkDraftNumber.
  if (!(draft.amount > 0))
    throw PostingError(income ? QStringLiteral("مبلغ باید بیشتر از صفر باشد.")
                              : QStringLiteral("مبلغ هزینه باید بیشتر از صفر باشد."));
  checkDraftNumber(draft.amount);
  checkDate(draft.date);

  qint64 id = 0;
  _db.transaction([&] {
    requireCashbox(_db, draft.cashboxId);
    // The row goes in first because its new id becomes the sourceId of the cashbox transaction.
    id = income ? _db.insert(rowOf<data::IncomesCompanion>(draft)) : _db.insert(rowOf<data::ExpensesCompanion>(draft));
    data::CashboxTransactionsCompanion tx;
    tx.cashboxId = draft.cashboxId;
    tx.date = draft.date;
    tx.amount = draft.amount;
    tx.type = income ? QStringLiteral("deposit") : QStringLiteral("withdraw");
    tx.sourceType = std::optional<QString>(income ? QStringLiteral("income") : QStringLiteral("expense"));
    tx.sourceId = std::optional<qint64>(id);
    tx.note = std::optional<QString>((income ? QStringLiteral("درآمد: ") : QStringLiteral("هزینه: ")) + draft.title);
    _db.insert(tx);
  });
  return id;
}

void MoneyMovementPosting::remove(qint64 id) {
  const bool income = _side == Side::Income;
  _db.transaction([&] {
    // Filtering on the id alone would also hit transactions of other sources that share the
    // number.
    _db.remove<data::CashboxTransaction>(eq("source_type", income ? "income" : "expense") && eq("source_id", id));
    if (income) _db.remove<data::Income>(eq("id", id));
    else _db.remove<data::Expense>(eq("id", id));
  });
}

}  // namespace kalvora::ledger
