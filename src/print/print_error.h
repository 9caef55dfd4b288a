// The one exception of the print layer: a failure whose text the calling screen shows.
#pragma once

#include <QString>

#include <stdexcept>

namespace kalvora::print {

class PrintError : public std::runtime_error {
 public:
  explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

}  // namespace kalvora::print
