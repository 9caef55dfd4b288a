// Row records and companions of the twelve tables, with their one description each.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "data/table.h"

namespace kalvora::data {

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;
using OptDate = std::optional<QDateTime>;

// One field name yields its own text and the member pointers into both structs, so a row and its
// companion must spell the member alike or the code does not compile. The options are variadic
// because the preprocessor splits ColumnOptions{nullptr, "UNIQUE"} at its comma despite the
// braces, and __VA_ARGS__ puts the pieces back together. The ## drops the comma before them when a
// column has no options.
#define KALVORA_COL(Row, Comp, name, field, ...) column(name, #field, &Row::field, &Comp::field, ##__VA_ARGS__)

// The first member is the column's default as SQL text, nullptr for none; the second is its
// constraint text. AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new row.
inline constexpr ColumnOptions kKey{nullptr, "PRIMARY KEY AUTOINCREMENT"};
// Defaults are SQL source, so a number stands bare while a text brings its own single quotes, as
// 'sale' does for an invoice's type.
inline constexpr ColumnOptions kZero{"0.0"};
// The SQL side of the true that isActive starts with in the records; change both together, or a
// record made in memory and a row inserted without the column would differ.
inline constexpr ColumnOptions kTrue{"1"};
inline constexpr ColumnOptions kNow{kNowDefault};

// ---- users ----
struct User {
  // Ids numbered by AUTOINCREMENT start at 1, so the 0 of a record made in memory is not one of
  // them.
  qint64 id = 0;
  QString username;
  QString passwordHash;
  QString role;
  bool isActive = true;
  // An optional text keeps "no answer" apart from an empty one: std::nullopt and "" are unequal,
  // to operator== too.
  OptText securityQuestion;
  OptText securityAnswerHash;
  // Compares every member, the id included, so the same data under two ids is unequal.
  bool operator==(const User&) const = default;
};
// Mirrors User member by member, each type wrapped in Value, and Row leads generic code from the
// companion back to its record. A new column needs a member here, one in User and an entry in
// columns(), which ties the two together.
struct UsersCompanion {
  using Row = User;
  Value<qint64> id;
  Value<QString> username, passwordHash, role;
  Value<bool> isActive;
  Value<OptText> securityQuestion, securityAnswerHash;
};
// Selects the table by the record's type at compile time. The server's schema is written from
// these descriptions too, so a name, default or constraint changed here reaches further than the
// reading and writing of rows.
template <>
struct TableTraits<User> {
  static const char* name() { return "users"; }
  static const auto& columns() {
    using R = User;
    using C = UsersCompanion;
    // Built on the first call and shared by reference afterwards; the language makes that first
    // call thread-safe. It is a tuple because pointers to a qint64, a QString and a bool member
    // have different types.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "username", username, ColumnOptions{nullptr, "UNIQUE"}),
        KALVORA_COL(R, C, "password_hash", passwordHash), KALVORA_COL(R, C, "role", role),
        KALVORA_COL(R, C, "is_active", isActive, kTrue), KALVORA_COL(R, C, "security_question", securityQuestion),
        KALVORA_COL(R, C, "security_answer_hash", securityAnswerHash));
    return cols;
  }
};

// ---- products ----
struct Product {
  qint64 id = 0;
  OptText code;
  QString name;
  OptText category;
  // The same word is the SQL default of unit below, so a Product made in memory and a row inserted
  // without a unit agree; keep the two in step.
  QString unit = QStringLiteral("عدد");
  double buyPrice = 0.0;
  double sellPrice = 0.0;
  double stockQty = 0.0;
  bool isActive = true;
  OptText imagePath;
  // Prices and stock are compared as exact doubles: a buyPrice of 0.1 + 0.2 is not equal to one of
  // 0.3.
  bool operator==(const Product&) const = default;
};
struct ProductsCompanion {
  using Row = Product;
  Value<qint64> id;
  Value<OptText> code;
  Value<QString> name;
  Value<OptText> category;
  Value<QString> unit;
  Value<double> buyPrice, sellPrice, stockQty;
  Value<bool> isActive;
  Value<OptText> imagePath;
};
template <>
struct TableTraits<Product> {
  static const char* name() { return "products"; }
  static const auto& columns() {
    using R = Product;
    using C = ProductsCompanion;
    // code has no UNIQUE, unlike username in users, so this description does not keep two products
    // from sharing one.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "code", code), KALVORA_COL(R, C, "name", name),
        KALVORA_COL(R, C, "category", category), KALVORA_COL(R, C, "unit", unit, ColumnOptions{"'عدد'"}),
        KALVORA_COL(R, C, "buy_price", buyPrice, kZero), KALVORA_COL(R, C, "sell_price", sellPrice, kZero),
        KALVORA_COL(R, C, "stock_qty", stockQty, kZero), KALVORA_COL(R, C, "is_active", isActive, kTrue),
        KALVORA_COL(R, C, "image_path", imagePath));
    return cols;
  }
};

