#include "state/money_lists.h"

#include "data/app_database.h"

namespace kalvora::state {

namespace {

std::optional<QString> optionalText(const data::SqlRow& row, const QString& name) {
  if (row.isNull(name)) return std::nullopt;
  return row.textValue(name);
}

const QString kPartyName = QStringLiteral("\"parties\".\"name\" AS \"party_name\"");

}  // namespace

std::unique_ptr<ListSource> paymentListSource(data::AppDatabase& db, const QString& type) {
  ListSpec spec;
  spec.from = QStringLiteral("\"payments\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"payments\".\"party_id\"");
  spec.idColumn = QStringLiteral("\"payments\".\"id\"");
  spec.select = recordColumns<data::Payment>();
  spec.select << kPartyName;
  // The amount is searched as the whole number a user would type, without separators.
  spec.searchColumns = {QStringLiteral("\"parties\".\"name\""), QStringLiteral("\"payments\".\"note\""),
                        QStringLiteral("CAST(CAST(ROUND(\"payments\".\"amount\") AS INTEGER) AS TEXT)")};
  spec.dateColumn = QStringLiteral("\"payments\".\"date\"");
  spec.order = {{QStringLiteral("\"payments\".\"date\""), true}};
  spec.totals = {QStringLiteral("TOTAL(\"payments\".\"amount\") AS \"sum_amount\"")};
  spec.tables = {QStringLiteral("payments"), QStringLiteral("parties")};
  spec.mainTable = QStringLiteral("payments");
  spec.fixedWhere = QStringLiteral("\"payments\".\"type\" = ?");
  spec.fixedArgs = {type};
  return std::make_unique<ListSource>(db, std::move(spec));
}

PaymentEntry paymentEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Payment>(row), optionalText(row, QStringLiteral("party_name"))};
}

std::unique_ptr<ListSource> chequeListSource(data::AppDatabase& db, const QString& direction) {
  ListSpec spec;
  spec.from = QStringLiteral("\"cheques\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"cheques\".\"party_id\"");
  spec.idColumn = QStringLiteral("\"cheques\".\"id\"");
  spec.select = recordColumns<data::Cheque>();
  spec.select << kPartyName;
  spec.searchColumns = {QStringLiteral("\"parties\".\"name\""), QStringLiteral("\"cheques\".\"bank_name\""),
                        QStringLiteral("\"cheques\".\"cheque_number\"")};
  spec.dateColumn = QStringLiteral("\"cheques\".\"due_date\"");
  spec.order = {{QStringLiteral("\"cheques\".\"due_date\""), true}};
  spec.totals = {QStringLiteral("TOTAL(\"cheques\".\"amount\") AS \"sum_amount\"")};
  spec.tables = {QStringLiteral("cheques"), QStringLiteral("parties")};
  spec.mainTable = QStringLiteral("cheques");
  spec.fixedWhere = QStringLiteral("\"cheques\".\"direction\" = ?");
  spec.fixedArgs = {direction};
  return std::make_unique<ListSource>(db, std::move(spec));
}

ChequeEntry chequeEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Cheque>(row), optionalText(row, QStringLiteral("party_name"))};
}

QString chequeStatusLabel(const QString& status, const QString& direction) {
  if (status == QLatin1String("pending")) return QStringLiteral("در جریان");
  if (status == QLatin1String("cleared"))
    return direction == QLatin1String("out") ? QStringLiteral("پرداخت شده") : QStringLiteral("وصول شده");
  if (status == QLatin1String("bounced")) return QStringLiteral("برگشتی");
  if (status == QLatin1String("canceled")) return QStringLiteral("باطل");
  return status;
}

std::unique_ptr<ListSource> cashboxListSource(data::AppDatabase& db) {
  ListSpec spec;
  // One grouped pass gives every box its balance; the (cashbox_id, type, amount) index covers it.
  spec.from = QStringLiteral(
      "\"cashboxes\" LEFT OUTER JOIN (SELECT \"cashbox_id\", "
      "TOTAL(CASE \"type\" WHEN 'deposit' THEN \"amount\" WHEN 'withdraw' THEN -\"amount\" ELSE 0 END) AS \"balance\" "
      "FROM \"cashbox_transactions\" GROUP BY \"cashbox_id\") AS \"balances\" "
      "ON \"balances\".\"cashbox_id\" = \"cashboxes\".\"id\"");
  spec.idColumn = QStringLiteral("\"cashboxes\".\"id\"");
  spec.select = recordColumns<data::Cashbox>();
  spec.select << QStringLiteral("COALESCE(\"balances\".\"balance\", 0.0) AS \"balance\"");
  spec.searchColumns = {QStringLiteral("\"cashboxes\".\"name\""), QStringLiteral("\"cashboxes\".\"type\"")};
  spec.tables = {QStringLiteral("cashboxes"), QStringLiteral("cashbox_transactions")};
  return std::make_unique<ListSource>(db, std::move(spec));
}

