#include <gtest/gtest.h>

#include "core/keyboard_fold.h"

using namespace kalvora::core;

// The standard Persian layout (ISIRI 9147), row by row as printed on its key chart: what each key
// types on the Persian layout, and what the same keys type on the Latin (US) layout.
TEST(KeyboardFoldTest, EveryKeyOfThePersianLayoutGivesTheLatinKey) {
  struct Row {
    const char* name;
    const char16_t* persian;
    const char* latin;
  };
  const Row rows[] = {
      // unshifted
      {"digits", u"\u200D\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9\u06F0-=", "`1234567890-="},
      {"top", u"\u0636\u0635\u062B\u0642\u0641\u063A\u0639\u0647\u062E\u062D\u062C\u0686\\", "qwertyuiop[]\\"},
      {"home", u"\u0634\u0633\u06CC\u0628\u0644\u0627\u062A\u0646\u0645\u06A9\u06AF", "asdfghjkl;'"},
      {"bottom", u"\u0638\u0637\u0632\u0631\u0630\u062F\u067E\u0648./", "zxcvbnm,./"},
      // shifted
      {"shifted digits", u"\u00F7!\u066C\u066B\uFDFC\u066A\u00D7\u060C*)(\u0640+", "~!@#$%^&*()_+"},
      {"shifted top", u"\u0652\u064C\u064D\u064B\u064F\u0650\u064E\u0651][}{|", "QWERTYUIOP{}|"},
      {"shifted home", u"\u0624\u0626\u064A\u0625\u0623\u0622\u0629\u00BB\u00AB:\u061B", "ASDFGHJKL:\""},
      {"shifted bottom", u"\u0643\u0653\u0698\u0670\u200C\u0654\u0621><\u061F", "ZXCVBNM<>?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(foldPersianKeyboard(QString::fromUtf16(row.persian)), QString::fromLatin1(row.latin));
  }
}

TEST(KeyboardFoldTest, LatinTextAndDigitsInEitherScript) {
  struct Case {
    const char16_t* typed;
    const char* folded;
  };
  const Case cases[] = {
      {u"ABC-123[x](1)<b>", "ABC-123[x](1)<b>"},  // typed on the Latin layout: untouched
      {u"\u06F6\u06F2\u06F6\u06F0\u06F1", "62601"},
      {u"\u0666\u0662\u0666\u0660\u0661", "62601"},  // Arabic-Indic digits
      {u"[]-\u06F1\u06F2", "PO-12"},                   // "PO-12" scanned on the Persian layout
      {u"\u0634\u0630\u0632-\u06F1\u06F0", "abc-10"},
      {u"\u0624\u200C\u0698\u06F1", "ABC1"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    EXPECT_EQ(foldPersianKeyboard(typed), QString::fromLatin1(c.folded));
  }
  EXPECT_EQ(foldKeyboardDigits(QString::fromUtf16(u"\u06F2\u06F1-\u0662\u0669 a")), "21-29 a");
}