// ---- store_infos ----
struct StoreInfo {
  qint64 id = 0;
  QString storeName;
  // All seven can be absent, which is not the same as blank; only the store's name is a plain
  // text.
  OptText managerName, address, phone, mobile, email, logoPath, invoicePdfDir;
  bool operator==(const StoreInfo&) const = default;
};
struct StoreInfosCompanion {
  using Row = StoreInfo;
  Value<qint64> id;
  Value<QString> storeName;
  Value<OptText> managerName, address, phone, mobile, email, logoPath, invoicePdfDir;
};
template <>
struct TableTraits<StoreInfo> {
  static const char* name() { return "store_infos"; }
  static const auto& columns() {
    using R = StoreInfo;
    using C = StoreInfosCompanion;
    // Apart from the key no column has a constraint, so nothing in this description holds the
    // table to a single row.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "store_name", storeName),
        KALVORA_COL(R, C, "manager_name", managerName), KALVORA_COL(R, C, "address", address),
        KALVORA_COL(R, C, "phone", phone), KALVORA_COL(R, C, "mobile", mobile), KALVORA_COL(R, C, "email", email),
        KALVORA_COL(R, C, "logo_path", logoPath), KALVORA_COL(R, C, "invoice_pdf_dir", invoicePdfDir));
    return cols;
  }
};

// ---- parties ----
struct Party {
  qint64 id = 0;
  OptText code;
  QString name;
  // Starts as an empty text and has no SQL default below, unlike an invoice's type, so whoever
  // creates a party has to choose it.
  QString type;
  OptText phone, mobile, address, nationalCode, note;
  // Debit and credit are two amounts, not one signed balance, and nothing here nets them: 500 and
  // 200 stay 500 and 200.
  double openingDebit = 0.0;
  double openingCredit = 0.0;
  bool isActive = true;
  bool operator==(const Party&) const = default;
};
struct PartiesCompanion {
  using Row = Party;
  Value<qint64> id;
  Value<OptText> code;
  Value<QString> name, type;
  Value<OptText> phone, mobile, address, nationalCode, note;
  Value<double> openingDebit, openingCredit;
  Value<bool> isActive;
};
template <>
struct TableTraits<Party> {
  static const char* name() { return "parties"; }
  static const auto& columns() {
    using R = Party;
    using C = PartiesCompanion;
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "code", code), KALVORA_COL(R, C, "name", name),
        KALVORA_COL(R, C, "type", type), KALVORA_COL(R, C, "phone", phone), KALVORA_COL(R, C, "mobile", mobile),
        KALVORA_COL(R, C, "address", address), KALVORA_COL(R, C, "national_code", nationalCode),
        KALVORA_COL(R, C, "note", note), KALVORA_COL(R, C, "opening_debit", openingDebit, kZero),
        KALVORA_COL(R, C, "opening_credit", openingCredit, kZero), KALVORA_COL(R, C, "is_active", isActive, kTrue));
    return cols;
  }
};

