#include "state/document_lists.h"

#include "data/app_database.h"

namespace kalvora::state {

std::unique_ptr<ListSource> invoiceListSource(data::AppDatabase& db, const QString& type) {
  ListSpec spec;
  spec.from = QStringLiteral("\"invoices\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"invoices\".\"party_id\"");
  spec.countFrom = QStringLiteral("\"invoices\"");
  spec.idColumn = QStringLiteral("\"invoices\".\"id\"");
  spec.select = recordColumns<data::Invoice>();
  spec.select << QStringLiteral("\"parties\".\"name\" AS \"party_name\"");
  spec.searchColumns = {QStringLiteral("CAST(\"invoices\".\"id\" AS TEXT)"), QStringLiteral("\"parties\".\"name\"")};
  spec.dateColumn = QStringLiteral("\"invoices\".\"date\"");
  spec.order = {{QStringLiteral("\"invoices\".\"date\""), true}};
  spec.totals = {QStringLiteral("TOTAL(\"invoices\".\"total_amount\") AS \"sum_total\""),
                 QStringLiteral("TOTAL(\"invoices\".\"paid_amount\") AS \"sum_paid\"")};
  spec.tables = {QStringLiteral("invoices"), QStringLiteral("parties")};
  spec.mainTable = QStringLiteral("invoices");
  spec.fixedWhere = QStringLiteral("\"invoices\".\"type\" = ?");
  spec.fixedArgs = {type};
  return std::make_unique<ListSource>(db, std::move(spec));
}

}  // namespace kalvora::state
