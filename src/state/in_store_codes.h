// InStoreCodes: the range of EAN-13 codes the store gives its own products (by their first three digits, 200–299 unless the manager narrows it) and the next free code in it.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QSettings;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

class AuthProvider;

class InStoreCodes : public QObject {
  Q_OBJECT
 public:
  // GS1 keeps the prefixes 200–299 for numbers a store gives inside its own walls: no maker's
  // product ever carries one, so an in-store code cannot clash with a bought product's code.
  static constexpr int kLowestPrefix = 200;
  static constexpr int kHighestPrefix = 299;
  static constexpr const char* kFirstKey = "in_store_code_first_prefix";
  static constexpr const char* kLastKey = "in_store_code_last_prefix";

  // The whole range until bound to the settings. The application's services hold one.
  explicit InStoreCodes(QObject* parent = nullptr);

  // Reads the stored range (the whole range when absent or unreadable) and writes every later
  // change back. `settings` must outlive this object.
  void bindSettings(QSettings& settings);

  int firstPrefix() const { return _first; }
  int lastPrefix() const { return _last; }

  // A manager's change of the range; anyone else, or a range outside 200–299 or ending before
  // it starts, gets the Persian refusal and nothing changes. Emits changed() when it moves.
  std::optional<QString> change(int firstPrefix, int lastPrefix, const AuthProvider& auth);

  struct Generated {
    QString code;                    // 13 Latin digits, empty with a refusal
    std::optional<QString> refusal;  // the Persian sentence when no code is free
  };
  // The next free code: one past the highest code of the range the products hold, or, when
  // that is past the range's end, the lowest number of the range no product holds. A code
  // typed with Persian digits counts as taken too. Throws data::DataError.
  Generated next(data::AppDatabase& db) const;

  // The code of the 12-digit number (a code without its check digit) after the highest of
  // `taken` that lies within [first, last]; past `last`, of the lowest number of that span not
  // in `taken`; the refusal naming the span's prefixes when every one is taken.
  static Generated choose(std::vector<qint64> taken, qint64 first, qint64 last);

 signals:
  void changed();

 private:
  int _first = kLowestPrefix;
  int _last = kHighestPrefix;
  QSettings* _settings = nullptr;
};

}  // namespace kalvora::state
