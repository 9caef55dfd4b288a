#include "data/schema.h"

#include "data/records.h"

namespace kalvora::data::schema {

QStringList createStatements() {
  return {createTableSql<User>(),    createTableSql<Product>(),  createTableSql<StoreInfo>(),
          createTableSql<Party>(),   createTableSql<Invoice>(),  createTableSql<InvoiceItem>(),
          createTableSql<Payment>(), createTableSql<Cashbox>(),  createTableSql<CashboxTransaction>(),
          createTableSql<Cheque>(),  createTableSql<Expense>(),  createTableSql<Income>()};
}

void createAll(const Exec& exec) {
  for (const QString& sql : createStatements()) exec(sql);
}

namespace {

template <class Row>
void addColumn(const char* column, const Exec& exec, const HasColumn& hasColumn) {
  const QString table = QLatin1String(TableTraits<Row>::name());
  const QString name = QLatin1String(column);
  // Tables created by an early step already have their later columns: skip those.
  if (hasColumn(table, name)) return;
  exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2;").arg(table, columnDefinition<Row>(name)));
}

}  // namespace

void upgrade(int from, const Exec& exec, const HasColumn& has) {
  if (from < 2) exec(createTableSql<StoreInfo>());
  if (from < 3) exec(createTableSql<Party>());
  if (from < 4) {
    addColumn<Party>("code", exec, has);
    addColumn<Party>("opening_debit", exec, has);
    addColumn<Party>("opening_credit", exec, has);
  }
  if (from < 5) addColumn<Product>("image_path", exec, has);
  if (from < 6) {
    exec(createTableSql<Invoice>());
    exec(createTableSql<InvoiceItem>());
  }
  if (from < 7) addColumn<StoreInfo>("invoice_pdf_dir", exec, has);
  if (from < 8) {
    addColumn<Invoice>("discount_amount", exec, has);
    addColumn<Invoice>("tax_percent", exec, has);
    addColumn<Invoice>("paid_amount", exec, has);
  }
  if (from < 9) {
    addColumn<User>("security_question", exec, has);
    addColumn<User>("security_answer_hash", exec, has);
  }
  if (from < 10) exec(createTableSql<Payment>());
  if (from < 11) {
    exec(createTableSql<Cashbox>());
    exec(createTableSql<CashboxTransaction>());
  }
  if (from < 12) exec(createTableSql<Cheque>());
  if (from < 13) {
    exec(createTableSql<Expense>());
    exec(createTableSql<Income>());
  }
}

QStringList readIndexStatements() {
  return {
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoice_items_invoice\" ON \"invoice_items\" (\"invoice_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoice_items_product\" ON \"invoice_items\" (\"product_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_party\" ON \"invoices\" (\"party_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_date\" ON \"invoices\" (\"date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_type_date\" ON \"invoices\" (\"type\", \"date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_payments_party\" ON \"payments\" (\"party_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_payments_date\" ON \"payments\" (\"date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_source\" ON \"cashbox_transactions\" (\"source_type\", \"source_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_cashbox\" ON \"cashbox_transactions\" (\"cashbox_id\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cheques_payment\" ON \"cheques\" (\"payment_id\");"),
      // The money lists: documents of one type by date, cheques of one direction by due date, a
      // cashbox's movements by date, and every balance read from the index alone.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_payments_type_date\" ON \"payments\" (\"type\", \"date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cheques_direction_due\" ON \"cheques\" (\"direction\", \"due_date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_cashbox_date\" ON \"cashbox_transactions\" (\"cashbox_id\", \"date\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_balance\" ON \"cashbox_transactions\" (\"cashbox_id\", \"type\", \"amount\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_products_name\" ON \"products\" (\"name\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_products_code\" ON \"products\" (\"code\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_parties_name\" ON \"parties\" (\"name\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_parties_code\" ON \"parties\" (\"code\");"),
      // The dashboard's charts, read from the indexes alone after every posting: a type's
      // invoices by date with their amounts, and an invoice's lines by product with their totals.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_type_date_amounts\" ON \"invoices\" (\"type\", \"date\", \"total_amount\", \"paid_amount\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoice_items_invoice_lines\" ON \"invoice_items\" (\"invoice_id\", \"product_id\", \"line_total\");"),
      // The statistics' all-time sales: every sale's amounts summed from the index alone; the
      // leading "type" makes it the planner's choice over "idx_invoices_type_date".
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_sale_amount\" ON \"invoices\" (\"type\", "
                     "\"total_amount\", \"paid_amount\") WHERE \"type\" = 'sale';"),
      // The day close: a box's movements after a day, summed from the index alone.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_cashbox_date_amount\" ON \"cashbox_transactions\" "
                     "(\"cashbox_id\", \"date\", \"type\", \"amount\");"),
  };
}

}  // namespace kalvora::data::schema
