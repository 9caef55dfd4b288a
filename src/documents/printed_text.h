// Small pieces the printed documents share: optional texts, dashes for blanks, and a label
// followed by a value that reads left to right.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/number_utils.h"
#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

inline QString trimmed(const data::OptText& text) { return text ? text->trimmed() : QString(); }
inline QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; }

// A value that reads left to right (a mobile, a code written in groups) inside a line of text
// that reads right to left: in a left-to-right isolate (U+2066 ... U+2069), so its groups keep
// their order ("۰۹۱۲ ۰۰۰ ۱۱۱۱", not "۱۱۱۱ ۰۰۰ ۰۹۱۲") and the words around it keep theirs.
inline QString leftToRight(const QString& value) {
  return value.isEmpty() ? value : QStringLiteral("\u2066") + value + QStringLiteral("\u2069");
}

// A label followed by a value that reads left to right (a mobile or a code written in groups).
inline print::Widget labelled(const QString& label, const QString& value, print::TextStyle style) {
  return print::Row{{print::Text{label, style},
                     print::Text{value, style, print::HAlign::Start, print::Direction::LeftToRight}}};
}

// The store's address and phone, centred at the foot of a printed page, `gap` below what is
// above them; nothing when the store has neither.
inline void appendStoreContact(std::vector<print::Widget>& body, const std::optional<data::StoreInfo>& store, double gap) {
  const QString address = store ? core::toPersianDigits(trimmed(store->address)) : QString();
  const QString mobile = store ? core::toPersianDigits(trimmed(store->mobile)) : QString();
  if (address.isEmpty() && mobile.isEmpty()) return;
  body.push_back(print::space(gap));
  const print::TextStyle style{9, print::FontWeight::Bold};
  if (!address.isEmpty())
    body.emplace_back(print::Text{QStringLiteral("آدرس فروشگاه: ") + address, style, print::HAlign::Center});
  if (!mobile.isEmpty()) {
    print::Row line = std::get<print::Row>(labelled(QStringLiteral("شماره تماس فروشگاه: "), mobile, style).node);
    line.mainAlignment = print::MainAlign::Center;
    body.emplace_back(print::Container{.alignment = print::HAlign::Center, .child = std::move(line)});
  }
}

}  // namespace kalvora::documents