// ---- invoices ----
struct Invoice {
  qint64 id = 0;
  QString type = QStringLiteral("sale");
  // Must be set before the invoice is stored: party_id references parties, and an enforced foreign
  // key refuses an id without a row, which 0 is under automatic numbering.
  qint64 partyId = 0;
  // A default QDateTime is invalid, not the present moment. The kNow default belongs to the column
  // and acts only when an insert leaves the date out.
  QDateTime date;
  bool isCredit = false;
  double totalAmount = 0.0;
  double discountAmount = 0.0;
  double taxPercent = 0.0;
  double paidAmount = 0.0;
  OptText note;
  bool operator==(const Invoice&) const = default;
};
struct InvoicesCompanion {
  using Row = Invoice;
  Value<qint64> id;
  Value<QString> type;
  Value<qint64> partyId;
  Value<QDateTime> date;
  Value<bool> isCredit;
  Value<double> totalAmount, discountAmount, taxPercent, paidAmount;
  Value<OptText> note;
};
template <>
struct TableTraits<Invoice> {
  static const char* name() { return "invoices"; }
  static const auto& columns() {
    using R = Invoice;
    using C = InvoicesCompanion;
    // The defaults repeat what Invoice starts with: 'sale', 0 for false and 0.0 for the four
    // figures. date is the exception, being invalid in memory but filled by the column.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "type", type, ColumnOptions{"'sale'"}),
        KALVORA_COL(R, C, "party_id", partyId, ColumnOptions{nullptr, "REFERENCES parties (id)"}),
        KALVORA_COL(R, C, "date", date, kNow), KALVORA_COL(R, C, "is_credit", isCredit, ColumnOptions{"0"}),
        KALVORA_COL(R, C, "total_amount", totalAmount, kZero),
        KALVORA_COL(R, C, "discount_amount", discountAmount, kZero),
        KALVORA_COL(R, C, "tax_percent", taxPercent, kZero), KALVORA_COL(R, C, "paid_amount", paidAmount, kZero),
        KALVORA_COL(R, C, "note", note));
    return cols;
  }
};

// ---- invoice_items ----
struct InvoiceItem {
  qint64 id = 0;
  qint64 invoiceId = 0;
  qint64 productId = 0;
  // This and the two figures below start at 0.0 in memory but have no SQL default, unlike an
  // invoice's amounts, so an insert that leaves one out gets no zero from the database.
  double qty = 0.0;
  double unitPrice = 0.0;
  // Stored as a column of its own; nothing in the record recomputes it when qty or unitPrice
  // changes.
  double lineTotal = 0.0;
  bool operator==(const InvoiceItem&) const = default;
};
struct InvoiceItemsCompanion {
  using Row = InvoiceItem;
  Value<qint64> id, invoiceId, productId;
  Value<double> qty, unitPrice, lineTotal;
};
template <>
struct TableTraits<InvoiceItem> {
  static const char* name() { return "invoice_items"; }
  static const auto& columns() {
    using R = InvoiceItem;
    using C = InvoiceItemsCompanion;
    // Where foreign keys are enforced, an item can be stored only after its invoice and product.
    // No ON DELETE action is given, so an invoice or product cannot be deleted while items still
    // point to it.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey),
        KALVORA_COL(R, C, "invoice_id", invoiceId, ColumnOptions{nullptr, "REFERENCES invoices (id)"}),
        KALVORA_COL(R, C, "product_id", productId, ColumnOptions{nullptr, "REFERENCES products (id)"}),
        KALVORA_COL(R, C, "qty", qty), KALVORA_COL(R, C, "unit_price", unitPrice),
        KALVORA_COL(R, C, "line_total", lineTotal));
    return cols;
  }
};

// ---- payments ----
struct Payment {
  qint64 id = 0;
  qint64 partyId = 0;
  QDateTime date;
  double amount = 0.0;
  QString type;
  OptText note;
  bool operator==(const Payment&) const = default;
};
struct PaymentsCompanion {
  using Row = Payment;
  Value<qint64> id, partyId;
  Value<QDateTime> date;
  Value<double> amount;
  Value<QString> type;
  Value<OptText> note;
};
template <>
struct TableTraits<Payment> {
  static const char* name() { return "payments"; }
  static const auto& columns() {
    using R = Payment;
    using C = PaymentsCompanion;
    // amount falls back to 0.0 in SQL, but type has no default, so a payment's kind has to come
    // from the insert.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey),
        KALVORA_COL(R, C, "party_id", partyId, ColumnOptions{nullptr, "REFERENCES parties (id)"}),
        KALVORA_COL(R, C, "date", date, kNow), KALVORA_COL(R, C, "amount", amount, kZero),
        KALVORA_COL(R, C, "type", type), KALVORA_COL(R, C, "note", note));
    return cols;
  }
};

