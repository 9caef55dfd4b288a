#include "ledger/sale_posting.h"

#include "core/number_utils.h"
#include "ledger/cheque_posting.h"
#include "ledger/invoice_book.h"
#include "ledger/invoice_math.h"
#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

namespace {

const QString kSettlementPrefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");
const QString kEditSuffix = QStringLiteral(" (ویرایش)");

void writeReceipt(data::AppDatabase& db, qint64 partyId, const QDateTime& date, double amount, qint64 cashboxId,
                  const QString& note) {
  requireCashbox(db, cashboxId);
  data::PaymentsCompanion p;
  p.partyId = partyId;
  p.type = QStringLiteral("receive");
  p.date = date;
  p.amount = amount;
  p.note = std::optional<QString>(note);
  const qint64 paymentId = db.insert(p);

  data::CashboxTransactionsCompanion tx;
  tx.cashboxId = cashboxId;
  tx.date = date;
  tx.type = QStringLiteral("deposit");
  tx.amount = amount;
  tx.sourceType = std::optional<QString>(QStringLiteral("payment"));
  tx.sourceId = std::optional<qint64>(paymentId);
  tx.note = std::optional<QString>(note);
  db.insert(tx);
}

// The receipts the postings of this sale wrote: a "receive" of its party with one of its two notes.
std::vector<data::Payment> settlementReceipts(data::AppDatabase& db, qint64 invoiceId, qint64 partyId) {
  return db.select<data::Payment>(eq("party_id", partyId) && eq("type", "receive") &&
                                  data::isIn("note", {saleSettlementNote(invoiceId), saleSettlementEditNote(invoiceId)}));
}

// The receipts earlier postings of this sale wrote, with what hangs on them. They never moved
// the customer's balance, so their removal does not either.
void removeSettlementReceipts(data::AppDatabase& db, qint64 invoiceId, qint64 partyId) {
  for (const data::Payment& r : settlementReceipts(db, invoiceId, partyId)) {
    // A cheque's own status change did move the balance; it goes back with the cheque.
    for (const data::Cheque& c : db.select<data::Cheque>(eq("payment_id", r.id))) undoChequeStatus(db, c);
    db.remove<data::CashboxTransaction>(eq("source_type", "payment") && eq("source_id", r.id));
    db.remove<data::Cheque>(eq("payment_id", r.id));
    db.remove<data::Payment>(eq("id", r.id));
  }
}

void checkCustomer(const InvoiceDraft& draft) {
  if (!draft.partyId) throw PostingError(QStringLiteral("لطفاً مشتری را انتخاب کنید."));
}

}  // namespace

QString saleSettlementNote(qint64 invoiceId) { return kSettlementPrefix + QString::number(invoiceId); }

std::vector<SaleMoneyIn> saleMoneyIn(data::AppDatabase& db, qint64 invoiceId) {
  std::vector<SaleMoneyIn> in;
  const std::optional<data::Invoice> sale = db.selectSingleOrNull<data::Invoice>(eq("id", invoiceId));
  if (!sale) return in;
  for (const data::Payment& r : settlementReceipts(db, invoiceId, sale->partyId)) {
    for (const data::CashboxTransaction& tx :
         db.select<data::CashboxTransaction>(eq("source_type", "payment") && eq("source_id", r.id))) {
      if (tx.type == QLatin1String("deposit") && tx.amount > 0) in.push_back({tx.cashboxId, tx.amount});
    }
  }
  return in;
}
QString saleSettlementEditNote(qint64 invoiceId) { return saleSettlementNote(invoiceId) + kEditSuffix; }

namespace {

std::optional<qint64> noteSaleId(const QString& type, const std::optional<QString>& note) {
  if (type != QLatin1String("receive") || !note || !note->startsWith(kSettlementPrefix)) return std::nullopt;
  QString rest = note->mid(kSettlementPrefix.size());
  if (rest.endsWith(kEditSuffix)) rest.chop(kEditSuffix.size());
  bool ok = false;
  const qint64 id = rest.toLongLong(&ok);
  // Only the exact notes count: the id written back must give the same text.
  if (!ok || id <= 0 || QString::number(id) != rest) return std::nullopt;
  return id;
}

}  // namespace

