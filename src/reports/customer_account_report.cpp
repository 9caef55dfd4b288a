/*
 * Builds the reports on one party's account by reading invoices, payments, cheques and invoice
 * lines with SQL and turning the rows into printable records. runAccountReport picks the builder
 * for a kind, and accountReceipts and accountPayments both go through moneyRows. An invoice's
 * "total_amount" is read throughout as what is still unpaid, with "paid_amount" beside it, so the
 * full amount is the sum of the two. Balances count up when the party owes more and down when it
 * is owed. Dates are compared as epoch seconds, from the range's start up to but not including its
 * end.
 */
#include "reports/customer_account_report.h"

#include <algorithm>
#include <tuple>

#include "data/app_database.h"
#include "ledger/cheque_posting.h"
#include "ledger/invoice_math.h"
#include "ledger/sale_posting.h"
#include "reports/statement_pages.h"

namespace kalvora::reports {

namespace {

using data::SqlValue;

// True for the kinds whose unpaid part lowers the party's balance. This has to agree with the CASE
// in accountStatement that negates 'sale_return' and 'purchase'; if the two differed, the rows
// would no longer add up from the opening balance to the right closing one.
bool negativeKind(const QString& type) { return ledger::balanceSign(type) < 0; }

// The receipts and payments that count: every row but a sale's own receipt.
QString countedPayments() {
  // The condition is written for the alias "pay", so a query that uses this text must name its
  // payments table that way.
  return QStringLiteral("NOT ") + ledger::saleSettlementCondition(QStringLiteral("pay"));
}

// The rows that moved the balance: as above, and not the receipt a deleted sale left behind in
// older books (it never moved the balance either; the statement shows it as a plain line).
QString balanceMovingPayments() {
  // Used for the sum behind the opening balance. The statement's row query does select the
  // left-behind receipts but gives them a zero effect, so both sides agree on what moved.
  return countedPayments() + QStringLiteral(" AND NOT ") + ledger::leftSettlementCondition(QStringLiteral("pay"));
}

// The day a cheque's bounce or cancellation happened ("cleared_date" holds it; the due date
// stands in should an older row lack it).
const QString kChequeDay = QStringLiteral("COALESCE(\"cleared_date\", \"due_date\")");

// A status other than "bounced" reads as a cancellation and a direction other than "out" as a
// received cheque, so the caller must pass only bounced or cancelled ones. A number that is empty
// or only spaces adds no number part.
QString chequeDescription(const QString& direction, const QString& status, const QString& number) {
  QString d = status == QLatin1String("bounced") ? QStringLiteral("برگشت چک ") : QStringLiteral("ابطال چک ");
  d += direction == QLatin1String("out") ? QStringLiteral("پرداختی") : QStringLiteral("دریافتی");
  if (!number.trimmed().isEmpty()) d += QStringLiteral(" شماره ") + number.trimmed();
  return d;
}

QDateTime fromSecs(qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toLocalTime(); }

// A null note and an empty one both give the fallback; a note of spaces counts as text and is
// kept.
QString noteOr(const data::SqlRow& r, const QString& fallback) {
  const QString note = r.isNull(QStringLiteral("note")) ? QString() : r.textValue(QStringLiteral("note"));
  return note.isEmpty() ? fallback : note;
}

// Rows equal in both date and text keep the order they were appended in, which is why the sort has
// to be a stable one.
void sortByDateThenText(std::vector<MoneyRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const MoneyRow& a, const MoneyRow& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.description < b.description;
  });
}

