// Errors of the data layer: SQLite failures, refused records and files that cannot be opened.
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace kalvora::data {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const QString& message, int sqliteCode = 0)
      : std::runtime_error(message.toStdString()), _sqliteCode(sqliteCode) {}
  QString text() const { return QString::fromUtf8(what()); }
  // SQLite's primary result code when SQLite refused the work, else 0.
  int sqliteCode() const { return _sqliteCode; }
  bool isBusy() const;

 private:
  int _sqliteCode;
};

// A record refused by the data layer before any SQL ran (missing column, bad user name).
class RecordRefusedError : public DataError {
 public:
  using DataError::DataError;
};

// The database file could not be opened or brought to the current schema. Nothing was
// written to it; `text()` is a Persian sentence naming the path.
class DatabaseOpenError : public DataError {
 public:
  enum class Kind {
    CannotOpen,    // no file could be made or opened at the path
    Missing,       // the books are not at the path: no file, or an empty one, where books were
    NotADatabase,
    Damaged,       // the integrity check failed
    Busy,          // another program holds a lock on it: worth trying again
    ReadOnly,      // needs an upgrade but cannot be written
    NewerVersion,  // made by a newer Kalvora
    UpgradeFailed,
  };
  DatabaseOpenError(Kind kind, const QString& message, int sqliteCode = 0)
      : DataError(message, sqliteCode), _kind(kind) {}
  Kind kind() const { return _kind; }

 private:
  Kind _kind;
};

// The Persian sentence for an SQLite result code ("پایگاه داده مشغول است", ...).
QString sqliteReason(int sqliteCode);
// A DataError from an exception SQLite threw: the Persian reason first, SQLite's own text after.
DataError sqliteError(const std::exception& e);
// Wraps `text` in a left-to-right isolate, so a path or an English text keeps its order
// inside a Persian sentence.
QString ltr(const QString& text);

}  // namespace kalvora::data
