// The Persian alphabetical order of names: a table of names in their expected order, sorted back
// from a seeded shuffle.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>

#include "core/persian_order.h"

using kalvora::core::comparePersian;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Ascending. Among the neighbours byte order gets wrong: پ چ ژ ک گ ی (code points above و ه),
// Arabic ي ك (below them), إ before ا, a diacritic and a half-space, "10" before "9", capitals.
const QStringList kOrdered = {
    QStringLiteral("آب"),
    QStringLiteral("آب معدنی"),  // the space before any letter
    QStringLiteral("آبمیوه"),
    QStringLiteral("ابزار"),
    QStringLiteral("إسفنج"),  // إ sorts as ا
    QStringLiteral("برنج"),
    QStringLiteral("پنیر"),
    QStringLiteral("تخم مرغ"),
    QStringLiteral("چای"),
    QStringLiteral("خرما"),
    QStringLiteral("ژله"),
    QStringLiteral("سس"),
    QStringLiteral("شیر ۲ لیتری"),
    QStringLiteral("شیر 10 لیتری"),
    QStringLiteral("شیر ۱۰۰ لیتری"),
    QStringLiteral("شیرینی"),
    QStringLiteral("قند"),
    QStringLiteral("کره"),
    QStringLiteral("كيك"),  // Arabic kaf and yeh: with the Persian letters, then by bytes
    QStringLiteral("کیک"),
    QStringLiteral("کیوی"),
    QStringLiteral("گوجه"),
    QStringLiteral("لوبیا"),
    QStringLiteral("ماست"),
    QStringLiteral("مُربا"),  // the damma is skipped
    QStringLiteral("مرغ"),
    QStringLiteral("نان\u200cبربری"),  // the half-space is skipped
    QStringLiteral("نانوا"),
    QStringLiteral("وانیل"),
    QStringLiteral("هل"),
    QStringLiteral("یخ"),
    QStringLiteral("يوسفی"),
    QStringLiteral("۲ لیتری"),  // numbers after the Persian letters, by value
    QStringLiteral("۹"),
    QStringLiteral("10 عدد"),
    QStringLiteral("۱۰ عدد"),
    QStringLiteral("Apple"),  // Latin letters last, capitals folded
    QStringLiteral("banana"),
    QStringLiteral("Zebra"),
};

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
