// BackupError: a backup or restore that could not be done or was refused.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::state {

// `text()` is the Persian sentence the user reads.
class BackupError : public std::runtime_error {
 public:
  explicit BackupError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace kalvora::state
