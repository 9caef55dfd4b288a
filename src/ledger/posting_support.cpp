/*
 * Supplies the checks, lookups and writes that the postings share. The number, total and date
 * checks only throw or pass and need no database; the balance check reads the party without
 * changing it. The lookups throw Kind::Failed when a row is missing, which aborts the transaction
 * they run in. Balance changes go through writeBalance, so the debit and credit pair follows
 * applyBalanceRule whichever entry point is used.
 */
#include "ledger/posting_support.h"

#include <cmath>

#include "core/number_utils.h"
#include "ledger/invoice_math.h"

namespace kalvora::ledger::detail {

using data::eq;

void checkDraftNumber(double value) {
  // NaN would slip through both comparisons, so finiteness is tested explicitly. Zero passes;
  // callers that need more than zero test that themselves.
  if (!std::isfinite(value) || value > kMaxDraftNumber)
    throw PostingError(QStringLiteral("مبلغ، تعداد یا قیمت واردشده بیش از ۱۵ رقم است و پذیرفته نمی‌شود."));
  if (value < 0) throw PostingError(QStringLiteral("مبلغ، تعداد یا قیمت منفی پذیرفته نمی‌شود."));
}

void checkInvoiceNumbers(const InvoiceDraft& draft) {
  for (const InvoiceLine& line : draft.lines) {
    checkDraftNumber(line.qty);
    checkDraftNumber(line.unitPrice);
  }
  checkDraftNumber(draft.discount);
  checkDraftNumber(draft.taxPercent);
  checkDraftNumber(draft.paid);
  // Runs after the single numbers are known to be finite and not negative, so a bad input gets its
  // own message rather than the one about totals.
  checkInvoiceTotals(draft);
  checkDate(draft.date);
}

// Uses the size, since a net or a balance may rightly be negative, for example when more was paid
// than the invoice costs.
bool fitsLimit(double amount) { return std::isfinite(amount) && std::fabs(amount) <= kMaxDraftNumber; }

void checkInvoiceTotals(const InvoiceDraft& draft) {
  bool fits = true;
  // Inputs within the limit can still multiply past it: a quantity and a price of 1,000,000,000
  // each give a 19-digit line total.
  for (const InvoiceLine& line : draft.lines) fits = fits && fitsLimit(lineTotal(line.qty, line.unitPrice));
  const InvoiceTotals t = invoiceTotals(draft);
  // The sum of base and tax is tested apart from the net, because a large payment could bring the
  // net back under the limit and hide it.
  fits = fits && fitsLimit(t.gross) && fitsLimit(t.tax) && fitsLimit(t.base + t.tax) && fitsLimit(t.net);
  if (!fits)
    throw PostingError(QStringLiteral("جمع یک سطر یا مبلغ فاکتور بیش از ۱۵ رقم می‌شود و پذیرفته نمی‌شود."));
}

void checkBalanceAfter(data::AppDatabase& db, qint64 partyId, double change) {
  std::optional<data::Party> p = db.selectSingleOrNull<data::Party>(eq("id", partyId));
  // A missing party passes here; moveBalance reports it when the change is applied.
  if (p && !fitsLimit(partyBalance(*p) + change))
    throw PostingError(QStringLiteral("مانده حساب «%1» با این سند بیش از ۱۵ رقم می‌شود و پذیرفته نمی‌شود.").arg(p->name));
}

void checkDate(const QDateTime& date) {
  if (!date.isValid()) throw PostingError(QStringLiteral("تاریخ سند معتبر نیست."));
}

// Text of nothing but spaces counts as absent, so optional columns get no blank strings.
std::optional<QString> trimmedOrNull(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

QString productMissingText(qint64 productId) {
  return QStringLiteral("کالای شماره %1 یافت نشد.").arg(core::toPersianDigits(QString::number(productId)));
}
QString partyMissingText() { return QStringLiteral("طرف حساب یافت نشد."); }
QString invoiceMissingText() { return QStringLiteral("فاکتور یافت نشد."); }
QString cashboxMissingText() { return QStringLiteral("صندوق انتخاب‌شده یافت نشد."); }

data::Product requireProduct(data::AppDatabase& db, qint64 productId) {
  std::optional<data::Product> p = db.selectSingleOrNull<data::Product>(eq("id", productId));
  if (!p) throw PostingError(productMissingText(productId), PostingError::Kind::Failed);
  return *p;
}

data::Party requireParty(data::AppDatabase& db, qint64 partyId) {
  std::optional<data::Party> p = db.selectSingleOrNull<data::Party>(eq("id", partyId));
  if (!p) throw PostingError(partyMissingText(), PostingError::Kind::Failed);
  return *p;
}

void requireCashbox(data::AppDatabase& db, qint64 cashboxId) {
  if (db.rawSelect(QStringLiteral("SELECT 1 AS found FROM cashboxes WHERE id = ?"), {cashboxId}).empty())
    throw PostingError(cashboxMissingText(), PostingError::Kind::Failed);
}

namespace {

// Works from the balance in the given party record, so that record must be freshly read; an older
// copy would overwrite changes made since.
void writeBalance(data::AppDatabase& db, const data::Party& party, double change) {
  const BalancePair pair = applyBalanceRule(party.openingDebit, party.openingCredit, change);
  data::PartiesCompanion c;
  c.openingDebit = pair.openingDebit;
  c.openingCredit = pair.openingCredit;
  db.update(eq("id", party.id), c);
}

}  // namespace

// For postings that cannot go on without the party: a missing row throws instead of losing the
// change.
void moveBalance(data::AppDatabase& db, qint64 partyId, double change) {
  writeBalance(db, requireParty(db, partyId), change);
}

// The tolerant counterpart of moveBalance: false tells the caller that the party is gone and
// nothing was written.
bool moveBalanceIfExists(data::AppDatabase& db, qint64 partyId, double change) {
  std::optional<data::Party> p = db.selectSingleOrNull<data::Party>(eq("id", partyId));
  if (!p) return false;
  writeBalance(db, *p, change);
  return true;
}

// Takes the resulting stock, not a difference, so the caller adds or subtracts beforehand. A price
// is set only when one is passed, and 0.0 counts as passed.
void writeStock(data::AppDatabase& db, qint64 productId, double stockQty, std::optional<double> buyPrice) {
  data::ProductsCompanion c;
  c.stockQty = stockQty;
  if (buyPrice) c.buyPrice = *buyPrice;
  db.update(eq("id", productId), c);
}

}  // namespace kalvora::ledger::detail
