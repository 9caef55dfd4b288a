#include "data/sql_functions.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/number_utils.h"
#include "core/persian_order.h"

namespace kalvora::data {

QString foldForSearch(const QString& text) {
  QString folded = core::toEnglishDigits(text.toLower());
  // Arabic yeh and kaf, which Arabic keyboards and some imported files write, are the Persian letters.
  folded.replace(QChar(0x064A), QChar(0x06CC));
  folded.replace(QChar(0x0643), QChar(0x06A9));
  return folded;
}

namespace {

void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int bytes = sqlite3_value_bytes(argv[0]);
  // Text that folds to itself needs no work: ASCII without capitals, and Arabic-script letters
  // (and the half-space) without Persian or Arabic-Indic digits — most names, codes and mobiles.
  bool plain = true;
  for (int i = 0; i < bytes && plain; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      plain = !(c >= 'A' && c <= 'Z');
    } else if (c >= 0xD8 && c <= 0xDB && i + 1 < bytes) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      plain = !(c == 0xDB && next >= 0xB0 && next <= 0xB9) && !(c == 0xD9 && next >= 0xA0 && next <= 0xA9) &&
              !(c == 0xD9 && (next == 0x8A || next == 0x83));
      ++i;
    } else if (c == 0xE2 && i + 2 < bytes && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      i += 2;  // joiners, marks and punctuation of U+2000..U+203F
    } else {
      plain = false;
    }
  }
  if (plain) {
    sqlite3_result_value(context, argv[0]);
    return;
  }
  const QByteArray folded = foldForSearch(QString::fromUtf8(text, bytes)).toUtf8();
  sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// kalvora_note_id(text, prefix, suffix): the number a note written as prefix + number, or
// prefix + number + suffix, carries; NULL when the note is not written so or the part between is
// not an integer's own decimal text ("12", "-3", never "012", "+5" or "1.0").
void noteIdFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto bytes = [&](int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    return QByteArrayView(text, text ? sqlite3_value_bytes(argv[i]) : 0);
  };
  const QByteArrayView note = bytes(0), prefix = bytes(1), suffix = bytes(2);
  if (!note.startsWith(prefix)) {
    sqlite3_result_null(context);
    return;
  }
  QByteArrayView rest = note.sliced(prefix.size());
  if (note.size() >= prefix.size() + suffix.size() && !suffix.isEmpty() && note.endsWith(suffix))
    rest = rest.first(rest.size() - suffix.size());
  bool ok = false;
  const qint64 id = rest.toLongLong(&ok);
  if (!ok || QByteArray::number(id) != rest) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_int64(context, id);
}

int persianCollation(void*, int aBytes, const void* a, int bBytes, const void* b) {
  return core::comparePersian(static_cast<const char*>(a), aBytes, static_cast<const char*>(b), bBytes);
}

// UTF-16 code units compared in turn, the shorter first on a tie: the order QString's operator<
// gives, which differs from SQLite's BINARY (UTF-8 bytes) above U+FFFF.
int codeUnitCollation(void*, int aBytes, const void* a, int bBytes, const void* b) {
  const auto* x = static_cast<const char16_t*>(a);
  const auto* y = static_cast<const char16_t*>(b);
  const int n = std::min(aBytes, bBytes) / 2;
  for (int i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return aBytes == bBytes ? 0 : aBytes < bBytes ? -1 : 1;
}

}  // namespace

void registerSqlFunctions(sqlite3* db) {
  // Used only in queries (ORDER BY ... COLLATE kalvora_persian), never in an index or a table,
  // so the file still opens in programs that do not know it.
  sqlite3_create_collation_v2(db, "kalvora_persian", SQLITE_UTF8, nullptr, &persianCollation, nullptr);
  sqlite3_create_collation_v2(db, "kalvora_code_units", SQLITE_UTF16, nullptr, &codeUnitCollation, nullptr);
  sqlite3_create_function_v2(db, "kalvora_note_id", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &noteIdFunction,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kalvora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction,
                             nullptr, nullptr, nullptr);
}

}  // namespace kalvora::data
