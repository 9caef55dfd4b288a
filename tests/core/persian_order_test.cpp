// The Persian alphabetical order of names: a table of names in their expected order, sorted back
// from a seeded shuffle.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <random>

#include "core/persian_order.h"
#include "support/persian_names.h"

using kalvora::core::comparePersian;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QStringList& kOrdered = kPersianOrderedNames;

}  // namespace

TEST(PersianOrderTest, SortsTheTableBackFromAnyShuffle) {
  for (const unsigned seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    QStringList names = kOrdered;
    std::mt19937 random(seed);
    std::shuffle(names.begin(), names.end(), random);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return comparePersian(a, b) < 0; });
    EXPECT_EQ(names, kOrdered);
  }
}

TEST(PersianOrderTest, EveryPairComparesBothWaysConsistently) {
  for (qsizetype i = 0; i < kOrdered.size(); ++i) {
    EXPECT_EQ(comparePersian(kOrdered[i], kOrdered[i]), 0) << i;
    for (qsizetype j = i + 1; j < kOrdered.size(); ++j) {
      EXPECT_LT(comparePersian(kOrdered[i], kOrdered[j]), 0) << kOrdered[i].toStdString() << " / " << kOrdered[j].toStdString();
      EXPECT_GT(comparePersian(kOrdered[j], kOrdered[i]), 0);
    }
  }
}

TEST(PersianOrderTest, ArabicFormsSortWithTheirPersianLetters) {
  // Each Arabic form sits right beside its Persian letter: nothing between them.
  const struct {
    const char16_t* arabic;
    const char16_t* persian;
    const char16_t* next;  // the letter after the Persian one
  } cases[] = {
      {u"يا", u"یا", u"۱"},    // ي with ی, before the numbers
      {u"كا", u"کا", u"گا"},   // ك with ک, before گ
      {u"ةا", u"ها", u"یا"},   // ة with ه
      {u"أا", u"اا", u"با"},   // أ with ا
      {u"ؤا", u"وا", u"ها"},   // ؤ with و
      {u"ئا", u"یا", u"۱"},    // ئ with ی
  };
  for (const auto& c : cases) {
    const QString arabic = QString::fromUtf16(c.arabic), persian = QString::fromUtf16(c.persian),
                  next = QString::fromUtf16(c.next);
    SCOPED_TRACE(arabic.toStdString());
    EXPECT_LT(comparePersian(persian + QStringLiteral("ب"), arabic + QStringLiteral("پ")), 0);  // equal letters: the next decides
    EXPECT_GT(comparePersian(arabic + QStringLiteral("پ"), persian + QStringLiteral("ب")), 0);
    EXPECT_LT(comparePersian(arabic, next), 0);
  }
}

TEST(PersianOrderTest, SortPersianBreaksTiesByIdAndKeepsRows) {
  struct Row {
    qint64 id;
    QString name;
  };
  std::vector<Row> rows = {{3, QStringLiteral("هل")}, {2, QStringLiteral("نان")}, {1, QStringLiteral("هل")},
                           {4, QStringLiteral("پنیر")}};
  kalvora::core::sortPersian(rows, [](const Row& r) -> const QString& { return r.name; }, [](const Row& r) { return r.id; });
  std::vector<qint64> ids;
  for (const Row& r : rows) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<qint64>{4, 2, 1, 3}));
}

TEST(PersianOrderTest, NumbersAreWholeEvenWhenTheirFirstDigitsAreShared) {
  const struct {
    const char* less;
    const char* more;
  } cases[] = {
      {"کالا 109", "کالا 1005"},   // "05" against "9" alone would say otherwise
      {"کالا ۱۰۹", "کالا ۱۰۰۵"},  // the same in Persian digits
      {"کالا 7", "کالا 0012"},
      {"کالا ۱۲ عدد", "کالا ۱۲۰"},
  };
  for (const auto& c : cases) {
    const QString less = QString::fromUtf8(c.less), more = QString::fromUtf8(c.more);
    EXPECT_LT(comparePersian(less, more), 0) << c.less << " / " << c.more;
    EXPECT_GT(comparePersian(more, less), 0) << c.less << " / " << c.more;
  }
}

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Texts built from the pieces the order treats apart: letters and their Arabic forms, digits of
// three scripts with leading zeros, Latin in both cases, half-spaces, diacritics, spaces,
// punctuation, a letter of another script and a broken byte.
std::vector<QByteArray> seededTexts(unsigned seed, int count) {
  static const char* const pieces[] = {"آ", "ا", "إ", "ب", "پ", "ک", "ك", "ی", "ي", "ه", "ة", "ء", "ن",
                                       "0", "00", "7", "10", "۰", "۷", "۱۰", "٧", "٠١", "a", "A", "z", "Z",
                                       "\u200c", "ُ", " ", "-", ".", "(", "é", "Ω", "\xff", "\xd8"};
  std::mt19937 random(seed);
  std::vector<QByteArray> texts;
  for (int i = 0; i < count; ++i) {
    QByteArray t;
    const int n = int(random() % 6);
    for (int k = 0; k < n; ++k) t += pieces[random() % std::size(pieces)];
    texts.push_back(t);
  }
  return texts;
}

}  // namespace

// The sort key stands for the comparison: every pair of texts, the table's and seeded ones,
// compares the same by keys as by comparePersian.
TEST(PersianOrderTest, SortKeysCompareAsTheTextsDo) {
  bool given = false;
  const unsigned asked = qEnvironmentVariable("KALVORA_ORDER_SEED").toUInt(&given);
  const unsigned seed = given ? asked : 1405u;
  std::cout << "persian sort key seed " << seed << " (replay with KALVORA_ORDER_SEED=" << seed << ")\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::vector<QByteArray> texts = seededTexts(seed, 300);
  for (const QString& name : kOrdered) texts.push_back(name.toUtf8());
  std::vector<QByteArray> keys;
  for (const QByteArray& t : texts) keys.push_back(kalvora::core::persianSortKey(t.constData(), int(t.size())));
  int wrong = 0;
  for (std::size_t i = 0; i < texts.size() && wrong < 5; ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const int byText = sign(comparePersian(texts[i].constData(), int(texts[i].size()), texts[j].constData(), int(texts[j].size())));
      const int byKey = sign(kalvora::core::comparePersianKeys(keys[i], keys[j]));
      if (byText != byKey) {
        ADD_FAILURE() << '"' << texts[i].toStdString() << "\" / \"" << texts[j].toStdString() << "\": " << byText
                      << " by text, " << byKey << " by key";
        if (++wrong >= 5) break;
      }
    }
  }
}
