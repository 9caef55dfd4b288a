#include "core/persian_order.h"

#include <QChar>

#include <cstring>

namespace kalvora::core {

namespace {

enum Class : int { kSpace = 0, kPersian = 1, kNumber = 2, kLatin = 3, kOther = 4 };

// Reads one code point; an invalid byte reads as itself above the code point range, so broken
// text still orders the same way every time.
char32_t decode(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int more = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { more = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { more = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { more = 3; cp = c & 0x07; }
  else return 0x110000 + c;
  if (end - p < more) return 0x110000 + c;
  for (int i = 0; i < more; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0x110000 + c;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  p += more;
  return cp;
}

int digitValue(char32_t cp) {
  if (cp >= U'0' && cp <= U'9') return int(cp - U'0');
  if (cp >= 0x06F0 && cp <= 0x06F9) return int(cp - 0x06F0);
  if (cp >= 0x0660 && cp <= 0x0669) return int(cp - 0x0660);
  return -1;
}

bool ignorable(char32_t cp) {
  return (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || cp == 0x0640 || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// The place of an Arabic-script letter in the Persian alphabet, 0 when it has none.
int persianLetter(char32_t cp) {
  switch (cp) {
    case 0x0621: return 1;                                                // ء
    case 0x0622: return 2;                                                // آ
    case 0x0627: case 0x0623: case 0x0625: case 0x0671: return 3;         // ا أ إ ٱ
    case 0x0628: return 4;                                                // ب
    case 0x067E: return 5;                                                // پ
    case 0x062A: return 6;                                                // ت
    case 0x062B: return 7;                                                // ث
    case 0x062C: return 8;                                                // ج
    case 0x0686: return 9;                                                // چ
    case 0x062D: return 10;                                               // ح
    case 0x062E: return 11;                                               // خ
    case 0x062F: return 12;                                               // د
    case 0x0630: return 13;                                               // ذ
    case 0x0631: return 14;                                               // ر
    case 0x0632: return 15;                                               // ز
    case 0x0698: return 16;                                               // ژ
    case 0x0633: return 17;                                               // س
    case 0x0634: return 18;                                               // ش
    case 0x0635: return 19;                                               // ص
    case 0x0636: return 20;                                               // ض
    case 0x0637: return 21;                                               // ط
    case 0x0638: return 22;                                               // ظ
    case 0x0639: return 23;                                               // ع
    case 0x063A: return 24;                                               // غ
    case 0x0641: return 25;                                               // ف
    case 0x0642: return 26;                                               // ق
    case 0x06A9: case 0x0643: case 0x06AA: return 27;                     // ک ك
    case 0x06AF: return 28;                                               // گ
    case 0x0644: return 29;                                               // ل
    case 0x0645: return 30;                                               // م
    case 0x0646: return 31;                                               // ن
    case 0x0648: case 0x0624: return 32;                                  // و ؤ
    case 0x0647: case 0x0629: case 0x06C0: case 0x06C1: return 33;        // ه ة ۀ
    case 0x06CC: case 0x064A: case 0x0649: case 0x0626: return 34;        // ی ي ى ئ
    default: return 0;
  }
}

bool isSpaceOrPunctuation(char32_t cp) {
  if (cp < 0x80) return !((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9'));
  if (cp >= 0x80 && cp <= 0xBF) return true;
  if (cp >= 0x2000 && cp <= 0x206F) return true;
  switch (cp) {
    case 0x060C: case 0x061B: case 0x061F: case 0x066A: case 0x066B: case 0x066C: case 0x066D: case 0x06D4:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

// One first-level element: a letter or mark with its class and weight, or a number given by
// where its significant digits start and how many there are.
struct Element {
  int cls = kSpace;
  char32_t weight = 0;
  const unsigned char* digits = nullptr;  // first significant digit (numbers)
  int digitCount = 0;                     // significant digits (numbers)
};

class Reader {
 public:
  Reader(const char* text, int bytes)
      : _p(reinterpret_cast<const unsigned char*>(text)), _end(_p + (bytes > 0 ? bytes : 0)) {}

  bool next(Element& e) {
    while (_p < _end) {
      const unsigned char* start = _p;
      const char32_t cp = decode(_p, _end);
      if (ignorable(cp)) continue;
      if (digitValue(cp) >= 0) {
        // A run of digits: leading zeros do not count.
        _p = start;
        e.cls = kNumber;
        e.digits = nullptr;
        e.digitCount = 0;
        while (_p < _end) {
          const unsigned char* at = _p;
          const int d = digitValue(decode(_p, _end));
          if (d < 0) {
            _p = at;
            break;
          }
          if (d != 0 && !e.digits) e.digits = at;
          if (e.digits) ++e.digitCount;
        }
        return true;
      }
      e.digits = nullptr;
      e.digitCount = 0;
      if (const int letter = persianLetter(cp)) {
        e.cls = kPersian;
        e.weight = char32_t(letter);
      } else if (cp < 0x80 && ((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z'))) {
        e.cls = kLatin;
        e.weight = cp | 0x20;
      } else if (isSpaceOrPunctuation(cp)) {
        e.cls = kSpace;
        e.weight = cp;
      } else {
        e.cls = kOther;
        e.weight = cp < 0x110000 ? QChar::toCaseFolded(cp) : cp;
      }
      return true;
    }
    return false;
  }

 private:
  const unsigned char* _p;
  const unsigned char* _end;
};

// Two numbers by value: more significant digits is larger, then digit by digit.
int compareNumbers(const Element& a, const Element& b) {
  if (a.digitCount != b.digitCount) return a.digitCount < b.digitCount ? -1 : 1;
  const unsigned char* pa = a.digits;
  const unsigned char* pb = b.digits;
  for (int i = 0; i < a.digitCount; ++i) {
    // The run was read already: every code point in it is a digit, and it ends before the text does.
    const int da = digitValue(decode(pa, pa + 4));
    const int db = digitValue(decode(pb, pb + 4));
    if (da != db) return da < db ? -1 : 1;
  }
  return 0;
}

}  // namespace

int comparePersian(const char* a, int aBytes, const char* b, int bBytes) {
  // A common beginning orders nothing: skip it, backed up to a character boundary and out of any
  // number it ends in, so what follows is read exactly as it would be from the start.
  int k = 0;
  const int shorter = std::min(aBytes, bBytes);
  while (k < shorter && a[k] == b[k]) ++k;
  const auto continuation = [](const char* s, int bytes, int i) {
    return i < bytes && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
  };
  while (k > 0 && (continuation(a, aBytes, k) || continuation(b, bBytes, k))) --k;
  while (k > 0) {
    int start = k - 1;
    while (start > 0 && continuation(a, aBytes, start)) --start;
    const auto* p = reinterpret_cast<const unsigned char*>(a + start);
    if (digitValue(decode(p, reinterpret_cast<const unsigned char*>(a + k))) < 0) break;
    k = start;
  }
  a += k;
  b += k;
  aBytes -= k;
  bBytes -= k;

  Reader ra(a, aBytes);
  Reader rb(b, bBytes);
  Element ea;
  Element eb;
  for (;;) {
    const bool hasA = ra.next(ea);
    const bool hasB = rb.next(eb);
    if (!hasA || !hasB) {
      if (hasA != hasB) return hasA ? 1 : -1;
      break;
    }
    if (ea.cls != eb.cls) return ea.cls < eb.cls ? -1 : 1;
    if (ea.cls == kNumber) {
      if (const int c = compareNumbers(ea, eb)) return c;
    } else if (ea.weight != eb.weight) {
      return ea.weight < eb.weight ? -1 : 1;
    }
  }
  const int common = std::min(aBytes, bBytes);
  if (common > 0) {
    if (const int c = std::memcmp(a, b, std::size_t(common))) return c < 0 ? -1 : 1;
  }
  return aBytes == bBytes ? 0 : (aBytes < bBytes ? -1 : 1);
}

QByteArray persianSortKey(const char* text, int bytes) {
  // The first level element by element, each in a form that sorts as the element does and ends
  // where its own length says: the class (from 1), then a letter's weight in three bytes, or a
  // number's count of significant digits in four and its digits one a byte. A 0 ends the level
  // (a text that runs out first sorts first); the text's own bytes are the second level.
  QByteArray key;
  key.reserve(bytes * 3 + 1 + bytes);
  const auto append = [&key](quint32 value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) key.append(char((value >> shift) & 0xFF));
  };
  Reader reader(text, bytes);
  Element e;
  while (reader.next(e)) {
    key.append(char(e.cls + 1));
    if (e.cls == kNumber) {
      append(quint32(e.digitCount), 4);
      const unsigned char* p = e.digits;
      for (int i = 0; i < e.digitCount; ++i) key.append(char(digitValue(decode(p, p + 4))));
    } else {
      append(quint32(e.weight), 3);
    }
  }
  key.append('\0');
  if (bytes > 0) key.append(text, bytes);
  return key;
}

QByteArray persianSortKey(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return persianSortKey(utf8.constData(), int(utf8.size()));
}

int comparePersianKeys(const QByteArray& a, const QByteArray& b) {
  const qsizetype common = std::min(a.size(), b.size());
  if (common > 0) {
    if (const int c = std::memcmp(a.constData(), b.constData(), std::size_t(common))) return c < 0 ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int comparePersian(const QString& a, const QString& b) {
  const QByteArray ua = a.toUtf8();
  const QByteArray ub = b.toUtf8();
  return comparePersian(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

}  // namespace kalvora::core