CashboxEntry cashboxEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::Cashbox>(row), row.doubleValue(QStringLiteral("balance"))};
}

std::unique_ptr<ListSource> cashboxMovementListSource(data::AppDatabase& db, qint64 cashboxId) {
  ListSpec spec;
  spec.from = QStringLiteral(
      "\"cashbox_transactions\" LEFT OUTER JOIN \"payments\" ON \"cashbox_transactions\".\"source_type\" = 'payment' "
      "AND \"payments\".\"id\" = \"cashbox_transactions\".\"source_id\" "
      "LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"payments\".\"party_id\"");
  spec.idColumn = QStringLiteral("\"cashbox_transactions\".\"id\"");
  spec.select = recordColumns<data::CashboxTransaction>();
  spec.select << kPartyName;
  spec.searchColumns = {QStringLiteral("\"cashbox_transactions\".\"note\""), QStringLiteral("\"parties\".\"name\"")};
  spec.dateColumn = QStringLiteral("\"cashbox_transactions\".\"date\"");
  spec.order = {{QStringLiteral("\"cashbox_transactions\".\"date\""), true}};
  spec.totals = {
      QStringLiteral("TOTAL(CASE WHEN \"cashbox_transactions\".\"type\" = 'deposit' THEN \"cashbox_transactions\".\"amount\" "
                     "ELSE 0 END) AS \"sum_deposit\""),
      QStringLiteral("TOTAL(CASE WHEN \"cashbox_transactions\".\"type\" = 'withdraw' THEN "
                     "\"cashbox_transactions\".\"amount\" ELSE 0 END) AS \"sum_withdraw\"")};
  spec.tables = {QStringLiteral("cashbox_transactions"), QStringLiteral("payments"), QStringLiteral("parties")};
  spec.mainTable = QStringLiteral("cashbox_transactions");
  spec.fixedWhere = QStringLiteral("\"cashbox_transactions\".\"cashbox_id\" = ?");
  spec.fixedArgs = {cashboxId};
  return std::make_unique<ListSource>(db, std::move(spec));
}

CashboxMovementEntry cashboxMovementEntryOf(const data::SqlRow& row) {
  return {recordOfListRow<data::CashboxTransaction>(row), optionalText(row, QStringLiteral("party_name"))};
}

QString cashboxMovementLabel(const CashboxMovementEntry& entry) {
  const bool deposit = entry.transaction.type == QLatin1String("deposit");
  if (entry.partyName)
    return (deposit ? QStringLiteral("واریزی از طرف ") : QStringLiteral("پرداختی به ")) + *entry.partyName;
  return deposit ? QStringLiteral("واریز") : QStringLiteral("برداشت");
}

std::unique_ptr<ListSource> moneyMovementListSource(data::AppDatabase& db, MoneyMovementKind kind) {
  const bool income = kind == MoneyMovementKind::Income;
  const QString table = income ? QStringLiteral("incomes") : QStringLiteral("expenses");
  const QString t = QLatin1Char('"') + table + QLatin1Char('"');
  ListSpec spec;
  spec.from = t + QStringLiteral(" LEFT OUTER JOIN \"cashboxes\" ON \"cashboxes\".\"id\" = ") + t +
              QStringLiteral(".\"cashbox_id\"");
  spec.idColumn = t + QStringLiteral(".\"id\"");
  spec.select = income ? recordColumns<data::Income>() : recordColumns<data::Expense>();
  spec.select << QStringLiteral("\"cashboxes\".\"name\" AS \"cashbox_name\"");
  spec.searchColumns = {t + QStringLiteral(".\"title\""), t + QStringLiteral(".\"category\""),
                        t + QStringLiteral(".\"note\"")};
  spec.order = {{t + QStringLiteral(".\"date\""), true}};
  spec.totals = {QStringLiteral("TOTAL(") + t + QStringLiteral(".\"amount\") AS \"sum_amount\"")};
  spec.tables = {table, QStringLiteral("cashboxes")};
  spec.mainTable = table;
  return std::make_unique<ListSource>(db, std::move(spec));
}

MoneyMovementEntry moneyMovementEntryOf(const data::SqlRow& row) {
  // Incomes and expenses share their columns, so both read back as the same record.
  return {recordOfListRow<data::Income>(row), optionalText(row, QStringLiteral("cashbox_name"))};
}

}  // namespace kalvora::state
