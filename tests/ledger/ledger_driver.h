// A seeded random bookkeeper: every kind of posting, edit and deletion, mixed with refused ones, for the invariant and crash tests.
#pragma once

#include <random>
#include <string>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {

class LedgerDriver {
 public:
  // With `explainable` off, the driver also tries to edit and delete sale settlement receipts
  // through the payment operations and to write receipts whose notes are settlement notes; the
  // ledger must refuse each of these, so `openings().residue` (balance moves no row explains)
  // stays empty. With it on, it never tries (the crash test).
  // With `checkDumps`, every refused step is checked to leave every table byte-identical.
  // One seed gives one run exactly: every choice, rows included, comes from its generator.
  LedgerDriver(data::AppDatabase& db, unsigned seed, bool explainable, bool checkDumps);

  // KALVORA_LEDGER_SEED when it is set to a number, else `fallback`: a failing run is replayed
  // by setting the seed it printed.
  static unsigned seedFromEnvironment(unsigned fallback);

  // Seeds parties, products and cashboxes into empty books and records the openings.
  void seedBooks();
  void setOpenings(Openings o) { _openings = std::move(o); }
  const Openings& openings() const { return _openings; }

  struct Step {
    std::string what;
    bool mustRefuse = false;  // a deliberately refused operation
    bool refused = false;     // it threw
    std::string error;
    bool dumpDiffers = false;  // a refused step changed a table
  };
  // One random operation.
  Step step();

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }
  bool chance(int percent) { return pick(100) < percent; }
  std::optional<qint64> anyId(const QString& table, const QString& where = {});
  InvoiceDraft randomInvoice(bool forSale);
  PaymentDraft randomPayment();
  void run(Step& s);

  data::AppDatabase& _db;
  std::mt19937 _rng;
  bool _explainable;
  bool _checkDumps;
  QString _before;
  Openings _openings;
  std::optional<InvoiceDraft> _lastSale;
};

}  // namespace kalvora::ledger::testing
