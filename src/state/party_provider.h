// PartyProvider: lists, saves and deletes parties (customers and suppliers), with their kind labels and the next free code.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"
#include "state/list_source.h"

namespace kalvora::state {

// The values the editor has already cleaned; absent texts are stored as NULL.
struct PartyInput {
  std::optional<QString> code;
  QString name;
  QString type = QStringLiteral("customer");
  std::optional<QString> phone, mobile, address, nationalCode, note;
  double openingDebit = 0;
  double openingCredit = 0;
};

class PartyProvider : public QObject {
  Q_OBJECT
 public:
  struct Kind {
    QString type;         // stored value
    QString label;        // shown on screens and printouts
    QString filterLabel;  // the list's filter chip
  };
  // "customer", "supplier", "both", in this order.
  static const std::vector<Kind>& kinds();
  // The label of a stored kind; an unknown value as it is.
  static QString kindLabel(const QString& type);

  explicit PartyProvider(data::AppDatabase& db, QObject* parent = nullptr);

  data::AppDatabase& database() const { return _db; }

  // The parties in the Persian order of names, all of them or only those whose type equals `type` exactly;
  // delivered now and after every committed change of "parties", for as long as `context` lives.
  data::LiveQuery* watchParties(std::optional<QString> type, QObject* context,
                                std::function<void(std::vector<data::Party>)> onRows);
  // The party list as the list screen reads it: in the Persian order of names, searched by name, code and
  // mobile with digits folded; a kind chip is a condition on "type" (kindCondition). Each row
  // starts with the party's columns (recordOfListRow).
  std::unique_ptr<ListSource> listSource();
  // The chip condition for a stored kind, to be bound with the kind as its one argument.
  static QString kindCondition();
  // The same list, once.
  std::vector<data::Party> parties(const std::optional<QString>& type = std::nullopt);
  // The party with that id, nothing when there is none. Throws data::DataError.
  std::optional<data::Party> partyById(qint64 id);

  // Inserts (no id) or updates the row with that id, all eleven values; "is_active" is never
  // written and nothing is checked. Returns the row's id. Throws data::DataError; emits changed().
  qint64 saveParty(std::optional<qint64> id, const PartyInput& input);
  // One DELETE by id; documents keep the id. Throws data::DataError; emits changed().
  void deleteParty(qint64 id);

  // The largest number found in the parties' codes (Persian digits made Latin, every other
  // character dropped; codes without digits skipped) plus one; 1 when there is none.
  qint64 nextFreeCode();

  // The search rule of the party list: name in lower case contains the text in lower case, or
  // code or mobile (lower case, Persian digits made Latin) contains the text made Latin.
  static bool matchesSearch(const data::Party& party, const QString& searchText);

 signals:
  void changed();

 private:
  data::AppDatabase& _db;
  std::shared_ptr<ListNameOrder> _listOrder;  // the list screens' name order, kept from the first
};

}  // namespace kalvora::state