// The receive or pay side: payments of `paymentType` and the paid amounts of the invoice kinds
// given with their descriptions.
std::vector<MoneyRow> moneyRows(data::AppDatabase& db, qint64 partyId, const DateRange& range, const QString& paymentType,
                                const QString& fallbackNote, const std::vector<std::pair<QString, QString>>& invoiceKinds) {
  // `end` is already the first second after the range, so the queries compare with < and not <=.
  const SqlValue party(partyId), from(range.fromSecs()), end(range.endSecs());
  std::vector<MoneyRow> rows;
  const auto payments = db.rawSelect(
      QStringLiteral("SELECT pay.\"date\" AS date, pay.\"amount\" AS amount, pay.\"note\" AS note FROM \"payments\" AS pay "
                     "WHERE pay.\"party_id\" = ? AND pay.\"type\" = ? AND pay.\"date\" >= ? AND pay.\"date\" < ? AND ") +
          countedPayments() + QStringLiteral(" ORDER BY pay.\"id\""),  // rows of one moment and one note stay in id order
      {party, SqlValue(paymentType), from, end});
  for (const data::SqlRow& r : payments)
    rows.push_back({fromSecs(r.intValue(QStringLiteral("date"))), noteOr(r, fallbackNote), r.doubleValue(QStringLiteral("amount"))});
  // The money paid within an invoice appears here once, as the invoice's paid amount, because
  // countedPayments() has kept the sale's own receipt out of the rows above.
  for (const auto& [type, prefix] : invoiceKinds) {
    // No ORDER BY is needed, since the number in the text settles ties. It is compared as text: of
    // invoices 9 and 10 in the same second, 10 comes first.
    const auto invoices = db.rawSelect(
        QStringLiteral("SELECT \"id\", \"date\", \"paid_amount\" FROM \"invoices\" WHERE \"party_id\" = ? AND \"type\" = ? "
                       "AND \"paid_amount\" > 0 AND \"date\" >= ? AND \"date\" < ?"),
        {party, SqlValue(type), from, end});
    for (const data::SqlRow& r : invoices)
      rows.push_back({fromSecs(r.intValue(QStringLiteral("date"))), prefix + QString::number(r.intValue(QStringLiteral("id"))),
                      r.doubleValue(QStringLiteral("paid_amount"))});
  }
  // The rows arrive as payments by id followed by one block per invoice kind, so they are in date
  // order only after this.
  sortByDateThenText(rows);
  return rows;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<AccountReportType>& accountReportTypes() {
  static const std::vector<AccountReportType> types{AccountReportType::Statement, AccountReportType::Invoices,
                                                    AccountReportType::Receipts, AccountReportType::Payments,
                                                    AccountReportType::ItemDetails};
  return types;
}

QString accountReportLabel(AccountReportType type) {
  switch (type) {
    case AccountReportType::Statement: return QStringLiteral("صورت‌حساب");
    case AccountReportType::Invoices: return QStringLiteral("لیست فاکتورها");
    case AccountReportType::Receipts: return QStringLiteral("دریافتی‌ها");
    case AccountReportType::Payments: return QStringLiteral("پرداختی‌ها");
    case AccountReportType::ItemDetails: return QStringLiteral("جزئیات فاکتورها");
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new kind has no label.
  return {};
}

QString accountReportTitle(AccountReportType type) {
  switch (type) {
    case AccountReportType::Statement: return QStringLiteral("صورت‌حساب مشتری");
    case AccountReportType::Invoices: return QStringLiteral("لیست فاکتورها");
    case AccountReportType::Receipts: return QStringLiteral("لیست دریافتی‌ها");
    case AccountReportType::Payments: return QStringLiteral("لیست پرداختی‌ها");
    case AccountReportType::ItemDetails: return QStringLiteral("جزئیات فاکتورها");
  }
  return {};
}

QString invoiceTypeLabel(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  // A type text the ledger does not know still gets a label, so such an invoice is listed and not
  // dropped.
  if (!kind) return QStringLiteral("سایر");
  switch (*kind) {
    case ledger::InvoiceKind::Sale: return QStringLiteral("فروش");
    case ledger::InvoiceKind::Purchase: return QStringLiteral("خرید");
    case ledger::InvoiceKind::SaleReturn: return QStringLiteral("برگشت از فروش");
    case ledger::InvoiceKind::PurchaseReturn: return QStringLiteral("برگشت از خرید");
  }
  return QStringLiteral("سایر");
}

// Asks for the day's first moment, not for 00:00 as such, which matters in time zones where a
// clock change skips midnight.
qint64 DateRange::fromSecs() const { return from.startOfDay(Qt::LocalTime).toSecsSinceEpoch(); }
// Steps to the next calendar day before converting, so days of 23 or 25 hours come out right. With
// `from` and `to` on the same day the range is that one day; with `to` one day before `from` both
// bounds are equal and nothing matches.
qint64 DateRange::endSecs() const { return to.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch(); }

// Works backwards from the stored balance, then forwards through the rows. Say the stored balance
// is 500, the range holds a sale with 300 unpaid and a receipt of 100, and a sale with 50 unpaid
// follows it. Then `later` is 300 - 100 + 50 = 250, the opening balance is 250, the rows show 550
// and 450, and the closing balance is 450, which is the stored 500 without the later 50.
StatementResult accountStatement(data::AppDatabase& db, qint64 partyId, const DateRange& range) {
  const data::Party party = db.selectSingle<data::Party>(data::eq("id", partyId));
  const SqlValue id(partyId), from(range.fromSecs()), end(range.endSecs());

  // Rows of one moment and one text keep the order they are read in: cheques, invoices and
  // payments, each by id.
  struct Tx {
    QDateTime date;
    QString description;
    // 0 for a cheque, 1 for an invoice, 2 for a payment; used only to order rows equal in date and
    // text.
    int kind;
    qint64 id;
    // `effect` is the signed change of the balance, and debit less credit equals it in each row
    // built below. A new sort of row must keep that, or the printed columns will not explain the
    // running balance.
    double effect, debit, credit;
  };
  std::vector<Tx> txs;

  // Everything dated from `from` on; the stored balance less it is the balance on the eve of the range.
  double later =
      db.rawSelect(QStringLiteral("SELECT TOTAL(e) AS v FROM ("
                                  "SELECT CASE WHEN \"type\" IN ('sale_return', 'purchase') THEN -\"total_amount\" "
                                  "ELSE \"total_amount\" END AS e FROM \"invoices\" WHERE \"party_id\" = ?1 AND \"date\" >= ?2 "
                                  "UNION ALL SELECT CASE WHEN pay.\"type\" = 'receive' THEN -pay.\"amount\" ELSE pay.\"amount\" END "
                                  "FROM \"payments\" AS pay WHERE pay.\"party_id\" = ?1 AND pay.\"date\" >= ?2 AND ") +
                       balanceMovingPayments() + QStringLiteral(") AS later"),
                   {id, from})
          .at(0)
          .doubleValue(QStringLiteral("v"));
  // A bounced or cancelled cheque owes its debt again from the day that happened (the ledger's
  // cheque rule); a cleared one moved a cashbox, not the balance. A change taken back left
  // nothing behind. A party's cheques are few: they are read whole from `from` on.
  for (const data::SqlRow& r : db.rawSelect(
           QStringLiteral("SELECT \"id\", \"direction\", \"status\", \"amount\", \"cheque_number\", ") + kChequeDay +
               QStringLiteral(" AS day FROM \"cheques\" WHERE \"party_id\" = ? AND \"status\" IN ('bounced', 'canceled') "
                              "AND ") + kChequeDay + QStringLiteral(" >= ?"),
           {id, from})) {
    const QString direction = r.textValue(QStringLiteral("direction")), status = r.textValue(QStringLiteral("status"));
    const double effect = ledger::chequeBalanceEffect(direction, status, r.doubleValue(QStringLiteral("amount")));
    // Added before the range check below, since a cheque that changed after the range is still
    // part of the stored balance and has to come off the opening one.
    later += effect;
    const qint64 day = r.intValue(QStringLiteral("day"));
    // Past the range the cheque counts in `later` but gets no row.
    if (day >= range.endSecs()) continue;
    const QString number = r.isNull(QStringLiteral("cheque_number")) ? QString() : r.textValue(QStringLiteral("cheque_number"));
    // A positive effect goes to debit and a negative one to credit: an effect of -200 gives debit
    // 0 and credit 200.
    txs.push_back({fromSecs(day), chequeDescription(direction, status, number), 0, r.intValue(QStringLiteral("id")), effect,
                   std::max(effect, 0.0), std::max(-effect, 0.0)});
  }

  // Read without an order, because all rows are sorted together further down.
  for (const data::SqlRow& r :
       db.rawSelect(QStringLiteral("SELECT \"id\", \"type\", \"date\", \"total_amount\", \"paid_amount\" FROM \"invoices\" "
                                   "WHERE \"party_id\" = ? AND \"date\" >= ? AND \"date\" < ?"),
                    {id, from, end})) {
    const QString type = r.textValue(QStringLiteral("type"));
    const QString number = QString::number(r.intValue(QStringLiteral("id")));
    const double t = r.doubleValue(QStringLiteral("total_amount")), p = r.doubleValue(QStringLiteral("paid_amount"));
    const QString description = statementInvoicePrefix(type);
    const QDateTime date = fromSecs(r.intValue(QStringLiteral("date")));
    // Hides the outer `id`, the bound party value, inside this loop only; the query has already
    // been given the party by then.
    const qint64 id = r.intValue(QStringLiteral("id"));
    // The full amount stands on one side and the paid part on the other, so only the unpaid part
    // moves the balance. With 300 unpaid and 200 paid, a purchase gets debit 200, credit 500 and
    // effect -300, while a sale gets debit 500, credit 200 and effect +300.
    if (negativeKind(type)) txs.push_back({date, description + number, 1, id, -t, p, t + p});
    else txs.push_back({date, description + number, 1, id, t, t + p, p});
  }
  // The settlement test is selected as a column here and not used as a filter, so that left-behind
  // receipts still get a line.
  for (const data::SqlRow& r :
       db.rawSelect(QStringLiteral("SELECT pay.\"id\" AS id, pay.\"type\" AS type, pay.\"date\" AS date, pay.\"amount\" AS amount, pay.\"note\" AS note, ") +
                        ledger::leftSettlementCondition(QStringLiteral("pay")) +
                        QStringLiteral(" AS left_behind FROM \"payments\" AS pay WHERE pay.\"party_id\" = ? AND pay.\"date\" >= ? "
                                       "AND pay.\"date\" < ? AND ") +
                        countedPayments(),
                    {id, from, end})) {
    const double a = r.doubleValue(QStringLiteral("amount"));
    const QDateTime date = fromSecs(r.intValue(QStringLiteral("date")));
    const qint64 id = r.intValue(QStringLiteral("id"));
    // No fallback text is given, so without a note the line has an empty description. All three
    // amounts are zero, which leaves the running balance as it was.
    if (r.intValue(QStringLiteral("left_behind")) != 0)
      txs.push_back({date, noteOr(r, QString()), 2, id, 0, 0, 0});
    else if (r.textValue(QStringLiteral("type")) == QLatin1String("receive"))
      txs.push_back({date, noteOr(r, QStringLiteral("دریافت از طرف حساب")), 2, id, -a, 0, a});
    else
      txs.push_back({date, noteOr(r, QStringLiteral("پرداخت به طرف حساب")), 2, id, a, a, 0});
  }
  // Kind and id settle what date and text leave equal, so no two rows tie and the order is the
  // same on each run without a stable sort.
  std::sort(txs.begin(), txs.end(), [](const Tx& a, const Tx& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.description != b.description) return a.description < b.description;
    return std::tie(a.kind, a.id) < std::tie(b.kind, b.id);
  });

  StatementResult result;
  // `later` must be complete by now, with invoices, payments and cheques all in it; an effect
  // missing there would shift the opening balance and each balance after it.
  result.opening = ledger::partyBalance(party) - later;
  double balance = result.opening;
  result.rows.reserve(txs.size());
  for (const Tx& tx : txs) {
    balance += tx.effect;
    result.rows.push_back({tx.date, tx.description, tx.debit, tx.credit, balance});
  }
  // With no rows in the range the closing balance equals the opening one.
  result.closing = balance;
  return result;
}

std::vector<InvoiceSummaryRow> accountInvoices(data::AppDatabase& db, qint64 partyId, const DateRange& range) {
  std::vector<InvoiceSummaryRow> rows;
  for (const data::SqlRow& r : db.rawSelect(
           QStringLiteral("SELECT \"id\", \"type\", \"date\", \"total_amount\", \"paid_amount\", \"tax_percent\", "
                          "\"discount_amount\" FROM \"invoices\" WHERE \"party_id\" = ? AND \"date\" >= ? AND \"date\" < ? "
                          "ORDER BY \"date\", \"id\""),
           {SqlValue(partyId), SqlValue(range.fromSecs()), SqlValue(range.endSecs())})) {
    InvoiceSummaryRow row;
    const QString type = r.textValue(QStringLiteral("type"));
    row.date = fromSecs(r.intValue(QStringLiteral("date")));
    row.number = r.intValue(QStringLiteral("id"));
    row.typeLabel = invoiceTypeLabel(type);
    row.remaining = r.doubleValue(QStringLiteral("total_amount"));
    row.paid = r.doubleValue(QStringLiteral("paid_amount"));
    // The column holds only the unpaid part: 300 remaining and 200 paid make an invoice of 500.
    row.amount = row.remaining + row.paid;
    row.discount = r.doubleValue(QStringLiteral("discount_amount"));
    // Worked out from the full amount, so a part payment does not change the tax shown.
    row.tax = ledger::taxContained(row.amount, r.doubleValue(QStringLiteral("tax_percent")));
    // A sale return with 80 unpaid gives -80 and so the creditor's word below; a remainder of zero
    // gives the settled word for either sign.
    row.signedRemaining = negativeKind(type) ? -row.remaining : row.remaining;
    row.word = row.signedRemaining > 0   ? QStringLiteral("بدهکار")
               : row.signedRemaining < 0 ? QStringLiteral("بستانکار")
                                         : QStringLiteral("تسویه");
    rows.push_back(std::move(row));
  }
  return rows;
}

// Discount, tax and paid are added without a sign, so sales and returns both raise them. Only the
// remainder nets out: a sale with 300 open and a purchase with 100 open give 200.
InvoiceSummaryTotals invoiceSummaryTotals(const std::vector<InvoiceSummaryRow>& rows) {
  InvoiceSummaryTotals t;
  for (const InvoiceSummaryRow& r : rows) {
    t.discount += r.discount;
    t.tax += r.tax;
    t.paid += r.paid;
    t.signedRemaining += r.signedRemaining;
  }
  return t;
}

std::vector<MoneyRow> accountReceipts(data::AppDatabase& db, qint64 partyId, const DateRange& range) {
  return moneyRows(db, partyId, range, QStringLiteral("receive"), QStringLiteral("دریافت از طرف حساب"),
                   {{ledger::invoiceTypeText(ledger::InvoiceKind::Sale), QStringLiteral("دریافت در فاکتور شماره ")},
                    {ledger::invoiceTypeText(ledger::InvoiceKind::PurchaseReturn),
                     QStringLiteral("دریافت در فاکتور شماره ")}});
}

// Takes the two invoice kinds that accountReceipts does not, so a paid amount shows up in just one
// of the two lists.
std::vector<MoneyRow> accountPayments(data::AppDatabase& db, qint64 partyId, const DateRange& range) {
  return moneyRows(db, partyId, range, QStringLiteral("pay"), QStringLiteral("پرداخت به طرف حساب"),
                   {{ledger::invoiceTypeText(ledger::InvoiceKind::Purchase),
                     QStringLiteral("پرداخت در فاکتور خرید شماره ")},
                    {ledger::invoiceTypeText(ledger::InvoiceKind::SaleReturn),
                     QStringLiteral("پرداخت در فاکتور برگشت از فروش شماره ")}});
}

// Gives one row per invoice line. Both joins are inner ones, so an invoice without lines gives no
// row, and neither does a line whose product is not in the products table.
std::vector<InvoiceItemDetailRow> accountInvoiceLines(data::AppDatabase& db, qint64 partyId, const DateRange& range) {
  std::vector<InvoiceItemDetailRow> rows;
  for (const data::SqlRow& r : db.rawSelect(
           QStringLiteral("SELECT i.\"id\" AS id, i.\"type\" AS type, i.\"date\" AS date, p.\"code\" AS code, p.\"name\" AS name, "
                          "it.\"qty\" AS qty, it.\"unit_price\" AS unit_price, it.\"line_total\" AS line_total "
                          "FROM \"invoices\" AS i JOIN \"invoice_items\" AS it ON it.\"invoice_id\" = i.\"id\" "
                          "JOIN \"products\" AS p ON p.\"id\" = it.\"product_id\" "
                          "WHERE i.\"party_id\" = ? AND i.\"date\" >= ? AND i.\"date\" < ? ORDER BY i.\"date\", i.\"id\", it.\"id\""),
           {SqlValue(partyId), SqlValue(range.fromSecs()), SqlValue(range.endSecs())})) {
    InvoiceItemDetailRow row;
    row.date = fromSecs(r.intValue(QStringLiteral("date")));
    row.number = r.intValue(QStringLiteral("id"));
    // A product without a code leaves the field unset, which keeps it distinct from an empty code.
    if (!r.isNull(QStringLiteral("code"))) row.productCode = r.textValue(QStringLiteral("code"));
    row.productName = r.textValue(QStringLiteral("name"));
    row.qty = r.doubleValue(QStringLiteral("qty"));
    row.unitPrice = r.doubleValue(QStringLiteral("unit_price"));
    row.lineTotal = r.doubleValue(QStringLiteral("line_total"));
    row.typeLabel = invoiceTypeLabel(r.textValue(QStringLiteral("type")));
    rows.push_back(std::move(row));
  }
  // Within one invoice, by product name (code unit order).
  std::stable_sort(rows.begin(), rows.end(), [](const InvoiceItemDetailRow& a, const InvoiceItemDetailRow& b) {
    // Date and number repeat the query's order and keep each invoice's lines together. Lines with
    // the same product name stay in item id order, because the query delivers them so and the sort
    // is stable.
    if (a.date != b.date) return a.date < b.date;
    if (a.number != b.number) return a.number < b.number;
    return a.productName < b.productName;
  });
  return rows;
}

// Receipts and payments come back as the same variant alternative, so the caller must remember
// which type it asked for.
AccountReportResult runAccountReport(data::AppDatabase& db, AccountReportType type, qint64 partyId, const DateRange& range) {
  switch (type) {
    case AccountReportType::Statement: return accountStatement(db, partyId, range);
    case AccountReportType::Invoices: return accountInvoices(db, partyId, range);
    case AccountReportType::Receipts: return accountReceipts(db, partyId, range);
    case AccountReportType::Payments: return accountPayments(db, partyId, range);
    // Leaves the switch for the return below, so that the function returns a value on every path.
    case AccountReportType::ItemDetails: break;
  }
  return accountInvoiceLines(db, partyId, range);
}

}  // namespace kalvora::reports