std::optional<qint64> settlementNoteSaleId(const data::Payment& payment) { return noteSaleId(payment.type, payment.note); }

std::optional<qint64> settledSaleId(data::AppDatabase& db, const data::Payment& payment) {
  const std::optional<qint64> id = settlementNoteSaleId(payment);
  if (!id) return std::nullopt;
  std::optional<data::Invoice> sale = findInvoice(db, *id, InvoiceKind::Sale);
  if (!sale || sale->partyId != payment.partyId) return std::nullopt;
  return id;
}

bool isLeftSettlementReceipt(data::AppDatabase& db, const data::Payment& payment) {
  const std::optional<qint64> id = settlementNoteSaleId(payment);
  // The invoices share one sequence that never hands an id out twice: no invoice of that id at
  // all means the sale was deleted.
  return id && !db.selectSingleOrNull<data::Invoice>(eq("id", *id));
}

std::optional<QString> settlementReceiptRefusal(data::AppDatabase& db, const data::Payment& payment) {
  if (const std::optional<qint64> sale = settledSaleId(db, payment))
    return QStringLiteral("این سند، دریافت بابت فاکتور فروش شماره %1 است و از این فهرست ویرایش یا حذف نمی‌شود؛ "
                          "مبلغ دریافتی را در همان فاکتور تغییر دهید.")
        .arg(core::toPersianDigits(QString::number(*sale)));
  if (isLeftSettlementReceipt(db, payment))
    return QStringLiteral("این سند، دریافت بابت فاکتور فروش شماره %1 است که حذف شده؛ این دریافت در مانده حساب اثری "
                          "نداشته و ویرایش یا حذف نمی‌شود.")
        .arg(core::toPersianDigits(QString::number(*settlementNoteSaleId(payment))));
  return std::nullopt;
}

std::optional<QString> settlementNoteRefusal(const PaymentDraft& draft) {
  // The stored note is the trimmed one.
  if (!noteSaleId(draft.type == PaymentType::Receive ? QStringLiteral("receive") : QStringLiteral("pay"),
                  trimmedOrNull(draft.note)))
    return std::nullopt;
  return QStringLiteral("این توضیح را فقط خود فاکتور فروش برای مبلغ دریافتی‌اش می‌نویسد؛ توضیح دیگری بنویسید.");
}

// The SQL of a settlement note's sale id: the number after the prefix, less the edit suffix when
// the note ends with it, read back only when written as the number's own digits (as
// settledSaleId asks); NULL otherwise. One call a row, where string functions cost several.
static QString settlementNoteIdSql(const QString& note) {
  return QStringLiteral("kalvora_note_id(%1, '%2', '%3')").arg(note, kSettlementPrefix, kEditSuffix);
}

QString saleSettlementCondition(const QString& alias) {
  // Both texts are constants without quotes. Never NULL, so that NOT of it keeps the rows
  // without a note.
  return QStringLiteral("(%1.\"type\" = 'receive' AND EXISTS (SELECT 1 FROM \"invoices\" AS settled_sale "
                        "WHERE settled_sale.\"id\" = %2 AND settled_sale.\"type\" = 'sale' "
                        "AND settled_sale.\"party_id\" = %1.\"party_id\"))")
      .arg(alias, settlementNoteIdSql(alias + QStringLiteral(".\"note\"")));
}

QString leftSettlementCondition(const QString& alias) {
  // The note's id part in plain digits from 1 up (as settlementNoteSaleId reads it), and no
  // invoice of that id at all.
  const QString id = settlementNoteIdSql(alias + QStringLiteral(".\"note\""));
  return QStringLiteral("(%1.\"type\" = 'receive' AND COALESCE(%2 > 0, FALSE) "
                        "AND NOT EXISTS (SELECT 1 FROM \"invoices\" AS left_sale WHERE left_sale.\"id\" = %2))")
      .arg(alias, id);
}

bool isSaleSettlementReceipt(data::AppDatabase& db, qint64 paymentId) {
  std::optional<data::Payment> p = db.selectSingleOrNull<data::Payment>(eq("id", paymentId));
  return p && settledSaleId(db, *p).has_value();
}

