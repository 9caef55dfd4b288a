/*
 * Describes each money list as SQL fragments in a ListDefinition, which a ListSource then takes
 * over, and turns the rows that come back into entries. A source function and its entry reader are
 * tied by column aliases such as "party_name" and "balance": the reader looks up by name what the
 * source selected, so an alias has to change in both. Values from the caller are bound through `?`
 * and never spliced into the text. The two cashbox lists also share the connection's running
 * totals, which they refresh before reading.
 */
#include "state/money_lists.h"

#include "data/app_database.h"

namespace kalvora::state {

namespace {

// Keeps a missing value apart from an empty one: NULL, as an outer join gives when nothing
// matches, becomes nullopt, while a stored empty name still counts as present.
std::optional<QString> optionalText(const data::SqlRow& row, const QString& name) {
  if (row.isNull(name)) return std::nullopt;
  return row.textValue(name);
}

// Usable only in a list whose `from` joins "parties"; the entry readers look the column up by this
// alias.
const QString kPartyName = QStringLiteral("\"parties\".\"name\" AS \"party_name\"");

}  // namespace

// The outer join keeps a document whose party is gone. For the search, an amount of 1250000.4 is
// rounded to 1250000.0, cast to the integer 1250000 and then to the text "1250000"; without the
// integer cast the text would end in ".0".
std::unique_ptr<ListSource> paymentListSource(data::AppDatabase& db, const QString& type) {
  ListDefinition list;
  list.from = QStringLiteral("\"payments\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"payments\".\"party_id\"");
  list.idColumn = QStringLiteral("\"payments\".\"id\"");
  list.select = recordColumns<data::Payment>();
  list.select << kPartyName;
  // The amount is searched as the whole number a user would type, without separators.
  list.searchColumns = {QStringLiteral("\"parties\".\"name\""), QStringLiteral("\"payments\".\"note\""),
                        QStringLiteral("CAST(CAST(ROUND(\"payments\".\"amount\") AS INTEGER) AS TEXT)")};
  list.dateColumn = QStringLiteral("\"payments\".\"date\"");
  list.order = {{QStringLiteral("\"payments\".\"date\""), true}};
  // TOTAL gives 0.0 when no row matches, where SUM would give NULL.
  list.totals = {QStringLiteral("TOTAL(\"payments\".\"amount\") AS \"sum_amount\"")};
  list.tables = {QStringLiteral("payments"), QStringLiteral("parties")};
  list.mainTable = QStringLiteral("payments");
  // The `?` is filled from fixedArgs, so the two must be changed together.
  list.fixedWhere = QStringLiteral("\"payments\".\"type\" = ?");
  list.fixedArgs = {type};
  return std::make_unique<ListSource>(db, std::move(list));
}

PaymentEntry paymentEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Payment>(row), optionalText(row, QStringLiteral("party_name"))};
}

// Built like the payment list, but both the period and the order go by due date: a cheque due in
// three months stands above one due tomorrow, whichever was entered first.
std::unique_ptr<ListSource> chequeListSource(data::AppDatabase& db, const QString& direction) {
  ListDefinition list;
  list.from = QStringLiteral("\"cheques\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"cheques\".\"party_id\"");
  list.idColumn = QStringLiteral("\"cheques\".\"id\"");
  list.select = recordColumns<data::Cheque>();
  list.select << kPartyName;
  list.searchColumns = {QStringLiteral("\"parties\".\"name\""), QStringLiteral("\"cheques\".\"bank_name\""),
                        QStringLiteral("\"cheques\".\"cheque_number\"")};
  list.dateColumn = QStringLiteral("\"cheques\".\"due_date\"");
  list.order = {{QStringLiteral("\"cheques\".\"due_date\""), true}};
  list.totals = {QStringLiteral("TOTAL(\"cheques\".\"amount\") AS \"sum_amount\"")};
  list.tables = {QStringLiteral("cheques"), QStringLiteral("parties")};
  list.mainTable = QStringLiteral("cheques");
  list.fixedWhere = QStringLiteral("\"cheques\".\"direction\" = ?");
  list.fixedArgs = {direction};
  return std::make_unique<ListSource>(db, std::move(list));
}

ChequeEntry chequeEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Cheque>(row), optionalText(row, QStringLiteral("party_name"))};
}

