#include "core/keyboard_fold.h"

#include <array>
#include <optional>
#include <utility>

namespace kalvora::core {

namespace {

// The Persian layout's characters that the Latin layout does not type, with the Latin character
// of the same key and level.
constexpr std::array<std::pair<char16_t, char>, 58> kPersianKeys{{
    // unshifted letter keys
    {u'\u0636', 'q'}, {u'\u0635', 'w'}, {u'\u062B', 'e'}, {u'\u0642', 'r'}, {u'\u0641', 't'}, {u'\u063A', 'y'},
    {u'\u0639', 'u'}, {u'\u0647', 'i'}, {u'\u062E', 'o'}, {u'\u062D', 'p'}, {u'\u062C', '['}, {u'\u0686', ']'},
    {u'\u0634', 'a'}, {u'\u0633', 's'}, {u'\u06CC', 'd'}, {u'\u0628', 'f'}, {u'\u0644', 'g'}, {u'\u0627', 'h'},
    {u'\u062A', 'j'}, {u'\u0646', 'k'}, {u'\u0645', 'l'}, {u'\u06A9', ';'}, {u'\u06AF', '\''},
    {u'\u0638', 'z'}, {u'\u0637', 'x'}, {u'\u0632', 'c'}, {u'\u0631', 'v'}, {u'\u0630', 'b'}, {u'\u062F', 'n'},
    {u'\u067E', 'm'}, {u'\u0648', ','},
    {u'\u200D', '`'},  // zero-width joiner on the key left of 1
    // shifted letter keys (O and P type "]" and "[", handled with the other moved ASCII)
    {u'\u0652', 'Q'}, {u'\u064C', 'W'}, {u'\u064D', 'E'}, {u'\u064B', 'R'}, {u'\u064F', 'T'}, {u'\u0650', 'Y'},
    {u'\u064E', 'U'}, {u'\u0651', 'I'},
    {u'\u0624', 'A'}, {u'\u0626', 'S'}, {u'\u064A', 'D'}, {u'\u0625', 'F'}, {u'\u0623', 'G'}, {u'\u0622', 'H'},
    {u'\u0629', 'J'}, {u'\u00BB', 'K'}, {u'\u00AB', 'L'}, {u'\u061B', '"'},
    {u'\u0643', 'Z'}, {u'\u0653', 'X'}, {u'\u0698', 'C'}, {u'\u0670', 'V'}, {u'\u200C', 'B'}, {u'\u0654', 'N'},
    {u'\u0621', 'M'}, {u'\u061F', '?'},
}};

// Shifted digit row and the keys beside it.
constexpr std::array<std::pair<char16_t, char>, 8> kPersianShiftedSymbols{{
    {u'\u066C', '@'}, {u'\u066B', '#'}, {u'\uFDFC', '$'}, {u'\u066A', '%'}, {u'\u00D7', '^'}, {u'\u060C', '&'},
    {u'\u00F7', '~'}, {u'\u0640', '_'},
}};

// ASCII the Persian layout types on another key than the Latin layout does.
constexpr std::array<std::pair<char, char>, 8> kMovedAscii{{
    {']', 'O'}, {'[', 'P'}, {')', '('}, {'(', ')'}, {'}', '{'}, {'{', '}'}, {'>', '<'}, {'<', '>'},
}};

std::optional<char> persianKey(char16_t c) {
  if (c >= 0x06F0 && c <= 0x06F9) return char('0' + (c - 0x06F0));
  if (c >= 0x0660 && c <= 0x0669) return char('0' + (c - 0x0660));
  for (const auto& [persian, latin] : kPersianKeys)
    if (persian == c) return latin;
  for (const auto& [persian, latin] : kPersianShiftedSymbols)
    if (persian == c) return latin;
  return std::nullopt;
}

}  // namespace

QString foldKeyboardDigits(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
    else if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
  }
  return out;
}

QString foldPersianKeyboard(const QString& text) {
  QString out = text;
  bool persianTyped = false;
  for (QChar& c : out) {
    if (const std::optional<char> latin = persianKey(c.unicode())) {
      c = QLatin1Char(*latin);
      persianTyped = true;
    }
  }
  if (!persianTyped) return out;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (text[i] != out[i]) continue;  // folded above, already Latin
    for (const auto& [typed, latin] : kMovedAscii)
      if (out[i] == QLatin1Char(typed)) {
        out[i] = QLatin1Char(latin);
        break;
      }
  }
  return out;
}

}  // namespace kalvora::core
