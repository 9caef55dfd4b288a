// The dashboard's search: products by name or code, parties by name, code or mobile, and
// invoices by number, a few of each kind, matched the way the lists match (kalvora_fold: case,
// Persian and Latin digits, Arabic and Persian yeh and kaf alike).
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

struct SearchHit {
  enum class Kind { Product, Party, Invoice };
  Kind kind = Kind::Product;
  qint64 id = 0;
  QString title;   // product or party name; for an invoice its party's name
  QString code;    // product or party code, as stored
  QString mobile;  // a party's mobile, as stored
  QString invoiceType;  // the stored type text of a ledger::InvoiceKind
  QDateTime date;       // an invoice's date
  bool operator==(const SearchHit&) const = default;
};

struct SearchResults {
  std::vector<SearchHit> products;
  std::vector<SearchHit> parties;
  std::vector<SearchHit> invoices;
  bool empty() const { return products.empty() && parties.empty() && invoices.empty(); }
};

inline constexpr int kSearchHitsPerKind = 5;

// Blank text finds nothing. Products and parties come by name; an invoice is found by its
// exact number, typed in Persian, Arabic-Indic or Latin digits. Codes are also found as typed on
// the Persian keyboard layout (core::foldPersianKeyboard), so a scanner's code is found whichever
// layout is on; names are matched only as typed.
SearchResults globalSearch(data::AppDatabase& db, const QString& text, int perKind = kSearchHitsPerKind);

}  // namespace kalvora::reports