// ---- cashboxes ----
struct Cashbox {
  qint64 id = 0;
  QString name;
  // Optional, unlike the type of a party or a payment: a cashbox may have none.
  OptText type;
  OptText description;
  bool isActive = true;
  bool operator==(const Cashbox&) const = default;
};
struct CashboxesCompanion {
  using Row = Cashbox;
  Value<qint64> id;
  Value<QString> name;
  Value<OptText> type, description;
  Value<bool> isActive;
};
template <>
struct TableTraits<Cashbox> {
  static const char* name() { return "cashboxes"; }
  static const auto& columns() {
    using R = Cashbox;
    using C = CashboxesCompanion;
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "name", name), KALVORA_COL(R, C, "type", type),
        KALVORA_COL(R, C, "description", description), KALVORA_COL(R, C, "is_active", isActive, kTrue));
    return cols;
  }
};

// ---- cashbox_transactions ----
struct CashboxTransaction {
  qint64 id = 0;
  qint64 cashboxId = 0;
  QDateTime date;
  double amount = 0.0;
  QString type;
  OptText sourceType;
  // Carries no REFERENCES below, unlike cashboxId, so the database does not check that it points
  // to an existing row. Code that deletes or renumbers such rows gets no error from here.
  OptInt sourceId;
  OptText note;
  bool operator==(const CashboxTransaction&) const = default;
};
struct CashboxTransactionsCompanion {
  using Row = CashboxTransaction;
  Value<qint64> id, cashboxId;
  Value<QDateTime> date;
  Value<double> amount;
  Value<QString> type;
  Value<OptText> sourceType;
  Value<OptInt> sourceId;
  Value<OptText> note;
};
template <>
struct TableTraits<CashboxTransaction> {
  static const char* name() { return "cashbox_transactions"; }
  static const auto& columns() {
    using R = CashboxTransaction;
    using C = CashboxTransactionsCompanion;
    // amount has no SQL default here, while the one in payments falls back to 0.0.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey),
        KALVORA_COL(R, C, "cashbox_id", cashboxId, ColumnOptions{nullptr, "REFERENCES cashboxes (id)"}),
        KALVORA_COL(R, C, "date", date, kNow), KALVORA_COL(R, C, "amount", amount), KALVORA_COL(R, C, "type", type),
        KALVORA_COL(R, C, "source_type", sourceType), KALVORA_COL(R, C, "source_id", sourceId),
        KALVORA_COL(R, C, "note", note));
    return cols;
  }
};

