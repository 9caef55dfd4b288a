// PostingError: a posting, edit or deletion refused or failed, carrying the Persian sentence the user reads.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::ledger {

class PostingError : public std::runtime_error {
 public:
  // What kind of answer the screen gives: most refusals are plain messages, while the sale
  // screen shows the duplicate and the empty-stock answers under their own dialog titles.
  enum class Kind {
    Refused,     // a check before any write failed
    Duplicate,   // the same sale is already stored ("فاکتور تکراری")
    OutOfStock,  // a chosen product has no stock left (the warning of the sale screen)
    Failed,      // a rule inside the transaction failed; everything was rolled back
  };

  explicit PostingError(const QString& text, Kind kind = Kind::Refused)
      : std::runtime_error(text.toStdString()), _text(text), _kind(kind) {}

  const QString& text() const { return _text; }
  Kind kind() const { return _kind; }

 private:
  QString _text;
  Kind _kind;
};

}  // namespace kalvora::ledger
