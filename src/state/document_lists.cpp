/*
 * Describes, as SQL fragments, the list of invoices of one kind with their party's name, and hands
 * the description to a ListSource that works on the given database. The row columns, search, date
 * filter, order and totals are all set here, and the kind is a fixed condition bound as an
 * argument.
 */
#include "state/document_lists.h"

#include "data/app_database.h"

namespace kalvora::state {

std::unique_ptr<ListSource> invoiceListSource(data::AppDatabase& db, ledger::InvoiceKind kind) {
  ListDefinition list;
  list.from = QStringLiteral("\"invoices\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"invoices\".\"party_id\"");
  // The join matches at most one party by id and drops no invoice, so invoices can be counted
  // without it.
  list.countFrom = QStringLiteral("\"invoices\"");
  list.idColumn = QStringLiteral("\"invoices\".\"id\"");
  list.select = recordColumns<data::Invoice>();
  list.select << QStringLiteral("\"parties\".\"name\" AS \"party_name\"");
  list.searchColumns = {QStringLiteral("CAST(\"invoices\".\"id\" AS TEXT)"), QStringLiteral("\"parties\".\"name\"")};
  list.dateColumn = QStringLiteral("\"invoices\".\"date\"");
  list.order = {{QStringLiteral("\"invoices\".\"date\""), true}};
  // The invoice amount is what was owed before payment (the stored total is what it left owed);
  // the tax is the share of that amount the rate stands for, as ledger::taxContained has it.
  const QString amount = QStringLiteral("(\"invoices\".\"total_amount\" + \"invoices\".\"paid_amount\")");
  const QString rate = QStringLiteral("\"invoices\".\"tax_percent\"");
  // TOTAL gives 0 instead of NULL when no row matches. The tax is taken out of an amount that
  // already contains it: 1100 at 10 percent gives 1100 * 10 / 110 = 100.
  list.totals = {QStringLiteral("TOTAL(\"invoices\".\"total_amount\") AS \"sum_total\""),
                 QStringLiteral("TOTAL(\"invoices\".\"paid_amount\") AS \"sum_paid\""),
                 QStringLiteral("TOTAL(%1) AS \"sum_amount\"").arg(amount),
                 QStringLiteral("TOTAL(\"invoices\".\"discount_amount\") AS \"sum_discount\""),
                 QStringLiteral("TOTAL(CASE WHEN %2 > 0 AND %1 > 0 THEN %1 * %2 / (%2 + 100) ELSE 0 END) AS \"sum_tax\"")
                     .arg(amount, rate)};
  list.tables = {QStringLiteral("invoices"), QStringLiteral("parties")};
  list.mainTable = QStringLiteral("invoices");
  list.fixedWhere = QStringLiteral("\"invoices\".\"type\" = ?");
  list.fixedArgs = {ledger::invoiceTypeText(kind)};
  return std::make_unique<ListSource>(db, std::move(list));
}

}  // namespace kalvora::state
