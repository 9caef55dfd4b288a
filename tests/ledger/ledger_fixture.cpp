/*
 * Builds small sets of books, reads figures back and checks that the whole ledger agrees with
 * itself. The add functions insert rows directly, without a posting, so their amounts count as
 * openings. readOpenings must therefore run after the rows are added and before the first posting;
 * brokenInvariants then adds the effect of every stored document to those openings and compares
 * the result with the stored balances, stocks and boxes. dumpAll serves a different check: two
 * dumps are equal when no table changed in between.
 */
#include "ledger_fixture.h"

#include <QSet>

#include "data/schema_tables.h"
#include "ledger/cashbox_posting.h"
#include "ledger/cheque_posting.h"
#include "ledger/invoice_math.h"

namespace kalvora::ledger::testing {

using data::eq;

// The stock is set with no invoice behind it, so brokenInvariants can explain it only through
// openings read after this insert.
qint64 addProduct(data::AppDatabase& db, const QString& name, double stock, double buyPrice, double sellPrice) {
  data::ProductsCompanion c;
  c.name = name;
  c.stockQty = stock;
  c.buyPrice = buyPrice;
  c.sellPrice = sellPrice;
  return db.insert(c);
}

// The balance is debit minus credit, so an opening credit of 700 reads as -700. Set at most one of
// the two, because a party with both is reported as broken.
qint64 addParty(data::AppDatabase& db, const QString& name, double openingDebit, double openingCredit) {
  data::PartiesCompanion c;
  c.name = name;
  c.type = QStringLiteral("both");
  c.openingDebit = openingDebit;
  c.openingCredit = openingCredit;
  return db.insert(c);
}

qint64 addCashbox(data::AppDatabase& db, const QString& name) {
  data::CashboxesCompanion c;
  c.name = name;
  return db.insert(c);
}

// Each of these readers runs a new select, so a test sees the state after the latest posting and
// not a row it fetched earlier.
data::Product product(data::AppDatabase& db, qint64 id) { return db.selectSingle<data::Product>(eq("id", id)); }
data::Party party(data::AppDatabase& db, qint64 id) { return db.selectSingle<data::Party>(eq("id", id)); }
double balanceOf(data::AppDatabase& db, qint64 partyId) { return partyBalance(party(db, partyId)); }
double stockOf(data::AppDatabase& db, qint64 productId) { return product(db, productId).stockQty; }

// COUNT gives one row even for an empty table, so front() has a row to read.
int rowCount(data::AppDatabase& db, const QString& table) {
  return int(db.rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table)).front().intValue("n"));
}

// Counts days from 1 March 2024, so at(31, 9) is 1 April 2024 at 9:00. The hour must be 0 to 23
// for the time to be valid.
QDateTime at(int day, int hour) { return QDateTime(QDate(2024, 3, 1).addDays(day), QTime(hour, 0)); }

// Every invoice built here is dated at(0), and the fields not set, such as the cashbox and the
// note, keep the draft's defaults.
InvoiceDraft invoice(std::optional<qint64> partyId, std::vector<InvoiceLine> lines, double discount, double taxPercent,
                     double paid) {
  InvoiceDraft d;
  d.partyId = partyId;
  d.date = at(0);
  d.lines = std::move(lines);
  d.discount = discount;
  d.taxPercent = taxPercent;
  d.paid = paid;
  return d;
}

// Turns every table into text that can be compared as one string. Rows are ordered by id, so the
// order in which the database happens to return them makes no difference.
QString dumpAll(data::AppDatabase& db) {
  QString out;
  QString counters;
  data::schema::forEachTable([&]<class Row>(data::schema::Tag<Row>) {
    const QString name = QLatin1String(data::TableTraits<Row>::name());
    out += QStringLiteral("== %1\n").arg(name);
    for (const data::SqlRow& row : db.rawSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"id\"").arg(name))) {
      QStringList cells;
      for (const data::SqlValue& v : row.values()) {
        // Each type is written differently so that a change of type shows as well as a change of
        // value: text is quoted, so the text NULL differs from a null, and a real 1 becomes 1r
        // while an integer 1 stays 1. Seventeen significant digits are enough to tell any two
        // different doubles apart.
        std::visit(
            [&](const auto& x) {
              using V = std::decay_t<decltype(x)>;
              if constexpr (std::is_same_v<V, std::monostate>) cells << QStringLiteral("NULL");
              else if constexpr (std::is_same_v<V, QString>) cells << QLatin1Char('\'') + x + QLatin1Char('\'');
              else if constexpr (std::is_same_v<V, double>) cells << QString::number(x, 'g', 17) + QLatin1Char('r');
              else cells << QString::number(x);
            },
            v.variant());
      }
      out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    // The next id can move although no row is left behind, for example after an insert that was
    // removed again, and the rows alone would not show that.
    counters += QStringLiteral("%1 %2\n").arg(name).arg(db.nextId(name));
  });
  // The server's id counters are sequences, which a rolled-back insert moves on as well (its id
  // is never given again): they are the file's alone to compare.
  if (TempDatabase::onServer()) return out;
  return out + QStringLiteral("== id counters\n") + counters;
}

