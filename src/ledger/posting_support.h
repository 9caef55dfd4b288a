// Shared steps of the postings: amount limits, "must exist" reads, the balance rule on a party row, stock moves.
#pragma once

#include <QString>
#include <optional>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger::detail {

// The largest amount, quantity or price a draft may carry: 15 digits.
inline constexpr double kMaxDraftNumber = 999'999'999'999'999.0;

// Refuses a draft number that is not finite, is negative or has more than 15 digits.
void checkDraftNumber(double value);
// The draft numbers, then the totals computed from them (checkInvoiceTotals), then the date.
void checkInvoiceNumbers(const InvoiceDraft& draft);

// Computed amounts keep the same 15-digit limit as typed ones: past it a double no longer
// holds every whole Rial, and a stored total or balance would silently drift.
bool fitsLimit(double amount);
// Refuses a draft whose line totals, gross, tax, total or net amount exceed the limit.
void checkInvoiceTotals(const InvoiceDraft& draft);
// Refuses a change that would take an existing party's balance past the limit (a missing
// party is left to the posting's own check).
void checkBalanceAfter(data::AppDatabase& db, qint64 partyId, double change);
// Refuses a date-time that is not valid (it could not be stored).
void checkDate(const QDateTime& date);

// The trimmed text, or none when it is blank.
std::optional<QString> trimmedOrNull(const QString& text);

// Messages of rows that must exist when a posting reads them.
QString productMissingText(qint64 productId);
QString partyMissingText();
QString invoiceMissingText();
QString cashboxMissingText();

data::Product requireProduct(data::AppDatabase& db, qint64 productId);
data::Party requireParty(data::AppDatabase& db, qint64 partyId);
void requireCashbox(data::AppDatabase& db, qint64 cashboxId);

// Applies the party balance rule to the stored row; the party must exist.
void moveBalance(data::AppDatabase& db, qint64 partyId, double change);
// The same on a party that may be gone; returns whether it existed.
bool moveBalanceIfExists(data::AppDatabase& db, qint64 partyId, double change);

// Writes `stockQty` (and optionally `buyPrice`) of a product row; every other column stays.
void writeStock(data::AppDatabase& db, qint64 productId, double stockQty, std::optional<double> buyPrice = {});

}  // namespace kalvora::ledger::detail
