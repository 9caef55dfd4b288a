// The lists of documents: invoices of one type with their party, newest first, filtered by
// the period on the document's date and searched by number and party name.
#pragma once

#include <memory>

#include "ledger/invoice_kind.h"
#include "state/list_source.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

// Each row starts with the invoice's columns (recordOfListRow<data::Invoice>), then
// "party_name" (NULL when the party is gone). Totals: "sum_total" (left owed), "sum_paid",
// "sum_amount" (total + paid, the invoice amount), "sum_discount" and "sum_tax" (the tax the
// invoice amounts contain).
std::unique_ptr<ListSource> invoiceListSource(data::AppDatabase& db, ledger::InvoiceKind kind);

}  // namespace kalvora::state
