#include "data/sql_functions.h"

#include <sqlite3.h>

#include "core/number_utils.h"

namespace kalvora::data {

QString foldForSearch(const QString& text) { return core::toEnglishDigits(text.toLower()); }

namespace {

void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int bytes = sqlite3_value_bytes(argv[0]);
  // Pure ASCII without capitals needs no work: most codes and mobiles.
  bool plain = true;
  for (int i = 0; i < bytes && plain; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    plain = c < 0x80 && !(c >= 'A' && c <= 'Z');
  }
  if (plain) {
    sqlite3_result_text(context, text, bytes, SQLITE_TRANSIENT);
    return;
  }
  const QByteArray folded = foldForSearch(QString::fromUtf8(text, bytes)).toUtf8();
  sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerSqlFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "kalvora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction,
                             nullptr, nullptr, nullptr);
}

}  // namespace kalvora::data