// Direction matters only for a cleared cheque: "out" reads as paid, and any other direction, not
// just "in", as collected.
QString chequeStatusLabel(const QString& status, const QString& direction) {
  if (status == QLatin1String("pending")) return QStringLiteral("در جریان");
  if (status == QLatin1String("cleared"))
    return direction == QLatin1String("out") ? QStringLiteral("پرداخت شده") : QStringLiteral("وصول شده");
  if (status == QLatin1String("bounced")) return QStringLiteral("برگشتی");
  if (status == QLatin1String("canceled")) return QStringLiteral("باطل");
  return status;
}

std::unique_ptr<ListSource> cashboxListSource(data::AppDatabase& db) {
  ListDefinition list;
  // The connection's running totals give every box its balance without a pass over the movements.
  list.from = QStringLiteral(
                  "\"cashboxes\" LEFT OUTER JOIN \"temp\".\"%1\" AS \"balances\" "
                  "ON \"balances\".\"cashbox_id\" = \"cashboxes\".\"id\"")
                  .arg(QLatin1String(data::AppDatabase::kCashboxTotals));
  // Rows can be counted without the join: it is an outer join, so it drops no box, and the search
  // columns all belong to "cashboxes". This holds as long as the totals have at most one row per
  // box.
  list.countFrom = QStringLiteral("\"cashboxes\"");
  // Refreshes the running totals before they are joined, or the balances could lag behind the
  // movements. The lambda keeps a reference to `db`, which must therefore outlive the list source.
  list.beforeRead = [&db] { db.freshCashboxTotals(); };
  list.idColumn = QStringLiteral("\"cashboxes\".\"id\"");
  list.select = recordColumns<data::Cashbox>();
  // A box without a row in the totals shows 0.0 instead of NULL.
  list.select << QStringLiteral("COALESCE(\"balances\".\"balance\", 0.0) AS \"balance\"");
  list.searchColumns = {QStringLiteral("\"cashboxes\".\"name\""), QStringLiteral("\"cashboxes\".\"type\"")};
  // "cashbox_transactions" is named although `from` does not mention it: the balances derive from
  // it, so a new deposit changes this list without touching "cashboxes".
  list.tables = {QStringLiteral("cashboxes"), QStringLiteral("cashbox_transactions")};
  return std::make_unique<ListSource>(db, std::move(list));
}

CashboxEntry cashboxEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Cashbox>(row), row.doubleValue(QStringLiteral("balance"))};
}

// The join tests source_type as well as source_id because ids are only unique within their own
// table: a movement that came from income 7 would otherwise show the party of payment 7.
std::unique_ptr<ListSource> cashboxMovementListSource(data::AppDatabase& db, qint64 cashboxId) {
  ListDefinition list;
  list.from = QStringLiteral(
      "\"cashbox_transactions\" LEFT OUTER JOIN \"payments\" ON \"cashbox_transactions\".\"source_type\" = 'payment' "
      "AND \"payments\".\"id\" = \"cashbox_transactions\".\"source_id\" "
      "LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"payments\".\"party_id\"");
  list.idColumn = QStringLiteral("\"cashbox_transactions\".\"id\"");
  list.select = recordColumns<data::CashboxTransaction>();
  list.select << kPartyName;
  list.searchColumns = {QStringLiteral("\"cashbox_transactions\".\"note\""), QStringLiteral("\"parties\".\"name\"")};
  list.dateColumn = QStringLiteral("\"cashbox_transactions\".\"date\"");
  list.order = {{QStringLiteral("\"cashbox_transactions\".\"date\""), true}};
  // With a deposit of 500, a withdrawal of 200 and a row of some other type for 50, these give
  // 500, 200 and a movement of 300; the 50 enters none of them. In the balance subquery, MAX
  // without grouping returns one row even when the box has no totals, and COALESCE turns its NULL
  // into 0.0.
  list.totals = {
      QStringLiteral("TOTAL(CASE WHEN \"cashbox_transactions\".\"type\" = 'deposit' THEN \"cashbox_transactions\".\"amount\" "
                     "ELSE 0 END) AS \"sum_deposit\""),
      QStringLiteral("TOTAL(CASE WHEN \"cashbox_transactions\".\"type\" = 'withdraw' THEN "
                     "\"cashbox_transactions\".\"amount\" ELSE 0 END) AS \"sum_withdraw\""),
      QStringLiteral("TOTAL(CASE \"cashbox_transactions\".\"type\" WHEN 'deposit' THEN \"cashbox_transactions\".\"amount\" "
                     "WHEN 'withdraw' THEN -\"cashbox_transactions\".\"amount\" ELSE 0 END) AS \"movement\""),
      // The box's balance, whatever period is shown, from the connection's running totals the
      // cashbox list reads too, so the two screens never disagree.
      QStringLiteral("(SELECT COALESCE(MAX(\"b\".\"balance\"), 0.0) FROM \"temp\".\"%1\" AS \"b\" "
                     "WHERE \"b\".\"cashbox_id\" = ?) AS \"balance\"")
          .arg(QLatin1String(data::AppDatabase::kCashboxTotals))};
  // Fills the `?` inside the balance subquery. The one in fixedWhere has its own argument, which
  // is why the id is given twice.
  list.totalsArgs = {cashboxId};
  list.beforeRead = [&db] { db.freshCashboxTotals(); };
  list.tables = {QStringLiteral("cashbox_transactions"), QStringLiteral("payments"), QStringLiteral("parties")};
  list.mainTable = QStringLiteral("cashbox_transactions");
  list.fixedWhere = QStringLiteral("\"cashbox_transactions\".\"cashbox_id\" = ?");
  list.fixedArgs = {cashboxId};
  return std::make_unique<ListSource>(db, std::move(list));
}

