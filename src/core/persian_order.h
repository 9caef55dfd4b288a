// The Persian alphabetical order of names: what lists ordered by name follow, in SQL (the
// "kalvora_persian" collation) and in memory alike.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kalvora::core {

// Compares two UTF-8 texts; < 0, 0 or > 0.
//
// First level, element by element: spaces and punctuation first, then the Persian letters in
// alphabet order (آ ا ب پ ت ث ج چ ح خ د ذ ر ز ژ س ش ص ض ط ظ ع غ ف ق ک گ ل م ن و ه ی, with ء before
// آ), then numbers, then Latin letters (case folded), then anything else by code point. Arabic
// ي ى ئ sort as ی, ك as ک, ة ۀ as ه, أ إ ٱ as ا, ؤ as و. Diacritics, tatweel, the half-space and
// other joiners and direction marks are skipped. A run of digits — Latin, Persian or
// Arabic-Indic alike — is one number, compared by value ("۲" before "10").
// Second level, for texts equal at the first: their bytes, so only equal texts compare equal.
int comparePersian(const char* a, int aBytes, const char* b, int bBytes);
int comparePersian(const QString& a, const QString& b);

// The sort key of a UTF-8 text: two keys compared byte by byte (unsigned, a key that is the
// beginning of the other first; see comparePersianKeys) order exactly as comparePersian orders
// their texts. A long list decodes each name once, not at every comparison.
QByteArray persianSortKey(const char* text, int bytes);
QByteArray persianSortKey(const QString& text);
int comparePersianKeys(const QByteArray& a, const QByteArray& b);

// Sorts `rows` by name in Persian order, a tie falling back to the id; each name is encoded
// once, not at every comparison.
template <class Row, class Name, class Id>
void sortPersian(std::vector<Row>& rows, Name name, Id id) {
  std::vector<QByteArray> keys;
  keys.reserve(rows.size());
  for (const Row& r : rows) keys.push_back(name(r).toUtf8());
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int c = comparePersian(keys[x].constData(), int(keys[x].size()), keys[y].constData(), int(keys[y].size()));
    return c != 0 ? c < 0 : id(rows[x]) < id(rows[y]);
  });
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

}  // namespace kalvora::core
