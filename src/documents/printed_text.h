// Small pieces the printed documents share: optional texts, dashes for blanks, and a label
// followed by a value that reads left to right.
#pragma once

#include <QString>

#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

inline QString trimmed(const data::OptText& text) { return text ? text->trimmed() : QString(); }
inline QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; }

// A label followed by a value that reads left to right (a mobile or a code written in groups).
inline print::Widget labelled(const QString& label, const QString& value, print::TextStyle style) {
  return print::Row{{print::Text{label, style},
                     print::Text{value, style, print::HAlign::Start, print::Direction::LeftToRight}}};
}

}  // namespace kalvora::documents