CashboxMovementEntry cashboxMovementEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::CashboxTransaction>(row), optionalText(row, QStringLiteral("party_name"))};
}

// The figures are placed by position and all four are doubles, so a changed order here or in the
// struct would still compile and show wrong numbers.
CashboxMovementTotals cashboxMovementTotalsOf(const data::SqlRow& totals) {
  return {totals.doubleValue(QStringLiteral("sum_deposit")), totals.doubleValue(QStringLiteral("sum_withdraw")),
          totals.doubleValue(QStringLiteral("movement")), totals.doubleValue(QStringLiteral("balance"))};
}

// Any type but "deposit" is worded as a withdrawal, even one that the totals count on neither
// side.
QString cashboxMovementLabel(const CashboxMovementEntry& entry) {
  const bool deposit = entry.transaction.type == QLatin1String("deposit");
  if (entry.partyName)
    return (deposit ? QStringLiteral("واریزی از طرف ") : QStringLiteral("پرداختی به ")) + *entry.partyName;
  return deposit ? QStringLiteral("واریز") : QStringLiteral("برداشت");
}

// One definition serves both tables, since they share the columns used here. The table name can't
// be bound as an argument, so it is spliced in, but it only ever comes from the two literals
// below. `t` is the quoted form for SQL; `tables` and `mainTable` take the bare name.
std::unique_ptr<ListSource> moneyMovementListSource(data::AppDatabase& db, MoneyMovementKind kind) {
  const bool income = kind == MoneyMovementKind::Income;
  const QString table = income ? QStringLiteral("incomes") : QStringLiteral("expenses");
  const QString t = QLatin1Char('"') + table + QLatin1Char('"');
  ListDefinition list;
  // An outer join, so that an entry whose cashbox is gone stays in the list, without a cashbox
  // name.
  list.from = t + QStringLiteral(" LEFT OUTER JOIN \"cashboxes\" ON \"cashboxes\".\"id\" = ") + t +
              QStringLiteral(".\"cashbox_id\"");
  list.idColumn = t + QStringLiteral(".\"id\"");
  list.select = income ? recordColumns<data::Income>() : recordColumns<data::Expense>();
  list.select << QStringLiteral("\"cashboxes\".\"name\" AS \"cashbox_name\"");
  list.searchColumns = {t + QStringLiteral(".\"title\""), t + QStringLiteral(".\"category\""),
                        t + QStringLiteral(".\"note\"")};
  list.order = {{t + QStringLiteral(".\"date\""), true}};
  list.totals = {QStringLiteral("TOTAL(") + t + QStringLiteral(".\"amount\") AS \"sum_amount\"")};
  list.tables = {table, QStringLiteral("cashboxes")};
  list.mainTable = table;
  return std::make_unique<ListSource>(db, std::move(list));
}

MoneyMovementEntry moneyMovementEntryOf(const data::SqlRow& row) {
  // Incomes and expenses share their columns, so both read back as the same record.
  return {recordOfListRow<data::Income>(row), optionalText(row, QStringLiteral("cashbox_name"))};
}

}  // namespace kalvora::state
