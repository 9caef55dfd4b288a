#include "reports/statement_pages.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <map>

#include "data/app_database.h"
#include "ledger/invoice_kind.h"
#include "ledger/invoice_math.h"
#include "ledger/sale_posting.h"

namespace kalvora::reports {

namespace {

using data::SqlValue;

constexpr qint64 kDaySecs = 86400;

QString quoted(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Every character QString::trimmed takes off the ends, for SQL's trim().
QString spaceCharacters() {
  QString spaces;
  for (char16_t c = 1; c < 0xFFFF; ++c)
    if (QChar(c).isSpace()) spaces += QChar(c);
  return spaces;
}

// The statement's rows as SQL in three parts (cheques, invoices, payments), each row with its date "d", its description, its kind (cheques,
// invoices, payments: the order accountStatement reads them in, kept for rows of one moment
// and one text), its id, its effect on the balance and its debit and credit. Bound: ?1 the
// party, ?2 ?3 the dates [from, end), ?4 ?5 the days (date / 86400) from and to.
struct RowsSql {
  QString cheques, invoices, payments;
  QString all() const { return cheques + QStringLiteral(" UNION ALL ") + invoices + QStringLiteral(" UNION ALL ") + payments; }
};

const RowsSql& statementRowsSql() {
  static const RowsSql sql = [] {
    // Invoices: the kinds that lower the balance carry their remainder as credit.
    QString prefix = QStringLiteral("CASE inv.\"type\"");
    QStringList lowering;
    for (ledger::InvoiceKind kind : ledger::kInvoiceKinds) {
      const QString type = ledger::invoiceTypeText(kind);
      prefix += QStringLiteral(" WHEN ") + quoted(type) + QStringLiteral(" THEN ") + quoted(statementInvoicePrefix(type));
      if (ledger::balanceSign(kind) < 0) lowering << quoted(type);
    }
    prefix += QStringLiteral(" ELSE ") + quoted(statementInvoicePrefix(QString())) + QStringLiteral(" END");
    const QString lowers = QStringLiteral("inv.\"type\" IN (") + lowering.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QString invoices =
        QStringLiteral("SELECT inv.\"date\" AS d, %1 || inv.\"id\" AS description, 1 AS kind, inv.\"id\" AS id, "
                       "CASE WHEN %2 THEN -inv.\"total_amount\" ELSE inv.\"total_amount\" END AS effect, "
                       "CASE WHEN %2 THEN inv.\"paid_amount\" ELSE inv.\"total_amount\" + inv.\"paid_amount\" END AS debit, "
                       "CASE WHEN %2 THEN inv.\"total_amount\" + inv.\"paid_amount\" ELSE inv.\"paid_amount\" END AS credit "
                       "FROM \"invoices\" AS inv WHERE inv.\"party_id\" = ?1 AND inv.\"date\" / 86400 BETWEEN ?4 AND ?5 "
                       "AND inv.\"date\" >= ?2 AND inv.\"date\" < ?3")
            .arg(prefix, lowers);

    // Payments: every one but a sale's own receipt; one a deleted sale left behind moves nothing.
    const QString left = ledger::leftSettlementCondition(QStringLiteral("pay"));
    const QString note = QStringLiteral("CAST(pay.\"note\" AS TEXT)");
    const QString payments =
        QStringLiteral("SELECT pay.\"date\" AS d, CASE WHEN %1 THEN %2 WHEN pay.\"type\" = 'receive' "
                       "THEN COALESCE(NULLIF(%2, ''), %3) ELSE COALESCE(NULLIF(%2, ''), %4) END AS description, "
                       "2 AS kind, pay.\"id\" AS id, "
                       "CASE WHEN %1 THEN 0.0 WHEN pay.\"type\" = 'receive' THEN -pay.\"amount\" ELSE pay.\"amount\" END AS effect, "
                       "CASE WHEN %1 OR pay.\"type\" = 'receive' THEN 0.0 ELSE pay.\"amount\" END AS debit, "
                       "CASE WHEN NOT %1 AND pay.\"type\" = 'receive' THEN pay.\"amount\" ELSE 0.0 END AS credit "
                       "FROM \"payments\" AS pay WHERE pay.\"party_id\" = ?1 AND pay.\"date\" >= ?2 AND pay.\"date\" < ?3 "
                       "AND pay.\"date\" / 86400 BETWEEN ?4 AND ?5 AND NOT %5")
            .arg(left, note, quoted(QStringLiteral("دریافت از طرف حساب")), quoted(QStringLiteral("پرداخت به طرف حساب")),
                 ledger::saleSettlementCondition(QStringLiteral("pay")));

    // Cheques bounced or cancelled, on the day that happened (the due date should an older row
    // lack it), owing their debt again: a received one raises the balance, a given one lowers it.
    const QString day = QStringLiteral("COALESCE(ch.\"cleared_date\", ch.\"due_date\")");
    const QString number = QStringLiteral("trim(CAST(ch.\"cheque_number\" AS TEXT), ") + quoted(spaceCharacters()) + QLatin1Char(')');
    const QString effect = QStringLiteral("(CASE WHEN ch.\"direction\" = 'out' THEN -ch.\"amount\" ELSE ch.\"amount\" END)");
    const QString cheques =
        QStringLiteral("SELECT %1 AS d, CASE WHEN ch.\"status\" = 'bounced' THEN 'برگشت چک ' ELSE 'ابطال چک ' END || "
                       "CASE WHEN ch.\"direction\" = 'out' THEN 'پرداختی' ELSE 'دریافتی' END || "
                       "CASE WHEN %2 <> '' THEN ' شماره ' || %2 ELSE '' END AS description, 0 AS kind, ch.\"id\" AS id, "
                       "%3 AS effect, MAX(%3, 0.0) AS debit, MAX(-%3, 0.0) AS credit "
                       "FROM \"cheques\" AS ch WHERE ch.\"party_id\" = ?1 AND ch.\"status\" IN ('bounced', 'canceled') "
                       "AND %1 >= ?2 AND %1 < ?3 AND %1 / 86400 BETWEEN ?4 AND ?5")
            .arg(day, number, effect);
    return RowsSql{cheques, invoices, payments};
  }();
  return sql;
}

// The order of accountStatement: by moment, then by description as QString compares them, then
// in the order it read them.
const QString kOrder = QStringLiteral("d, description COLLATE kalvora_code_units, kind, id");

QDateTime fromSecs(qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toLocalTime(); }

}  // namespace

QString statementPerDaySql() {
  const auto grouped = [](const QString& part) {
    return QStringLiteral("SELECT d / 86400 AS day, COUNT(*) AS n, TOTAL(effect) AS e, TOTAL(debit) AS dr, "
                          "TOTAL(credit) AS cr FROM (%1) AS part GROUP BY d / 86400")
        .arg(part);
  };
  const RowsSql& parts = statementRowsSql();
  return grouped(parts.cheques) + QStringLiteral(" UNION ALL ") + grouped(parts.invoices) + QStringLiteral(" UNION ALL ") +
         grouped(parts.payments);
}

QString statementAfterSql() { return QStringLiteral("SELECT TOTAL(effect) AS v FROM (%1) AS rows_after").arg(statementRowsSql().all()); }

// ?6 the balance on the eve of the first day, ?7 the rows, ?8 the rows of that day to pass.
QString statementPageSql() {
  return QStringLiteral("SELECT d, description, debit, credit, ?6 + SUM(effect) OVER (ORDER BY %2 ROWS UNBOUNDED PRECEDING) AS balance "
                        "FROM (%1) AS statement_rows ORDER BY %2 LIMIT ?7 OFFSET ?8")
      .arg(statementRowsSql().all(), kOrder);
}

QString statementInvoicePrefix(const QString& type) {
  if (const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type)) {
    switch (*kind) {
      case ledger::InvoiceKind::Sale: return QStringLiteral("فاکتور فروش شماره ");
      case ledger::InvoiceKind::SaleReturn: return QStringLiteral("فاکتور برگشت از فروش شماره ");
      case ledger::InvoiceKind::Purchase: return QStringLiteral("فاکتور خرید شماره ");
      case ledger::InvoiceKind::PurchaseReturn: return QStringLiteral("فاکتور برگشت از خرید شماره ");
    }
  }
  return QStringLiteral("فاکتور شماره ");
}

StatementPages::StatementPages(data::AppDatabase& db, qint64 partyId, const DateRange& range)
    : _db(db), _partyId(partyId), _range(range) {
  const data::Party party = db.selectSingle<data::Party>(data::eq("id", partyId));
  const qint64 from = range.fromSecs(), end = range.endSecs();
  const SqlValue id(partyId);

  // The rows per day, with their sums: in one pass over the indexes, the invoices grouped in
  // index order, the payments and cheques (few once a sale's own receipts are left out) sorted.
  std::map<qint64, Day> days;
  double debit = 0, credit = 0;
  if (from < end) {
    const QString perDay = statementPerDaySql();
    for (const data::SqlRow& r :
         db.rawSelect(perDay, {id, SqlValue(from), SqlValue(end), SqlValue(from / kDaySecs), SqlValue((end - 1) / kDaySecs)})) {
      Day& d = days[r.intValue(QStringLiteral("day"))];
      d.day = r.intValue(QStringLiteral("day"));
      d.rows += int(r.intValue(QStringLiteral("n")));
      d.effect += r.doubleValue(QStringLiteral("e"));
      debit += r.doubleValue(QStringLiteral("dr"));
      credit += r.doubleValue(QStringLiteral("cr"));
    }
  }
  // What moved the balance after the range; with the days' sums it is everything dated from
  // `from` on, and the stored balance less it is the balance on the eve of the range.
  const qint64 far = std::numeric_limits<qint64>::max() / 2;
  const double after =
      db.rawSelect(statementAfterSql(),
                   {id, SqlValue(std::max(from, end)), SqlValue(far), SqlValue(std::max(from, end) / kDaySecs), SqlValue(far / kDaySecs)})
          .at(0)
          .doubleValue(QStringLiteral("v"));

  _days.reserve(days.size());
  double inRange = 0;
  for (auto& [key, d] : days) {
    inRange += d.effect;
    _days.push_back(d);
  }
  _summary.opening = ledger::partyBalance(party) - (inRange + after);
  _summary.debit = debit;
  _summary.credit = credit;
  _rowsBefore.reserve(_days.size() + 1);
  _balanceBefore.reserve(_days.size() + 1);
  int rows = 0;
  double balance = _summary.opening;
  for (const Day& d : _days) {
    _rowsBefore.push_back(rows);
    _balanceBefore.push_back(balance);
    rows += d.rows;
    balance += d.effect;
  }
  _rowsBefore.push_back(rows);
  _balanceBefore.push_back(balance);
  _summary.rows = rows;
  _summary.closing = balance;
}

std::vector<StatementRow> StatementPages::page(int offset, int limit) const {
  offset = std::max(offset, 0);
  limit = std::min(limit, _summary.rows - offset);
  if (limit <= 0) return {};
  // The days holding the first and the last row of the page.
  const auto dayOf = [this](int row) {
    return std::size_t(std::upper_bound(_rowsBefore.begin(), _rowsBefore.end(), row) - _rowsBefore.begin()) - 1;
  };
  const std::size_t first = dayOf(offset), last = dayOf(offset + limit - 1);
  const qint64 from = _range.fromSecs(), end = _range.endSecs();
  const qint64 firstDay = _days[first].day, lastDay = _days[last].day;
  // The dates of those days, widened by a day each way (the days are cut by "date" / 86400):
  // only to let the indexes seek, the days decide.
  const qint64 lo = std::max(from, (firstDay - 1) * kDaySecs), hi = std::min(end, (lastDay + 2) * kDaySecs);
  const QString sql = statementPageSql();
  std::vector<StatementRow> rows;
  rows.reserve(std::size_t(limit));
  for (const data::SqlRow& r : _db.rawSelect(sql, {SqlValue(_partyId), SqlValue(lo), SqlValue(hi), SqlValue(firstDay), SqlValue(lastDay),
                                                  SqlValue(_balanceBefore[first]), SqlValue(limit),
                                                  SqlValue(offset - _rowsBefore[first])}))
    rows.push_back({fromSecs(r.intValue(QStringLiteral("d"))), r.textValue(QStringLiteral("description")),
                    r.doubleValue(QStringLiteral("debit")), r.doubleValue(QStringLiteral("credit")),
                    r.doubleValue(QStringLiteral("balance"))});
  return rows;
}

}  // namespace kalvora::reports
