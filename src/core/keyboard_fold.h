// The keys behind Persian text: a barcode scanner types key positions, so with the keyboard set to
// the standard Persian layout (ISIRI 9147) a code's Latin letters arrive as Persian letters and its
// digits as Persian digits. These functions give back what the same keys type on the Latin layout.
#pragma once

#include <QString>

namespace kalvora::core {

// Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits become ASCII digits; the rest
// is kept.
QString foldKeyboardDigits(const QString& text);

// Every character the Persian layout types and the Latin one does not becomes the Latin character
// of the same key: unshifted keys give lower-case letters and the unshifted symbols, shifted keys
// upper-case letters and the shifted symbols; Persian and Arabic-Indic digits become ASCII digits.
// The ASCII characters the Persian layout puts on other keys — "[" "]" on shifted P and O, "(" ")",
// "{" "}" and "<" ">" swapped — are turned back only when the text holds a character that only the
// Persian layout types, since the same characters typed on the Latin layout mean themselves.
// Text typed on the Latin layout comes back unchanged.
QString foldPersianKeyboard(const QString& text);

}  // namespace kalvora::core
