// PartyProvider: kind filters, saving all values, the next free code and the search rule.
#include <gtest/gtest.h>

#include <QTest>

#include "state/party_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::Party;

class PartyProviderTest : public ::testing::Test {
 protected:
  // Passing std::nullopt as the id makes saveParty insert a party and return its new id. Fields
  // not set here keep the defaults of PartyInput.
  qint64 add(const QString& name, const QString& type, std::optional<QString> code = std::nullopt) {
    PartyInput in;
    in.name = name;
    in.type = type;
    in.code = code;
    return provider.saveParty(std::nullopt, in);
  }
  std::vector<QString> names(const std::vector<Party>& rows) {
    std::vector<QString> out;
    for (const Party& p : rows) out.push_back(p.name);
    return out;
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  PartyProvider provider{db};
};

TEST_F(PartyProviderTest, KindFilterMatchesTheStoredKindExactly) {
  add("c", "customer");
  add("s", "supplier");
  add("b", "both");
  add("a", "customer");
  // The parties were added as c, s, b, a, so this order comes from sorting and not from the ids.
  EXPECT_EQ(names(provider.parties()), (std::vector<QString>{"a", "b", "c", "s"}));
  // The party of kind "both" appears under neither "customer" nor "supplier"; it has to be asked
  // for by its own kind.
  EXPECT_EQ(names(provider.parties(QStringLiteral("customer"))), (std::vector<QString>{"a", "c"}));
  EXPECT_EQ(names(provider.parties(QStringLiteral("supplier"))), (std::vector<QString>{"s"}));

  std::vector<QString> live;
  QObject context;
  provider.watchParties(QStringLiteral("both"), &context, [&](std::vector<Party> rows) { live = names(rows); });
  // The first delivery arrives before watchParties returns, so no wait is needed here.
  EXPECT_EQ(live, (std::vector<QString>{"b"}));
  add("b2", "both");
  // Later changes arrive through the event loop, which qWaitFor keeps running. Its result is not
  // checked; after a timeout the comparison below fails and shows what did arrive.
  QTest::qWaitFor([&] { return live.size() == 2; });
  EXPECT_EQ(live, (std::vector<QString>{"b", "b2"}));
}

TEST_F(PartyProviderTest, SavingWritesEveryValueButNeverActivity) {
  PartyInput in{QStringLiteral("7"), "علی", "both", "021", "0912", "تهران", "123", "یادداشت", 5000, 0};
  const qint64 id = provider.saveParty(std::nullopt, in);
  // Activity is set through SQL because saveParty leaves it alone. The save below must keep this
  // 0.
  db.execute("UPDATE parties SET is_active = 0");
  in = PartyInput{};
  // The input was reset just above, so whatever is not set here is absent. The second save must
  // clear the old code and address, not keep them.
  in.name = "علی";
  in.type = "supplier";
  in.openingCredit = 300;
  // With an id in place of std::nullopt, the same call updates that party.
  provider.saveParty(id, in);
  const Party p = db.selectSingle<Party>(data::eq("id", id));
  EXPECT_EQ(p.type, "supplier");
  EXPECT_EQ(p.code, std::nullopt);
  EXPECT_EQ(p.address, std::nullopt);
  EXPECT_EQ(p.openingDebit, 0);
  EXPECT_EQ(p.openingCredit, 300);
  EXPECT_FALSE(p.isActive);
  add("علی", "customer", QStringLiteral("7"));  // names and codes may repeat
  // The first party is inactive by now and is still counted: parties() does not filter on
  // activity.
  EXPECT_EQ(provider.parties().size(), 2u);
  provider.deleteParty(id);
  EXPECT_EQ(provider.parties().size(), 1u);
}

TEST_F(PartyProviderTest, NextFreeCodeFollowsTheLargestNumberInAnyCode) {
  EXPECT_EQ(provider.nextFreeCode(), 1);
  add("a", "customer", QStringLiteral("12"));
  add("b", "customer", QStringLiteral("C-40"));
  add("c", "customer", QStringLiteral("بدون"));
  add("d", "customer");
  // The number inside "C-40" counts, so 40 beats 12 and the next code is 41. A code without digits
  // and a missing code add nothing.
  EXPECT_EQ(provider.nextFreeCode(), 41);
  add("e", "customer", QStringLiteral(" ۱۰۰ "));
  // Surrounding spaces are ignored and Persian digits are read as digits, so the largest number is
  // now 100.
  EXPECT_EQ(provider.nextFreeCode(), 101);
  add("f", "customer", QString(30, '9'));  // too long to be a number: skipped
  EXPECT_EQ(provider.nextFreeCode(), 101);
}

TEST(PartySearch, NameCodeOrMobileWithDigitsFolded) {
  Party p;
  p.name = QStringLiteral("Ali علوی");
  p.code = QStringLiteral("P-77");
  p.mobile = QStringLiteral("09121234567");
  struct Case {
    QString search;
    bool passes;
  };
  // Case and Persian digits are folded before comparing, so "p-۷۷" finds P-77. A match may sit
  // anywhere in the mobile: "۰۹۱۲۱۲" is its start and "4567" its end, while "۰۹۱۳" occurs nowhere
  // in it.
  const std::vector<Case> cases{{"", true},      {"ALI", true},        {"علوی", true},     {"p-۷۷", true},
                                {"۰۹۱۲۱۲", true}, {"4567", true},       {"۰۹۱۳", false},    {"رضا", false}};
  for (const Case& c : cases) EXPECT_EQ(PartyProvider::matchesSearch(p, c.search), c.passes) << c.search.toStdString();
}

TEST(PartyKinds, LabelsAndUnknownValues) {
  EXPECT_EQ(PartyProvider::kindLabel("customer"), "مشتری");
  EXPECT_EQ(PartyProvider::kindLabel("supplier"), QStringLiteral("تأمین\u200cکننده"));
  EXPECT_EQ(PartyProvider::kindLabel("both"), QStringLiteral("مشتری / تأمین\u200cکننده"));
  // An unknown kind is its own label, so a value stored under some other name stays visible to the
  // user.
  EXPECT_EQ(PartyProvider::kindLabel("wholesaler"), "wholesaler");
}

}  // namespace
}  // namespace kalvora::state