// ---- cheques ----
struct Cheque {
  qint64 id = 0;
  qint64 partyId = 0;
  // For an optional foreign key, "none" must be std::nullopt: SQL does not check a NULL, but a 0
  // would be looked up as an id and refused where keys are enforced. The same holds for cashboxId
  // and paymentId.
  OptInt invoiceId;
  QString direction;
  double amount = 0.0;
  QDateTime issueDate;
  // Both dates start invalid in memory, but only issue_date has a column default; an insert
  // without a due date gets none from the database.
  QDateTime dueDate;
  OptText bankName, branchName, chequeNumber, accountOwner;
  // Also the SQL default of status, so the two texts must stay the same.
  QString status = QStringLiteral("pending");
  OptInt cashboxId;
  // Absence is std::nullopt, not an invalid QDateTime; the two are different values to operator==.
  OptDate clearedDate;
  OptInt paymentId;
  OptText note;
  bool operator==(const Cheque&) const = default;
};
struct ChequesCompanion {
  using Row = Cheque;
  Value<qint64> id, partyId;
  Value<OptInt> invoiceId;
  Value<QString> direction;
  Value<double> amount;
  Value<QDateTime> issueDate, dueDate;
  Value<OptText> bankName, branchName, chequeNumber, accountOwner;
  Value<QString> status;
  Value<OptInt> cashboxId;
  Value<OptDate> clearedDate;
  Value<OptInt> paymentId;
  Value<OptText> note;
};
template <>
struct TableTraits<Cheque> {
  static const char* name() { return "cheques"; }
  static const auto& columns() {
    using R = Cheque;
    using C = ChequesCompanion;
    // Refers to parties, invoices, cashboxes and payments. PostgreSQL requires a referenced table
    // to exist at CREATE TABLE, so cheques has to be created after all four.
    static const auto cols = std::make_tuple(
        KALVORA_COL(R, C, "id", id, kKey),
        KALVORA_COL(R, C, "party_id", partyId, ColumnOptions{nullptr, "REFERENCES parties (id)"}),
        KALVORA_COL(R, C, "invoice_id", invoiceId, ColumnOptions{nullptr, "REFERENCES invoices (id)"}),
        KALVORA_COL(R, C, "direction", direction), KALVORA_COL(R, C, "amount", amount),
        KALVORA_COL(R, C, "issue_date", issueDate, kNow), KALVORA_COL(R, C, "due_date", dueDate),
        KALVORA_COL(R, C, "bank_name", bankName), KALVORA_COL(R, C, "branch_name", branchName),
        KALVORA_COL(R, C, "cheque_number", chequeNumber), KALVORA_COL(R, C, "account_owner", accountOwner),
        KALVORA_COL(R, C, "status", status, ColumnOptions{"'pending'"}),
        KALVORA_COL(R, C, "cashbox_id", cashboxId, ColumnOptions{nullptr, "REFERENCES cashboxes (id)"}),
        KALVORA_COL(R, C, "cleared_date", clearedDate),
        KALVORA_COL(R, C, "payment_id", paymentId, ColumnOptions{nullptr, "REFERENCES payments (id)"}),
        KALVORA_COL(R, C, "note", note));
    return cols;
  }
};

// ---- expenses and incomes (same columns) ----
struct Expense {
  qint64 id = 0;
  QDateTime date;
  QString title;
  OptText category;
  double amount = 0.0;
  qint64 cashboxId = 0;
  OptText note;
  bool operator==(const Expense&) const = default;
};
struct ExpensesCompanion {
  using Row = Expense;
  Value<qint64> id;
  Value<QDateTime> date;
  Value<QString> title;
  Value<OptText> category;
  Value<double> amount;
  Value<qint64> cashboxId;
  Value<OptText> note;
};
// Has the members of Expense but is a type of its own, because TableTraits finds the table by
// type: one shared struct could not lead to both expenses and incomes.
struct Income {
  qint64 id = 0;
  QDateTime date;
  QString title;
  OptText category;
  double amount = 0.0;
  qint64 cashboxId = 0;
  OptText note;
  bool operator==(const Income&) const = default;
};
struct IncomesCompanion {
  using Row = Income;
  Value<qint64> id;
  Value<QDateTime> date;
  Value<QString> title;
  Value<OptText> category;
  Value<double> amount;
  Value<qint64> cashboxId;
  Value<OptText> note;
};

// Holds the column list once for both tables, so a column added here needs a member in all four
// structs above. Each pair of R and C gets its own static tuple, since pointers into Expense and
// into Income are different types.
template <class R, class C>
const auto& moneyMovementColumns() {
  static const auto cols = std::make_tuple(
      KALVORA_COL(R, C, "id", id, kKey), KALVORA_COL(R, C, "date", date, kNow), KALVORA_COL(R, C, "title", title),
      KALVORA_COL(R, C, "category", category), KALVORA_COL(R, C, "amount", amount),
      KALVORA_COL(R, C, "cashbox_id", cashboxId, ColumnOptions{nullptr, "REFERENCES cashboxes (id)"}),
      KALVORA_COL(R, C, "note", note));
  return cols;
}
template <>
struct TableTraits<Expense> {
  static const char* name() { return "expenses"; }
  // Names the row and companion as a pair; crossing Expense with IncomesCompanion would still
  // compile, as the member names are the same, but would bind the wrong struct.
  static const auto& columns() { return moneyMovementColumns<Expense, ExpensesCompanion>(); }
};
template <>
struct TableTraits<Income> {
  static const char* name() { return "incomes"; }
  static const auto& columns() { return moneyMovementColumns<Income, IncomesCompanion>(); }
};

#undef KALVORA_COL

}  // namespace kalvora::data
