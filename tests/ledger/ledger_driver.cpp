/*
 * Plays one random bookkeeping operation per step against the posting classes and reports whether
 * the ledger refused it. step() wraps run(), which draws an operation, builds a draft from random
 * ids and amounts and posts it; exceptions from the ledger or the database become a refused step.
 * Every draw comes from one generator, so adding, removing or reordering a draw changes all later
 * steps of a seed. The driver also keeps the openings that brokenInvariants needs, and updates
 * their residue only after a payment operation has gone through.
 */
#include "ledger_driver.h"

#include <QRegularExpression>

#include "ledger/cashbox_posting.h"
#include "ledger/cheque_posting.h"
#include "ledger/invoice_math.h"
#include "ledger/invoice_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"

namespace kalvora::ledger::testing {

using data::eq;

namespace {

// Must stay the same text, trailing space included, as the prefix in brokenInvariants. Otherwise
// the residue kept here and the balances expected there would treat different receipts as
// settlements.
const QString kSettlementPrefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");

// What a payment row does to its party's balance, and what the invariant formula counts for it.
double effect(const data::Payment& p) { return p.type == QLatin1String("receive") ? -p.amount : p.amount; }
// Counts a settlement receipt as 0 and any other row at its full effect. For a receipt of 500 with
// the prefix, effect is -500 and counted is 0, so the residue takes -500; for an ordinary receipt
// the two are equal and the residue takes 0.
double counted(const data::Payment& p) {
  const bool settlement = p.type == QLatin1String("receive") && p.note && p.note->startsWith(kSettlementPrefix);
  return settlement ? 0.0 : effect(p);
}

// A receipt with the very note a sale posting writes for its own receipt: the ledger keeps such
// rows to the sales and refuses to write, change or remove one through the payment operations.
bool carriesSettlementNote(const data::Payment& p) {
  // Stricter than the prefix test in counted: the whole note must match, with an invoice number
  // that has no leading zero and at most the one suffix. A note that merely begins with the prefix
  // is not expected to be refused.
  static const QRegularExpression form(QStringLiteral("^دریافت بابت فاکتور فروش شماره [1-9][0-9]*( \\(ویرایش\\))?$"));
  return p.type == QLatin1String("receive") && p.note && form.match(*p.note).hasMatch();
}

// Fills only the fields that the helpers above read. The note is trimmed and a blank one stays
// null, so the tests see the text without outer spaces. The draft must have a party, because
// partyId is dereferenced unchecked.
data::Payment asRow(const PaymentDraft& d) {
  data::Payment p;
  p.partyId = *d.partyId;
  p.amount = d.amount;
  p.type = paymentTypeText(d.type);
  const QString note = d.note.trimmed();
  if (!note.isEmpty()) p.note = note;
  return p;
}

}  // namespace

// Writes nothing to the books, so a driver can also be opened on books seeded earlier. It holds
// the database by reference, so the database must outlive it.
LedgerDriver::LedgerDriver(data::AppDatabase& db, unsigned seed, bool explainable, bool checkDumps)
    : _db(db), _rng(seed), _explainable(explainable), _checkDumps(checkDumps) {}

// Parties 0, 3 and 6 open with debits of 0, 3,000 and 6,000, parties 1, 4 and 7 with credits of
// 700, 2,800 and 4,900, and the rest at zero. No party gets both sides, which brokenInvariants
// would report.
void LedgerDriver::seedBooks() {
  _db.transaction([&] {
    for (int i = 0; i < 8; ++i) addParty(_db, QStringLiteral("طرف %1").arg(i), i % 3 == 0 ? 1000.0 * i : 0, i % 3 == 1 ? 700.0 * i : 0);
    for (int i = 0; i < 12; ++i) addProduct(_db, QStringLiteral("کالا %1").arg(i), 20 + i, 100 + i, 150 + i);
    for (int i = 0; i < 3; ++i) addCashbox(_db, QStringLiteral("صندوق %1").arg(i));
  });
  // Read before any posting, because brokenInvariants adds the effect of every invoice and payment
  // on top of these figures.
  _openings = readOpenings(_db);
}

// The condition is SQL text without the WHERE keyword. Returns nullopt when no row matches.
std::optional<qint64> LedgerDriver::anyId(const QString& table, const QString& where) {
  // Chosen by the seeded generator from the ids in order, so a seed replays the same run.
  const auto rows = _db.rawSelect(QStringLiteral("SELECT id FROM \"%1\" %2 ORDER BY id")
                                      .arg(table, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where));
  // Must come before the draw: pick(0) would ask for the range 0 to -1, which the distribution
  // does not allow.
  if (rows.empty()) return std::nullopt;
  return rows[size_t(pick(int(rows.size())))].intValue("id");
}

// toUInt reports failure for an unset, empty, negative or non-numeric value, and each of these
// gives the fallback.
unsigned LedgerDriver::seedFromEnvironment(unsigned fallback) {
  bool ok = false;
  const unsigned seed = qEnvironmentVariable("KALVORA_LEDGER_SEED").toUInt(&ok);
  return ok ? seed : fallback;
}

// About one line in ten has no product and one in ten has quantity 0, so the postings also meet
// incomplete lines. Sales draw quantities up to 4 and other kinds up to 8, which makes stock tend
// to grow faster than it is sold.
InvoiceDraft LedgerDriver::randomInvoice(bool forSale) {
  InvoiceDraft d;
  d.partyId = anyId("parties");
  d.date = at(pick(40), pick(24));
  const int lines = 1 + pick(4);
  for (int i = 0; i < lines; ++i) {
    InvoiceLine l;
    if (!chance(10)) l.productId = anyId("products");
    l.qty = chance(10) ? 0 : 1 + pick(forSale ? 4 : 8);
    l.unitPrice = 100 * (1 + pick(50));
    d.lines.push_back(l);
  }
  const double gross = grossTotal(d.lines);
  // Stays between 0 and the gross in steps of 10. For a gross of 300, pick(31) gives 0 to 30 and
  // so a discount of 0 to 300; for a gross of 0, the + 1 leaves pick(1), which gives 0.
  d.discount = chance(30) ? 10 * pick(int(gross / 10) + 1) : 0;
  d.taxPercent = chance(40) ? 9 : 0;
  // Bounded by the gross, not by the total after discount, so the paid amount can be more than the
  // invoice comes to: a gross of 300 with a discount of 200 can still draw 300 paid.
  d.paid = chance(50) ? 100 * pick(int(gross / 100) + 1) : 0;
  if (forSale && chance(60)) d.cashboxId = anyId("cashboxes");
  d.note = chance(30) ? QStringLiteral(" یادداشت ") : QString();
  return d;
}

PaymentDraft LedgerDriver::randomPayment() {
  PaymentDraft d;
  d.type = chance(50) ? PaymentType::Pay : PaymentType::Receive;
  d.partyId = anyId("parties");
  d.date = at(pick(40), pick(24));
  d.amount = 50 * (1 + pick(200));
  // The cast relies on PaymentMethod having the values 0 to 3.
  d.method = PaymentMethod(pick(4));
  if (chance(80)) d.cashboxId = anyId("cashboxes");
  // The cheque fields are filled whatever method was drawn. The due date falls 0 to 89 days after
  // the payment date.
  d.cheque.dueDate = d.date.addDays(pick(90));
  d.cheque.bankName = chance(50) ? QStringLiteral("ملت") : QString();
  d.cheque.chequeNumber = QString::number(pick(100000));
  if (chance(30)) d.invoiceId = anyId("invoices");
  d.note = chance(40) ? QStringLiteral("سند") : QString();
  // With _explainable on, the condition stops before chance(15) draws, so the same seed gives
  // different runs in the two modes. The note can also land on a payment of type Pay, which
  // carriesSettlementNote does not count as a settlement receipt.
  if (!_explainable && chance(15)) {
    if (auto sale = anyId("invoices", "type = 'sale'")) d.note = kSettlementPrefix + QString::number(*sale);
  }
  return d;
}

// The step is passed to run() by reference, so the name and the mustRefuse flag set before a
// posting are kept when that posting throws. Exceptions other than the two caught here leave the
// step.
LedgerDriver::Step LedgerDriver::step() {
  Step s;
  if (_checkDumps) _before = dumpAll(_db);
  try {
    run(s);
  } catch (const PostingError& e) {
    s.refused = true;
    s.error = e.text().toStdString();
  } catch (const data::DataError& e) {
    s.refused = true;
    s.error = std::string("database: ") + e.what();
  }
  // Compares with _before, which run() may have taken again partway through a step that posts
  // twice.
  if (s.refused && _checkDumps) s.dumpDiffers = dumpAll(_db) != _before;
  return s;
}

// The draw from 0 to 99 sets the weights: 14 in 100 steps save a sale, 6 a purchase, and the last
// 12 try something that must be refused. A branch that finds no suitable row returns early, and
// the step then counts as not refused.
void LedgerDriver::run(Step& s) {
  InvoicePosting sales(_db, InvoiceKind::Sale);
  InvoicePosting purchases(_db, InvoiceKind::Purchase);
  PaymentPosting payments(_db);

  const int op = pick(100);
  if (op < 14) {
    s.what = "save sale";
    InvoiceDraft d = randomInvoice(true);
    // Remembered before the save, so the draft is kept even if the ledger refuses it. The "sale
    // saved twice" case allows for this.
    _lastSale = d;
    sales.save(d);
  } else if (op < 20) {
    s.what = "save purchase";
    purchases.save(randomInvoice(false));
  } else if (op < 24) {
    s.what = "save sale return";
    InvoicePosting(_db, InvoiceKind::SaleReturn).save(randomInvoice(false));
  } else if (op < 27) {
    s.what = "save purchase return";
    InvoicePosting(_db, InvoiceKind::PurchaseReturn).save(randomInvoice(false));
  } else if (op < 39) {
    const int k = pick(4);
    const InvoiceKind kind = kInvoiceKinds[k];
    const auto id = anyId("invoices", QStringLiteral("type = '%1'").arg(invoiceTypeText(kind)));
    if (!id) return;
    s.what = "edit " + invoiceTypeText(kind).toStdString();
    // Index 0 asks for a sale draft, so this depends on the order of kInvoiceKinds.
    InvoiceDraft d = randomInvoice(k == 0);
    InvoicePosting(_db, kind).edit(*id, d);
  } else if (op < 46) {
    const int k = pick(4);
    const InvoiceKind kind = kInvoiceKinds[k];
    const auto id = anyId("invoices", QStringLiteral("type = '%1'").arg(invoiceTypeText(kind)));
    if (!id) return;
    s.what = "delete " + invoiceTypeText(kind).toStdString();
    InvoicePosting(_db, kind).remove(*id);
  } else if (op < 58) {
    s.what = "save payment";
    const PaymentDraft d = randomPayment();
    s.mustRefuse = carriesSettlementNote(asRow(d));
    payments.save(d);
    const data::Payment row = asRow(d);
    // Reached only when the save did not throw, so a refused payment leaves the residue as it was.
    _openings.residue[row.partyId] += effect(row) - counted(row);
  } else if (op < 66) {
    // Keeps settlement receipts out of the choice in explainable mode. The IS NULL part is needed
    // because NULL NOT LIKE is NULL in SQL, which would drop every payment without a note.
    const QString where = _explainable ? QStringLiteral("note IS NULL OR note NOT LIKE 'دریافت بابت فاکتور فروش%'") : QString();
    const auto id = anyId("payments", where);
    if (!id) return;
    s.what = "edit payment";
    // Read before the edit, since the old party, amount and note are needed afterwards to undo the
    // row's share of the residue.
    const data::Payment old = _db.selectSingle<data::Payment>(eq("id", *id));
    const PaymentDraft d = randomPayment();
    s.mustRefuse = carriesSettlementNote(old) || carriesSettlementNote(asRow(d));
    payments.edit(*id, d);
    const data::Payment now = asRow(d);
    // Takes the old row's share out and puts the new one in. These are two separate entries
    // because the edit may move the payment to another party.
    _openings.residue[old.partyId] += counted(old) - effect(old);
    _openings.residue[now.partyId] += effect(now) - counted(now);
  } else if (op < 71) {
    const QString where = _explainable ? QStringLiteral("note IS NULL OR note NOT LIKE 'دریافت بابت فاکتور فروش%'") : QString();
    const auto id = anyId("payments", where);
    if (!id) return;
    s.what = "delete payment";
    const data::Payment old = _db.selectSingle<data::Payment>(eq("id", *id));
    s.mustRefuse = carriesSettlementNote(old);
    payments.remove(*id);
    _openings.residue[old.partyId] += counted(old) - effect(old);
  } else if (op < 78) {
    auto id = anyId("cheques");
    if (!id) return;
    if (chance(45)) {
      // A cheque's life: cleared (into a box or not), bounced, cancelled, or back to pending.
      // Changing a cheque that is not pending, or reopening as a clerk, must be refused.
      ChequePosting cheques(_db);
      const int k = pick(5);
      // Mostly a cheque the operation applies to, so that changes and undos both happen often.
      const QString fitting = k == 4 ? QStringLiteral("status <> 'pending'") : QStringLiteral("status = 'pending'");
      // One time in five the first cheque drawn is kept whatever its status, which produces the
      // changes that must be refused. The same cheque is used when none has the fitting status.
      const auto chosen = chance(80) ? anyId("cheques", fitting) : id;
      const data::Cheque c = _db.selectSingle<data::Cheque>(eq("id", chosen.value_or(*id)));
      id = c.id;
      const bool pending = c.status == QLatin1String("pending");
      if (k == 4) {
        const bool manager = chance(85);
        s.what = manager ? "reopen cheque" : "reopen cheque as clerk";
        // Reopening needs both a cheque that is no longer pending and a manager; lacking either
        // one is enough for a refusal.
        s.mustRefuse = pending || !manager;
        data::User user;
        user.role = manager ? QStringLiteral("manager") : QStringLiteral("user");
        cheques.reopen(*id, user);
        return;
      }
      s.mustRefuse = !pending;
      if (k == 0 || k == 1) {
        const std::optional<qint64> box = k == 0 ? anyId("cashboxes") : std::nullopt;
        s.what = box ? "clear cheque into a box" : "clear cheque";
        // A cheque without a payment cannot be cleared into a box, which matches brokenInvariants:
        // it reports a cheque that names a box but has no payment.
        if (box && !c.paymentId) s.mustRefuse = true;
        cheques.clear(*id, box, at(pick(90)));
      } else if (k == 2) {
        s.what = "bounce cheque";
        cheques.bounce(*id, at(pick(90)));
      } else {
        s.what = "cancel cheque";
        cheques.cancel(*id, at(pick(90)));
      }
    } else if (chance(80)) {
      s.what = "edit cheque";
      ChequePosting(_db).edit(*id, {at(pick(90)), chance(50) ? QStringLiteral("تجارت") : QString(), QString(),
                                    QString::number(pick(1000)), QString(), QString()});
    } else {
      s.what = "delete cheque";
      ChequePosting(_db).remove(*id);
    }
  } else if (op < 85) {
    const auto box = anyId("cashboxes");
    const MoneyMovementPosting::Side side = chance(50) ? MoneyMovementPosting::Side::Income : MoneyMovementPosting::Side::Expense;
    const QString table = side == MoneyMovementPosting::Side::Income ? QStringLiteral("incomes") : QStringLiteral("expenses");
    const auto existing = anyId(table);
    // The chance is drawn before existing is tested, so the generator moves on by the same draw
    // whether or not there is a row to delete.
    if (chance(35) && existing) {
      s.what = "delete " + table.toStdString();
      MoneyMovementPosting(_db, side).remove(*existing);
    } else if (box) {
      s.what = "add " + table.toStdString();
      MoneyMovementPosting(_db, side).add({QStringLiteral("عنوان"), double(100 * (1 + pick(30))), at(pick(40)), *box,
                                           std::nullopt, std::nullopt});
    }
  } else if (op < 88) {
    CashboxPosting cashboxes(_db);
    const auto box = anyId("cashboxes");
    if (chance(40) || !box) {
      s.what = "add cashbox";
      cashboxes.add({QStringLiteral("صندوق"), QStringLiteral("نقد"), QString()});
    } else if (chance(75)) {
      s.what = "edit cashbox";
      cashboxes.edit(*box, {QStringLiteral("صندوق تازه"), QString(), QStringLiteral("شرح")});
    } else {
      s.what = "delete cashbox";
      cashboxes.remove(*box);
    }
  } else {
    // Operations that must be refused.
    s.mustRefuse = true;
    switch (pick(8)) {
      case 0: {
        s.what = "sale beyond stock";
        InvoiceDraft d = randomInvoice(true);
        const auto product = anyId("products");
        if (!product) return;
        // Added to an otherwise random sale. A quantity of 1e9 is far beyond the seeded stocks of
        // 20 to 31 and the few units a purchase line adds.
        d.lines.push_back({product, 1e9, 100});
        sales.save(d);
        break;
      }
      case 1: {
        s.what = "sale of a missing product";
        InvoiceDraft d = randomInvoice(true);
        d.lines.push_back({987654, 1, 100});
        sales.save(d);
        break;
      }
      case 2: {
        if (!_lastSale) {
          s.what = "sale without customer";
          InvoiceDraft d = randomInvoice(true);
          d.partyId.reset();
          sales.save(d);
        } else {
          s.what = "sale saved twice";
          InvoiceDraft d = *_lastSale;
          // Makes sure the draft has been tried once before the save that must fail. If this save
          // is taken, the next one is the repeat; if it is refused, the next one meets the same
          // books and draft again.
          try {
            sales.save(d);
          } catch (const PostingError&) {
          }
          if (_checkDumps) _before = dumpAll(_db);  // the first save may have been taken
          sales.save(d);
        }
        break;
      }
      case 3: {
        s.what = "purchase over 15 digits";
        InvoiceDraft d = randomInvoice(false);
        // 1e15 is a 1 followed by fifteen zeros, so it has 16 digits, one more than the limit
        // named in the step.
        d.discount = 1e15;
        purchases.save(d);
        break;
      }
      case 4: {
        s.what = "payment of a missing party";
        PaymentDraft d = randomPayment();
        d.partyId = 555555;
        payments.save(d);
        break;
      }
      case 5: {
        s.what = "edit of a missing invoice";
        purchases.edit(999999, randomInvoice(false));
        break;
      }
      case 6: {
        s.what = "payment into a missing cashbox";
        PaymentDraft d = randomPayment();
        // The method is fixed because a payment settled by cheque moves a box only once its cheque
        // is cleared, so a random draft might not touch the missing box at all.
        d.method = PaymentMethod::Transfer;
        d.cashboxId = 424242;
        payments.save(d);
        break;
      }
      default: {
        s.what = "edit of a document with a settled cheque";
        const auto id = anyId("payments", "id IN (SELECT payment_id FROM cheques WHERE status <> 'pending')");
        if (!id) {
          // With no settled cheque in the books nothing is attempted, so the flag is cleared;
          // otherwise the step would look like a forbidden operation that was accepted.
          s.mustRefuse = false;
          return;
        }
        payments.edit(*id, randomPayment());
        break;
      }
    }
  }
}

}  // namespace kalvora::ledger::testing
