// Errors of the data layer: SQLite failures, refused records and files that cannot be opened.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::data {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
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
  using DataError::DataError;
};

}  // namespace kalvora::data