// Without the sync SQLite hands its writes to the operating system and does not wait for the disk,
// which makes many small commits much faster. The data then survives a crash of the process but
// not surely a power loss, so this suits only books that can be thrown away.
void skipDiskSync(data::AppDatabase& db) {
  if (!TempDatabase::onServer()) db.execute("PRAGMA synchronous = OFF");
}

// Leaves the residue empty; LedgerDriver fills it as payments go through.
Openings readOpenings(data::AppDatabase& db) {
  Openings o;
  for (const data::Party& p : db.select<data::Party>()) o.balance.insert(p.id, partyBalance(p));
  for (const data::Product& p : db.select<data::Product>()) o.stock.insert(p.id, p.stockQty);
  return o;
}

namespace {

// The tolerance grows with the size of the values and does not fall below 1e-6. For two values
// around 3,000 it is 1e-6 × 6,000 = 0.006, which absorbs the rounding of long sums.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a) + std::abs(b)); }

std::string num(double v) { return QString::number(v, 'f', 4).toStdString(); }

}  // namespace

// Gathers every broken rule as a message instead of stopping at the first; an empty result means
// that all the rules below hold.
std::vector<std::string> brokenInvariants(data::AppDatabase& db, const Openings& openings) {
  // Raw columns only: the checks run after every step of long sequences.
  std::vector<std::string> broken;
  const QString settlementPrefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");

  // Works on a copy, so the caller's openings can be used again after the next step. A party
  // missing from the openings starts from 0.
  QHash<qint64, double> expected = openings.balance;
  for (auto it = openings.residue.begin(); it != openings.residue.end(); ++it) expected[it.key()] += it.value();
  // An invoice counts with its full total, whatever was paid on it. A sale of 2,000 with a
  // settlement receipt of 500 moves the expected balance by 2,000, because the receipt is skipped
  // below.
  for (const data::SqlRow& r : db.rawSelect("SELECT party_id, type, total_amount FROM invoices ORDER BY id"))
    expected[r.intValue("party_id")] += balanceSign(r.textValue("type")) * r.doubleValue("total_amount");
  struct Pay {
    bool receive;
    double amount;
  };
  // Kept for the later checks, where box movements and cheques are compared with the payment they
  // belong to.
  QHash<qint64, Pay> payments;
  for (const data::SqlRow& r : db.rawSelect("SELECT id, party_id, type, amount, note FROM payments ORDER BY id")) {
    const bool receive = r.textValue("type") == QLatin1String("receive");
    const double amount = r.doubleValue("amount");
    payments.insert(r.intValue("id"), {receive, amount});
    const bool settlement = receive && !r.isNull("note") && r.textValue("note").startsWith(settlementPrefix);
    if (!settlement) expected[r.intValue("party_id")] += receive ? -amount : amount;
  }
  // A bounced or cancelled cheque owes its debt again.
  for (const data::SqlRow& r : db.rawSelect("SELECT party_id, direction, status, amount FROM cheques ORDER BY id"))
    expected[r.intValue("party_id")] +=
        chequeBalanceEffect(r.textValue("direction"), r.textValue("status"), r.doubleValue("amount"));
  for (const data::SqlRow& r : db.rawSelect("SELECT id, opening_debit, opening_credit FROM parties")) {
    const qint64 id = r.intValue("id");
    const double debit = r.doubleValue("opening_debit"), credit = r.doubleValue("opening_credit");
    if (!near(debit - credit, expected.value(id)))
      broken.push_back("party " + std::to_string(id) + " balance " + num(debit - credit) + " expected " +
                       num(expected.value(id)));
    // Tested against exact zero: a balance must stand on one side only, even if the difference of
    // the two sides is right.
    if (debit != 0 && credit != 0) broken.push_back("party " + std::to_string(id) + " has both debit and credit");
  }

  // Starting from stock 10, a sale line of 3 gives an expected 7 and a purchase line of 3 gives
  // 13.
  QHash<qint64, double> stock = openings.stock;
  for (const data::SqlRow& r : db.rawSelect(QStringLiteral(
           "SELECT i.product_id AS product_id, v.type AS type, i.qty AS qty FROM invoice_items i "
           "JOIN invoices v ON v.id = i.invoice_id ORDER BY i.id")))
    stock[r.intValue("product_id")] += stockSign(r.textValue("type")) * r.doubleValue("qty");
  for (const data::SqlRow& r : db.rawSelect("SELECT id, stock_qty FROM products")) {
    const qint64 id = r.intValue("id");
    if (!near(r.doubleValue("stock_qty"), stock.value(id)))
      broken.push_back("product " + std::to_string(id) + " stock " + num(r.doubleValue("stock_qty")) + " expected " +
                       num(stock.value(id)));
  }
  // Needs its own query, because the join above silently drops lines whose invoice is gone.
  if (!db.rawSelect("SELECT 1 AS x FROM invoice_items WHERE invoice_id NOT IN (SELECT id FROM invoices) LIMIT 1").empty())
    broken.push_back("invoice lines without an invoice");

  // Cheques by payment, and the movements a cleared cheque owes: its payment's, in its box.
  struct ChequeRow {
    qint64 id;
    QString direction, status;
    std::optional<qint64> cashboxId;
    double amount;
  };
  QHash<qint64, std::vector<ChequeRow>> chequesOfPayment;
  QSet<qint64> cashboxIds;
  for (const data::SqlRow& r : db.rawSelect("SELECT id FROM cashboxes")) cashboxIds.insert(r.intValue("id"));
  for (const data::SqlRow& r : db.rawSelect(
           "SELECT id, payment_id, direction, status, cashbox_id, cleared_date, amount FROM cheques ORDER BY id")) {
    const std::string where = "cheque " + std::to_string(r.intValue("id")) + " ";
    const QString status = r.textValue("status");
    const bool pending = status == QLatin1String("pending");
    // The two must change together: a pending cheque has no cleared date, and a cleared, bounced
    // or cancelled one must have it.
    if (pending != r.isNull("cleared_date")) broken.push_back(where + "status and cleared date disagree");
    if (status != QLatin1String("cleared") && !r.isNull("cashbox_id")) broken.push_back(where + "names a box but was not cleared");
    if (r.isNull("payment_id")) {
      if (!r.isNull("cashbox_id")) broken.push_back(where + "moved a box without a payment");
      // Without a payment there is no key to file the cheque under, and no movement can belong to
      // it.
      continue;
    }
    chequesOfPayment[r.intValue("payment_id")].push_back(
        {r.intValue("id"), r.textValue("direction"), status,
         r.isNull("cashbox_id") ? std::nullopt : std::optional<qint64>(r.intValue("cashbox_id")), r.doubleValue("amount")});
  }
  QHash<qint64, int> movementsOfCheque;
  // What each box should hold: incomes, expenses, payments' own movements, cleared cheques.
  QHash<qint64, double> expectedBox;

  QHash<qint64, double> incomes, expenses;
  for (const data::SqlRow& r : db.rawSelect("SELECT id, amount, cashbox_id FROM incomes")) {
    incomes.insert(r.intValue("id"), r.doubleValue("amount"));
    // The box is credited from the income row itself. The movement that names this income is only
    // matched against it below and not added, or the amount would count twice.
    expectedBox[r.intValue("cashbox_id")] += r.doubleValue("amount");
  }
  for (const data::SqlRow& r : db.rawSelect("SELECT id, amount, cashbox_id FROM expenses")) {
    expenses.insert(r.intValue("id"), r.doubleValue("amount"));
    expectedBox[r.intValue("cashbox_id")] -= r.doubleValue("amount");
  }
  for (const data::SqlRow& r : db.rawSelect(
           "SELECT id, cashbox_id, amount, type, source_type, source_id FROM cashbox_transactions WHERE source_type IS NOT NULL")) {
    const std::string where = "cashbox transaction " + std::to_string(r.intValue("id")) + " ";
    // -1 stands for a missing source id. No stored row has that id, so the movement is reported by
    // the checks below.
    const qint64 sid = r.isNull("source_id") ? -1 : r.intValue("source_id");
    const QString source = r.textValue("source_type");
    const double amount = r.doubleValue("amount");
    const bool deposit = r.textValue("type") == QLatin1String("deposit");
    const qint64 box = r.intValue("cashbox_id");
    if (source == QLatin1String("payment") && chequesOfPayment.contains(sid)) {
      // A payment settled by cheque moves a box only through its cleared cheque.
      const ChequeRow* owner = nullptr;
      // All four must agree: cleared status, box, amount and direction of the movement. A cheque
      // without a box does not match, since an empty optional is not equal to any id.
      for (const ChequeRow& c : chequesOfPayment[sid])
        if (c.status == QLatin1String("cleared") && c.cashboxId == box && c.amount == amount &&
            chequeMovementType(c.direction) == r.textValue("type"))
          owner = &c;
      if (!owner) broken.push_back(where + "is not the movement of a cleared cheque");
      else if (++movementsOfCheque[owner->id] > 1) broken.push_back(where + "repeats a cleared cheque's movement");
    }
    // Movements of cheque payments are left out here because their amounts are added from the
    // cheques further down.
    if (source == QLatin1String("payment") && !chequesOfPayment.contains(sid)) expectedBox[box] += deposit ? amount : -amount;
    if (source == QLatin1String("payment")) {
      // Amounts are compared exactly, without the tolerance, because a movement should carry the
      // very amount of its payment and not a computed one.
      if (!payments.contains(sid)) broken.push_back(where + "points to a missing payment");
      else if (payments[sid].amount != amount) broken.push_back(where + "amount differs from its payment");
      else if (payments[sid].receive != deposit) broken.push_back(where + "direction differs from its payment");
    } else if (source == QLatin1String("income")) {
      if (!incomes.contains(sid) || incomes[sid] != amount || !deposit) broken.push_back(where + "does not match an income");
    } else if (source == QLatin1String("expense")) {
      if (!expenses.contains(sid) || expenses[sid] != amount || r.textValue("type") != QLatin1String("withdraw"))
        broken.push_back(where + "does not match an expense");
    } else {
      broken.push_back(where + "has an unknown source");
    }
  }
  for (auto it = chequesOfPayment.cbegin(); it != chequesOfPayment.cend(); ++it)
    for (const ChequeRow& c : it.value()) {
      // A movement is demanded only while the box still exists, so a cheque cleared into a box
      // that was later deleted is not reported. Any count other than 1 fails.
      if (c.cashboxId && cashboxIds.contains(*c.cashboxId) && movementsOfCheque.value(c.id) != 1)
        broken.push_back("cleared cheque " + std::to_string(c.id) + " lacks its movement");
      // A cleared cheque of 400 whose direction gives a deposit adds 400 to its box, and any other
      // direction takes 400 off.
      if (c.cashboxId) expectedBox[*c.cashboxId] += chequeMovementType(c.direction) == QLatin1String("deposit") ? c.amount : -c.amount;
    }
  // Unsourced movements are counted as they stand; the ledger's balance read must agree.
  for (const data::SqlRow& r : db.rawSelect("SELECT cashbox_id, type, amount FROM cashbox_transactions WHERE source_type IS NULL"))
    expectedBox[r.intValue("cashbox_id")] +=
        r.textValue("type") == QLatin1String("deposit") ? r.doubleValue("amount")
        : r.textValue("type") == QLatin1String("withdraw") ? -r.doubleValue("amount") : 0.0;
  // Compares the ledger's own balance read with the sum built from the documents. Amounts gathered
  // for a box that is not in this list are not compared.
  for (const CashboxWithBalance& c : CashboxPosting(db).allWithBalances())
    if (!near(c.balance, expectedBox.value(c.cashbox.id)))
      broken.push_back("cashbox " + std::to_string(c.cashbox.id) + " balance " + num(c.balance) + " expected " +
                       num(expectedBox.value(c.cashbox.id)));
  // A cheque must point to a stored payment and carry exactly its amount, so an edit that changes
  // only one of the two rows is caught here.
  for (const data::SqlRow& r : db.rawSelect("SELECT id, amount, payment_id FROM cheques WHERE payment_id IS NOT NULL")) {
    const qint64 pid = r.intValue("payment_id");
    if (!payments.contains(pid) || payments[pid].amount != r.doubleValue("amount"))
      broken.push_back("cheque " + std::to_string(r.intValue("id")) + " does not match its payment");
  }
  return broken;
}

}  // namespace kalvora::ledger::testing
