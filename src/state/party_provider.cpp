/*
 * Reads and writes the rows of "parties" through one borrowed AppDatabase, which must outlive the
 * provider. Reads go two ways: whole rows loaded and sorted in memory, once or again by a live
 * query, and a list definition for screens, whose order comes from an SQL collation. Writes reach
 * the database first and emit changed() after it; live queries do not depend on that signal but
 * watch the table by name.
 */
#include "state/party_provider.h"

#include <limits>

#include "core/number_utils.h"
#include "core/persian_order.h"
#include "state/list_name_order.h"

namespace kalvora::state {

using data::PartiesCompanion;
using data::Party;

const std::vector<PartyProvider::Kind>& PartyProvider::kinds() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<Kind> all{
      {QStringLiteral("customer"), QStringLiteral("مشتری"), QStringLiteral("مشتری\u200cها")},
      {QStringLiteral("supplier"), QStringLiteral("تأمین\u200cکننده"), QStringLiteral("تأمین\u200cکننده\u200cها")},
      {QStringLiteral("both"), QStringLiteral("مشتری / تأمین\u200cکننده"), QStringLiteral("هر دو")},
  };
  return all;
}

QString PartyProvider::kindLabel(const QString& type) {
  for (const Kind& k : kinds()) {
    if (k.type == type) return k.label;
  }
  return type;
}

PartyProvider::PartyProvider(data::AppDatabase& db, QObject* parent) : QObject(parent), _db(db) {}

data::LiveQuery* PartyProvider::watchParties(std::optional<QString> type, QObject* context,
                                             std::function<void(std::vector<Party>)> onRows) {
  // The callback holds `this` and calls parties() again at each delivery, so the provider must
  // outlive `context`.
  return _db.watch(
      {QStringLiteral("parties")}, [this, type = std::move(type), onRows = std::move(onRows)] { onRows(parties(type)); },
      context);
}

std::vector<Party> PartyProvider::parties(const std::optional<QString>& type) {
  // No type means an empty condition and so the whole table; a type that is present but empty
  // still filters.
  const data::Where where = type ? data::eq(QStringLiteral("type"), *type) : data::Where();
  std::vector<Party> rows = _db.select<Party>(where);
  core::sortPersian(rows, [](const Party& p) -> const QString& { return p.name; }, [](const Party& p) { return p.id; });
  return rows;
}

std::optional<Party> PartyProvider::partyById(qint64 id) {
  return _db.selectSingleOrNull<Party>(data::eq(QStringLiteral("id"), id));
}

qint64 PartyProvider::saveParty(std::optional<qint64> id, const PartyInput& input) {
  PartiesCompanion row;
  row.code = input.code;
  row.name = input.name;
  row.type = input.type;
  row.phone = input.phone;
  row.mobile = input.mobile;
  row.address = input.address;
  row.nationalCode = input.nationalCode;
  row.note = input.note;
  row.openingDebit = input.openingDebit;
  row.openingCredit = input.openingCredit;
  const qint64 savedId = _db.save(id, row);
  // A save that throws never gets here, so listeners hear only of writes that succeeded.
  emit changed();
  return savedId;
}

void PartyProvider::deleteParty(qint64 id) {
  _db.remove<Party>(data::eq(QStringLiteral("id"), id));
  emit changed();
}

qint64 PartyProvider::nextFreeCode() {
  qint64 largest = 0;
  for (const Party& party : _db.select<Party>()) {
    QString digits;
    // Digits are made Latin first because the filter below accepts only ASCII ones. With the codes
    // "A-12", "۳۰" and "x" the numbers are 12 and 30, the third is skipped, and 31 is proposed.
    // Digits on both sides of a separator join: "12-5" counts as 125.
    for (const QChar c : core::toEnglishDigits(party.code.value_or(QString()).trimmed())) {
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    if (digits.isEmpty()) continue;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A barcode-like run of digits too long for a number proposes nothing.
    if (ok && n < std::numeric_limits<qint64>::max()) largest = std::max(largest, n);
  }
  // Cannot overflow, since the loop leaves out the largest qint64 itself.
  return largest + 1;
}

std::unique_ptr<ListSource> PartyProvider::listSource() {
  ListDefinition list;
  list.from = QStringLiteral("\"parties\"");
  list.idColumn = QStringLiteral("\"parties\".\"id\"");
  list.select = recordColumns<Party>();
  list.searchColumns = {QStringLiteral("\"parties\".\"name\""), QStringLiteral("\"parties\".\"code\""),
                        QStringLiteral("\"parties\".\"mobile\"")};
  // The collation has to be registered on the connection that runs this query, or SQLite refuses
  // the statement.
  list.order = {{QStringLiteral("\"parties\".\"name\" COLLATE kalvora_persian"), false}};
  list.tables = {QStringLiteral("parties")};
  list.mainTable = QStringLiteral("parties");
  // One order kept for every list screen opened: the first sorts, the others start from it.
  if (!_listOrder) _listOrder = ListNameOrder::followed(_db, list, this);
  // `list` is moved only here, after followed() has read it.
  return std::make_unique<ListSource>(_db, std::move(list), _listOrder);
}

QString PartyProvider::kindCondition() { return QStringLiteral("\"parties\".\"type\" = ?"); }

bool PartyProvider::matchesSearch(const Party& party, const QString& searchText) {
  const QString q = searchText.trimmed().toLower();
  if (q.isEmpty()) return true;
  if (party.name.toLower().contains(q)) return true;
  // Digits are folded for code and mobile only; the name was compared with the text as typed.
  // "۰۹۱۲" becomes "0912" and finds the mobile "09121".
  const QString latin = core::toEnglishDigits(q);
  return core::toEnglishDigits(party.code.value_or(QString()).toLower()).contains(latin) ||
         core::toEnglishDigits(party.mobile.value_or(QString()).toLower()).contains(latin);
}

}  // namespace kalvora::state
