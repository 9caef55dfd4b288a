// A small book with one of every document dated today, and the screens of the counter built on it,
// for the tests that walk many screens alike (keys, sizes).
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "data/app_database.h"
#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"
#include "state/auth_provider.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/money_movement_provider.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "state/store_info_provider.h"
#include "support/temp_database.h"
#include "ui/widgets/print_service.h"

namespace kalvora::ui::testing {

// Gives screen tests a real book to stand on: a database at a temporary path, the providers built
// over it, and a printer that does nothing. Constructing ScreenBook opens the database and logs
// the admin in; the rows come only with seed(), which saves the party and the cashbox first
// because the later rows carry their ids. Printing reports success at once and saving reports no
// file, so neither puts up a window that a test would have to close.
class SilentPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray&) override { return true; }
  std::optional<QString> saveAs(QWidget*, const QByteArray&, const QString&) override { return std::nullopt; }
};

struct ScreenBook {
  ScreenBook() {
    auth.ensureAdminUser();
    auth.login(QStringLiteral("admin"), QStringLiteral("initial"));
  }

  // One party, product, cashbox, sale, receipt, payment, cheque each way, income and expense.
  void seed() {
    // Read once, so that all dated rows share one day even when midnight passes while seeding.
    const QDateTime now = core::now();
    partyId = parties.saveParty(std::nullopt, {QStringLiteral("P1"), QStringLiteral("علی رضایی"), QStringLiteral("both")});
    products.saveProduct(std::nullopt, {QStringLiteral("چای سبز"), QStringLiteral("1001"), QStringLiteral("عدد"), 100, 150, 12});
    cashboxId = ledger::CashboxPosting(db).add({QStringLiteral("صندوق اصلی"), QStringLiteral("نقد"), {}});
    // A second cashbox whose id is dropped: cashboxId stays with the first, where the payments,
    // income and expense below are booked.
    ledger::CashboxPosting(db).add({QStringLiteral("کارت‌خوان"), QStringLiteral("بانک"), {}});
    // Invoice heads only, inserted straight into the table with no product lines; the payments
    // below go through their posting instead.
    for (const char* type : {"sale", "sale_return", "purchase", "purchase_return"}) {
      data::InvoicesCompanion c;
      c.partyId = partyId;
      c.type = QString::fromLatin1(type);
      c.date = now;
      c.totalAmount = 250000.0;
      db.insert(c);
    }
    for (ledger::PaymentType type : {ledger::PaymentType::Receive, ledger::PaymentType::Pay}) {
      ledger::PaymentDraft d;
      d.type = type;
      d.partyId = partyId;
      d.date = now;
      d.amount = 50000;
      d.cashboxId = cashboxId;
      ledger::PaymentPosting(db).save(d);
    }
    for (const char* direction : {"in", "out"}) {
      data::ChequesCompanion c;
      c.partyId = partyId;
      c.direction = QString::fromLatin1(direction);
      c.amount = 70000.0;
      c.issueDate = now;
      c.dueDate = now;
      c.bankName = std::optional<QString>(QStringLiteral("ملت"));
      c.chequeNumber = std::optional<QString>(QStringLiteral("4455"));
      db.insert(c);
    }
    incomes.add(QStringLiteral("کرایه"), 30000, now, cashboxId);
    expenses.add(QStringLiteral("برق"), 20000, now, cashboxId);
  }

  // Read at the first form that offers products or parties, as the application does.
  state::InvoiceCatalogue& catalogue() {
    // Built on the first call and shared by later ones; the book keeps ownership of what the
    // reference points to.
    if (!_catalogue) _catalogue = std::make_unique<state::InvoiceCatalogue>(db);
    return *_catalogue;
  }

  // Order matters: temp comes before db, which needs its path, and db before the providers that
  // use it. Destruction runs in reverse, so temp goes last.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::AuthProvider auth{db, QStringLiteral("initial")};
  state::MoneyMovementProvider incomes{db, state::MoneyMovementProvider::Side::Income};
  state::MoneyMovementProvider expenses{db, state::MoneyMovementProvider::Side::Expense};
  state::ProductProvider products{db};
  state::StoreInfoProvider storeInfo{db, auth};
  state::PartyProvider parties{db};
  state::LowStockThreshold lowStock;
  SilentPrintService printer;
  QSettings settings{temp.dir() + QStringLiteral("/settings.ini"), QSettings::IniFormat};
  // Both ids are 0 until seed() has run.
  qint64 partyId = 0;
  qint64 cashboxId = 0;

 private:
  std::unique_ptr<state::InvoiceCatalogue> _catalogue;
};

}  // namespace kalvora::ui::testing
