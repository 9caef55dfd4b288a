#include "data/schema.h"

#include <QHash>
#include <QSet>

#include "data/records.h"
#include "data/schema_tables.h"

namespace kalvora::data::schema {

namespace {

// The upgrade steps from version `from`, told once: `createTable(Tag<Row>)` for a table a
// step creates, `addColumn(Tag<Row>, column)` for a column a step adds.
template <class CreateTable, class AddColumn>
void upgradeSteps(int from, CreateTable&& createTable, AddColumn&& addColumn) {
  if (from < 2) createTable(Tag<StoreInfo>{});
  if (from < 3) createTable(Tag<Party>{});
  if (from < 4) {
    addColumn(Tag<Party>{}, "code");
    addColumn(Tag<Party>{}, "opening_debit");
    addColumn(Tag<Party>{}, "opening_credit");
  }
  if (from < 5) addColumn(Tag<Product>{}, "image_path");
  if (from < 6) {
    createTable(Tag<Invoice>{});
    createTable(Tag<InvoiceItem>{});
  }
  if (from < 7) addColumn(Tag<StoreInfo>{}, "invoice_pdf_dir");
  if (from < 8) {
    addColumn(Tag<Invoice>{}, "discount_amount");
    addColumn(Tag<Invoice>{}, "tax_percent");
    addColumn(Tag<Invoice>{}, "paid_amount");
  }
  if (from < 9) {
    addColumn(Tag<User>{}, "security_question");
    addColumn(Tag<User>{}, "security_answer_hash");
  }
  if (from < 10) createTable(Tag<Payment>{});
  if (from < 11) {
    createTable(Tag<Cashbox>{});
    createTable(Tag<CashboxTransaction>{});
  }
  if (from < 12) createTable(Tag<Cheque>{});
  if (from < 13) {
    createTable(Tag<Expense>{});
    createTable(Tag<Income>{});
  }
}

}  // namespace

QStringList createStatements() {
  QStringList out;
  forEachTable([&]<class Row>(Tag<Row>) { out << createTableSql<Row>(); });
  return out;
}

void createAll(const Exec& exec) {
  for (const QString& sql : createStatements()) exec(sql);
}

void upgrade(int from, const Exec& exec, const HasColumn& has) {
  upgradeSteps(
      from, [&]<class Row>(Tag<Row>) { exec(createTableSql<Row>()); },
      [&]<class Row>(Tag<Row>, const char* column) {
        const QString table = QLatin1String(TableTraits<Row>::name());
        const QString name = QLatin1String(column);
        // Tables created by an early step already have their later columns: skip those.
        if (has(table, name)) return;
        exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2;").arg(table, columnDefinition<Row>(name)));
      });
}

QStringList createStatementsAt(int version) {
  QSet<QString> later;               // tables a later step creates
  QHash<QString, QStringList> added;  // columns a later step adds, by table
  upgradeSteps(
      version, [&]<class Row>(Tag<Row>) { later.insert(QLatin1String(TableTraits<Row>::name())); },
      [&]<class Row>(Tag<Row>, const char* column) {
        added[QLatin1String(TableTraits<Row>::name())] << QLatin1String(column);
      });
  QStringList out;
  forEachTable([&]<class Row>(Tag<Row>) {
    const QString table = QLatin1String(TableTraits<Row>::name());
    if (later.contains(table)) return;
    // The columns are joined by ", " after the key: a later column leaves with its separator.
    QString sql = createTableSql<Row>();
    for (const QString& column : added.value(table)) sql.remove(QStringLiteral(", ") + columnDefinition<Row>(column));
    out << sql;
  });
  return out;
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
      // The invoice lists' count and totals line, over a type's invoices or a period of them,
      // summed from the index alone: reading 200,000 sales' rows in another index's order
      // costs a second where this costs a few tens of milliseconds.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_type_date_totals\" ON \"invoices\" (\"type\", \"date\", "
                     "\"total_amount\", \"paid_amount\", \"discount_amount\", \"tax_percent\");"),
      // The day close: a box's movements after a day, summed from the index alone.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cashbox_tx_cashbox_date_amount\" ON \"cashbox_transactions\" "
                     "(\"cashbox_id\", \"date\", \"type\", \"amount\");"),
      // A party's statement: its invoices and payments by date read from the indexes alone, the
      // invoices grouped by day in index order (the day is "date" / 86400), and its cheques.
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_invoices_party_day\" ON \"invoices\" (\"party_id\", \"date\" / 86400, "
                     "\"date\", \"type\", \"total_amount\", \"paid_amount\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_payments_party_date\" ON \"payments\" (\"party_id\", \"date\", \"type\", "
                     "\"amount\", \"note\");"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_cheques_party\" ON \"cheques\" (\"party_id\");"),
  };
}

}  // namespace kalvora::data::schema
