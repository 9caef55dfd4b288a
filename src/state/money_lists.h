// The lists of the money screens: payment and receipt documents, cheques, cashboxes with their
// balances, one cashbox's movements, and incomes and expenses — each with its party or cashbox.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "data/records.h"
#include "ledger/money_movement_posting.h"
#include "state/list_source.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

// A payment document ("pay") or receipt ("receive") with its party's name (none when gone).
struct PaymentEntry {
  data::Payment payment;
  std::optional<QString> partyName;
};
// Rows: the payment's columns, then "party_name". Searched by party name, note and the amount
// as a whole number; newest first by document date; total "sum_amount".
std::unique_ptr<ListSource> paymentListSource(data::AppDatabase& db, const QString& type);
PaymentEntry paymentEntryOf(const data::SqlRow& row);

// A cheque received ("in") or given ("out") with its party's name.
struct ChequeEntry {
  data::Cheque cheque;
  std::optional<QString> partyName;
};
// Rows: the cheque's columns, then "party_name". Searched by party name, bank and cheque number;
// the period is on the due date, latest due first; total "sum_amount".
std::unique_ptr<ListSource> chequeListSource(data::AppDatabase& db, const QString& direction);
ChequeEntry chequeEntryOf(const data::SqlRow& row);
// "در جریان", "وصول شده" (received) or "پرداخت شده" (given), "برگشتی", "باطل"; any other
// stored value as it is.
QString chequeStatusLabel(const QString& status, const QString& direction);

// A cashbox and its balance: deposits minus withdrawals of all dates.
struct CashboxEntry {
  data::Cashbox cashbox;
  double balance = 0.0;
};
// Every cashbox in table order with "balance", read with one grouped pass over the movements;
// searched by name and kind. No totals: each would be one more pass over five years of movements.
std::unique_ptr<ListSource> cashboxListSource(data::AppDatabase& db);
CashboxEntry cashboxEntryOf(const data::SqlRow& row);

// One movement of a cashbox with the party of the payment document it came from, if any.
struct CashboxMovementEntry {
  data::CashboxTransaction transaction;
  std::optional<QString> partyName;
};
// The movements of one cashbox, newest first, period on their date; searched by note and party
// name; totals "sum_deposit", "sum_withdraw" (any other type counts for neither), "movement"
// (their difference) over the rows shown, and "balance", the box's balance over all dates.
std::unique_ptr<ListSource> cashboxMovementListSource(data::AppDatabase& db, qint64 cashboxId);
CashboxMovementEntry cashboxMovementEntryOf(const data::SqlRow& row);

// The figures under a cashbox's movements: the shown rows' deposits and withdrawals and what
// they moved the box by, beside what the box holds now whatever period is shown.
struct CashboxMovementTotals {
  double deposits = 0.0;
  double withdrawals = 0.0;
  double movement = 0.0;  // deposits − withdrawals of the rows shown
  double balance = 0.0;   // deposits − withdrawals of all dates
  bool operator==(const CashboxMovementTotals&) const = default;
};
CashboxMovementTotals cashboxMovementTotalsOf(const data::SqlRow& totals);
// "واریزی از طرف " / "پرداختی به " + the party, or "واریز" / "برداشت" without one.
QString cashboxMovementLabel(const CashboxMovementEntry& entry);

// An income or an expense (same columns) with its cashbox's name (none when the box is gone).
struct MoneyMovementEntry {
  data::Income row;  // an expense read into the same columns
  std::optional<QString> cashboxName;
};
using MoneyMovementKind = ledger::MoneyMovementPosting::Side;
// Newest first by date; searched by title, category and note; total "sum_amount".
std::unique_ptr<ListSource> moneyMovementListSource(data::AppDatabase& db, MoneyMovementKind kind);
MoneyMovementEntry moneyMovementEntryOf(const data::SqlRow& row);

}  // namespace kalvora::state