bool SalePosting::isDuplicate(const InvoiceDraft& draft) {
  if (!draft.partyId) return false;
  const InvoiceTotals totals = invoiceTotals(draft);
  std::vector<const InvoiceLine*> valid;
  for (const InvoiceLine& l : draft.lines)
    if (l.isValid()) valid.push_back(&l);

  const std::vector<data::Invoice> candidates = _db.select<data::Invoice>(
      eq("type", invoiceTypeText(InvoiceKind::Sale)) && eq("party_id", *draft.partyId) && eq("date", draft.date) &&
      eq("total_amount", totals.net) && eq("discount_amount", draft.discount) && eq("tax_percent", draft.taxPercent) &&
      eq("paid_amount", draft.paid));
  for (const data::Invoice& inv : candidates) {
    const std::vector<data::InvoiceItem> items = _db.select<data::InvoiceItem>(eq("invoice_id", inv.id));
    if (items.size() != valid.size()) continue;
    bool all = true;
    for (const InvoiceLine* l : valid) {
      const bool found = std::any_of(items.begin(), items.end(), [&](const data::InvoiceItem& it) {
        return it.productId == *l->productId && it.qty == l->qty && it.unitPrice == l->unitPrice &&
               it.lineTotal == lineTotal(l->qty, l->unitPrice);
      });
      if (!found) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

qint64 SalePosting::save(const InvoiceDraft& draft) {
  checkInvoiceNumbers(draft);
  checkCustomer(draft);
  for (const InvoiceLine& line : draft.lines) {
    if (!line.productId) continue;
    std::optional<data::Product> p = _db.selectSingleOrNull<data::Product>(eq("id", *line.productId));
    if (p && p->stockQty <= 0)
      throw PostingError(QStringLiteral("موجودی کالای \"%1\" تمام شده است.").arg(p->name),
                         PostingError::Kind::OutOfStock);
  }
  checkHasValidLine(draft);
  checkGrossAboveZero(draft);
  if (isDuplicate(draft))
    throw PostingError(QStringLiteral("این فاکتور قبلاً ثبت و ذخیره شده است و نیازی به ذخیره مجدد نیست."),
                       PostingError::Kind::Duplicate);
  checkNewBalance(_db, InvoiceKind::Sale, draft);

  qint64 id = 0;
  _db.transaction([&] {
    id = postNew(_db, InvoiceKind::Sale, draft, false);
    if (draft.paid > 0 && draft.cashboxId)
      writeReceipt(_db, *draft.partyId, draft.date, draft.paid, *draft.cashboxId, saleSettlementNote(id));
  });
  return id;
}

void SalePosting::edit(qint64 invoiceId, const InvoiceDraft& draft) {
  checkInvoiceNumbers(draft);
  std::optional<data::Invoice> stored = findInvoice(_db, invoiceId, InvoiceKind::Sale);
  if (!stored || !_db.selectSingleOrNull<data::Party>(eq("id", stored->partyId)))
    throw PostingError(QStringLiteral("فاکتور یا مشتری یافت نشد."));
  checkHasValidLine(draft);
  checkEditedBalance(_db, InvoiceKind::Sale, invoiceId, draft);

  const qint64 partyId = stored->partyId;
  _db.transaction([&] {
    postEdit(_db, InvoiceKind::Sale, invoiceId, draft);
    // Paid 0, or paid by cheque (no cashbox), must not leave the earlier money in a box.
    removeSettlementReceipts(_db, invoiceId, partyId);
    if (draft.cashboxId && draft.paid > 0)
      writeReceipt(_db, partyId, draft.date, draft.paid, *draft.cashboxId, saleSettlementEditNote(invoiceId));
  });
}

void SalePosting::remove(qint64 invoiceId) {
  checkDeletedBalance(_db, InvoiceKind::Sale, invoiceId);
  _db.transaction([&] {
    if (std::optional<data::Invoice> stored = findInvoice(_db, invoiceId, InvoiceKind::Sale))
      removeSettlementReceipts(_db, invoiceId, stored->partyId);
    postDelete(_db, InvoiceKind::Sale, invoiceId);
  });
}

}  // namespace kalvora::ledger
