// Numbers typed into the editors' fields the way people type them — every digit set, both
// decimal signs, both grouping signs, a fraction where none is allowed — each stored exactly or
// refused with its message and nothing stored.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "ledger/cashbox_posting.h"
#include "ledger/money_movement_posting.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/temp_database.h"
#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/products/product_edit_screen.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

// Keys with their text, as a keyboard of any layout sends them.
void typeText(QWidget* widget, const QString& text) {
  // One click per character, with the character carried only in the event's text, so Persian and
  // Arabic-Indic digits need no key code of their own.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One input and its expected end. `stored` also picks the branch in run(): a value waits for a
// row, none expects a message and an editor that stays open.
struct Case {
  const char* what;
  const char* field;  // the field's object name
  QString typed;
  std::optional<double> stored;  // none: refused, nothing stored
};

class TypedNumbersInEditorsTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(1280, 680);
    window.show();
  }
  // Types `c.typed` into its field of a fresh editor made by `open`, presses F2 and waits for
  // the save (or its refusal); the stored value read by `stored`, if any row was written.
  void run(const Case& c, const std::function<FormScreen*()>& open, const std::function<void(FormScreen*)>& fill,
           const std::function<std::optional<double>()>& stored) {
    // Owned here and deleted at the end. After a failed ASSERT, which leaves only run() and not
    // the caller's loop, the parent window deletes it instead.
    FormScreen* screen = open();
    screen->resize(window.size());
    screen->show();
    // Fills what the editor needs besides the field under test, so the typed text is what differs
    // between cases.
    fill(screen);
    auto* field = screen->findChild<QLineEdit*>(QLatin1String(c.field));
    ASSERT_TRUE(field) << c.field;
    field->setFocus();
    typeText(field, c.typed);
    // Attached before F2, so a close that happens during the key press is counted too.
    QSignalSpy closed(screen, &FormScreen::backRequested);
    QTest::keyClick(field, Qt::Key_F2);
    if (c.stored) {
      // Polls the database until the row appears; a value wrongly refused ends as a timeout here.
      ASSERT_TRUE(QTest::qWaitFor([&] { return stored().has_value(); })) << c.what;
      EXPECT_EQ(stored(), c.stored) << c.what;
    } else {
      // A refusal leaves no row to wait for, so the event loop gets a fixed time in which a wrong
      // save or close would show.
      QTest::qWait(30);
      EXPECT_EQ(closed.count(), 0) << c.what;
      EXPECT_EQ(stored(), std::nullopt) << c.what;
      Toast* toast = Toast::current(&window);
      ASSERT_TRUE(toast && toast->isVisible()) << c.what;
      EXPECT_FALSE(toast->text().isEmpty()) << c.what;
    }
    delete screen;
  }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  // Last member, so destroyed first: editors left in it by a failed case go before the providers
  // and the database they use.
  QWidget window;
};

TEST_F(TypedNumbersInEditorsTest, TheProductEditorStoresPricesWholeAndStockAsTyped) {
  // Stock takes fractions and negatives, a price only whole numbers: ۲٫۵ is stored as 2.5 in
  // stock, while ۱۲۰۰۰٫۵ as a price is refused.
  const Case cases[] = {
      {"stock with a persian decimal", "stockField", "۲٫۵", 2.5},
      {"stock with a latin point", "stockField", "2.5", 2.5},
      {"stock in arabic-indic digits", "stockField", "١٢", 12},
      {"stock below zero", "stockField", "-۳", -3},
      {"price in arabic-indic digits", "sellPriceField", "١٢٣٤", 1234},
      {"price with persian grouping", "sellPriceField", "۱٬۲۳۴", 1234},
      {"price with a fraction", "sellPriceField", "۱۲۰۰۰٫۵", std::nullopt},
  };
  for (const Case& c : cases) {
    // Rows of earlier cases stay in the same database, so each case needs its own name for the
    // lookup to find only its row.
    const QString name = QStringLiteral("کالا %1").arg(QLatin1String(c.what));
    run(
        c, [&] { return new ProductEditScreen(products, std::nullopt, &window); },
        [&](FormScreen* s) { s->findChild<QLineEdit*>("nameField")->setText(name); },
        [&]() -> std::optional<double> {
          const auto rows = db.select<data::Product>(data::eq("name", name));
          // None means "not yet" while run() is polling and "refused" once its fixed wait is over.
          if (rows.empty()) return std::nullopt;
          // One reader serves both columns, chosen by the field the case typed into.
          return QLatin1String(c.field) == QLatin1String("stockField") ? rows[0].stockQty : rows[0].sellPrice;
        });
  }
}

TEST_F(TypedNumbersInEditorsTest, ThePartyEditorStoresOpeningBalancesWholeOrRefusesThem) {
  // Grouping signs are dropped whichever script they come from: 1,250,000 is stored as 1250000 and
  // ١٬٢٣٤ as 1234.
  const Case cases[] = {
      {"persian digits", "debitField", "۱۲۰۰۰", 12000},
      {"arabic-indic digits with persian grouping", "debitField", "١٬٢٣٤", 1234},
      {"latin grouping", "debitField", "1,250,000", 1250000},
      {"a fraction", "debitField", "۱۲۰۰۰٫۵", std::nullopt},
  };
  for (const Case& c : cases) {
    const QString name = QStringLiteral("طرف %1").arg(QLatin1String(c.what));
    run(
        c, [&] { return new PartyEditScreen(parties, std::nullopt, &window); },
        [&](FormScreen* s) { s->findChild<QLineEdit*>("nameField")->setText(name); },
        [&]() -> std::optional<double> {
          const auto rows = db.select<data::Party>(data::eq("name", name));
          if (rows.empty()) return std::nullopt;
          return rows[0].openingDebit;
        });
  }
}

TEST_F(TypedNumbersInEditorsTest, AnIncomeIsStoredAtTheAmountTypedOrRefused) {
  // The editor's cashbox list needs an entry, or setCurrentIndex(0) below would select nothing.
  ledger::CashboxPosting(db).add({QStringLiteral("صندوق"), {}, {}});
  // Captured by reference in the save callback, so it has to outlive each editor made in the loop.
  ledger::MoneyMovementPosting incomes(db, ledger::MoneyMovementPosting::Side::Income);
  const Case cases[] = {
      {"arabic-indic digits", "amountField", "٢٥٠٠٠٠", 250000},
      {"persian digits and grouping", "amountField", "۲۵۰٬۰۰۰", 250000},
      {"a fraction", "amountField", "۲۵۰۰۰٫۵", std::nullopt},
  };
  for (const Case& c : cases) {
    const QString title = QStringLiteral("درآمد %1").arg(QLatin1String(c.what));
    run(
        c,
        [&] {
          return new MoneyMovementEditScreen(
              db, state::MoneyMovementKind::Income,
              [&](const QString& t, double amount, const QDateTime& date, qint64 box,
                  const std::optional<QString>& category, const std::optional<QString>& note) {
                // Passes the editor's parsed amount on unchanged, so the stored figure shows what
                // the editor made of the typed text.
                return incomes.add({t, amount, date, box, category, note});
              },
              &window);
        },
        [&](FormScreen* s) {
          s->findChild<QLineEdit*>("titleField")->setText(title);
          s->findChild<QComboBox*>("cashboxCombo")->setCurrentIndex(0);
        },
        [&]() -> std::optional<double> {
          const auto rows = db.select<data::Income>(data::eq("title", title));
          if (rows.empty()) return std::nullopt;
          return rows[0].amount;
        });
  }
}

}  // namespace
}  // namespace kalvora::ui
