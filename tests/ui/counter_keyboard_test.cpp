// The counter without a mouse: lists open their row with Enter and a double click, every check
// box, chip and picker is reached with Tab and used with Space, and screens open with their
// first field focused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

#include "screen_book.h"
#include "ui/lists/list_screen.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/screens/money/cashbox_list_screen.h"
#include "ui/screens/money/cheque_edit_dialog.h"
#include "ui/screens/money/cheque_list_screen.h"
#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/screens/money/money_movement_list_screen.h"
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/screens/money/payment_list_screen.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/parties/party_list_screen.h"
#include "ui/screens/products/product_edit_screen.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/screens/reports/customer_account_report_screen.h"
#include "ui/screens/reports/day_close_screen.h"
#include "ui/screens/reports/product_sales_report_screen.h"
#include "ui/screens/reports/stats_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"

namespace kalvora::ui {
namespace {

using testing::ScreenBook;

// Shows one screen at a time in a shared window over seeded data. Each test makes a screen, passes
// it to show() and deletes it before making the next, so that no earlier screen takes part in the
// focus order.
class CounterKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    // The lists need at least one row to open, and this is where it comes from.
    book.seed();
    window.resize(1280, 680);
  }
  // Shows `screen` filling the window and gives it the focus the way the navigation does.
  void show(QWidget* screen) {
    // Reparenting hides a widget in Qt, so the screen has to be shown again below. From here the
    // window owns it, until the test deletes it.
    screen->setParent(&window);
    screen->resize(window.size());
    window.show();
    screen->show();
    window.activateWindow();
    // Qt reports no focus widget while the application has no active window, so nothing about
    // focus can be checked before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    if (auto* list = qobject_cast<ListScreen*>(screen))
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->loaded(); }));
    // The focus goes to the screen itself, which hands it on to its own first field;
    // ScreensOpenWithTheirFirstFieldFocused checks where it lands.
    screen->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
  }
  // Null when nothing has the focus, so callers test it before using it.
  static QWidget* focused() { return QApplication::focusWidget(); }

  // Declared before `window` so that it is destroyed after it: a screen still in the window refers
  // to the database and providers held here.
  ScreenBook book;
  QWidget window;
};

// How a list screen reports that it opened its row: one call of `opened` per opening.
struct ListCase {
  const char* name;
  // Gives a new screen with no parent; show() puts it in the window and the test deletes it.
  std::function<ListScreen*(ScreenBook&, std::function<void()> opened)> make;
  int column;  // a plain cell to double-click
};

// A modal dialog the list opened is answered with Escape once it is up.
void dismissWhenShown(QDialog* dialog) { QTimer::singleShot(0, dialog, &QDialog::reject); }

// Built on the first call and kept, which is why the makers take the book as an argument instead
// of holding on to one test's book.
const std::vector<ListCase>& listCases() {
  static const std::vector<ListCase> cases = {
      {"products",
       [](ScreenBook& b, auto opened) {
         auto* s = new ProductListScreen(b.products, b.printer);
         // The screen is also the connection's context, so the link goes when the screen is
         // deleted. `opened` takes no arguments; Qt lets a slot ignore those the signal carries.
         QObject::connect(s, &ProductListScreen::openEditor, s, opened);
         return s;
       },
       ProductListScreen::Name},
      {"parties",
       [](ScreenBook& b, auto opened) {
         auto* s = new PartyListScreen(b.parties, b.printer);
         QObject::connect(s, &PartyListScreen::openEditor, s, opened);
         return s;
       },
       PartyListScreen::Name},
      {"sales",
       [](ScreenBook& b, auto opened) {
         auto* s = new InvoiceListScreen(b.db, b.printer, ledger::InvoiceKind::Sale);
         // Invoice lists ask for their editor through a signal of another name; the sale, return
         // and purchase cases differ only in the kind.
         QObject::connect(s, &InvoiceListScreen::editRequested, s, opened);
         return s;
       },
       2},
      {"sale returns",
       [](ScreenBook& b, auto opened) {
         auto* s = new InvoiceListScreen(b.db, b.printer, ledger::InvoiceKind::SaleReturn);
         QObject::connect(s, &InvoiceListScreen::editRequested, s, opened);
         return s;
       },
       2},
      {"purchases",
       [](ScreenBook& b, auto opened) {
         auto* s = new InvoiceListScreen(b.db, b.printer, ledger::InvoiceKind::Purchase);
         QObject::connect(s, &InvoiceListScreen::editRequested, s, opened);
         return s;
       },
       2},
      {"receipts",
       [](ScreenBook& b, auto opened) {
         auto* s = new PaymentListScreen(b.db, b.printer, QStringLiteral("receive"));
         QObject::connect(s, &PaymentListScreen::openEditor, s, opened);
         return s;
       },
       2},
      {"payments",
       [](ScreenBook& b, auto opened) {
         auto* s = new PaymentListScreen(b.db, b.printer, QStringLiteral("pay"));
         QObject::connect(s, &PaymentListScreen::openEditor, s, opened);
         return s;
       },
       2},
      {"cheques in",
       [](ScreenBook& b, auto opened) {
         auto* s = new ChequeListScreen(b.db, b.auth, b.printer, QStringLiteral("in"));
         // A cheque list opens its edit dialog itself instead of asking for an editor. The opening
         // is counted, then the dialog is dismissed by a timer, because the key press that opened
         // it would otherwise wait for an answer.
         QObject::connect(s, &ChequeListScreen::editDialogOpened, s, [opened](ChequeEditDialog* d) {
           opened();
           dismissWhenShown(d);
         });
         return s;
       },
       2},
      {"cheques out",
       [](ScreenBook& b, auto opened) {
         auto* s = new ChequeListScreen(b.db, b.auth, b.printer, QStringLiteral("out"));
         QObject::connect(s, &ChequeListScreen::editDialogOpened, s, [opened](ChequeEditDialog* d) {
           opened();
           dismissWhenShown(d);
         });
         return s;
       },
       2},
      {"cashboxes",
       [](ScreenBook& b, auto opened) {
         auto* s = new CashboxListScreen(b.db);
         QObject::connect(s, &CashboxListScreen::openDetail, s, opened);
         return s;
       },
       CashboxListScreen::Name},
  };
  return cases;
}

TEST_F(CounterKeyboardTest, ListsOpenTheFocusedRowWithEnterAndADoubleClick) {
  for (const ListCase& c : listCases()) {
    SCOPED_TRACE(c.name);
    int opened = 0;
    // The callback holds a reference to `opened`, so the screen is deleted before that counter
    // goes out of scope.
    ListScreen* screen = c.make(book, [&opened] { ++opened; });
    show(screen);
    ASSERT_GE(screen->model()->rowCount(), 1);
    QTableView* view = screen->view();
    view->setFocus(Qt::TabFocusReason);
    // Focus alone need not select a row; the Down key gives the view a current one, and Enter acts
    // on that.
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_TRUE(view->currentIndex().isValid());
    // Return is the key of the main block and Enter the one of the number pad; Qt reports them as
    // different keys.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      opened = 0;
      // Back from a dialog the row opened, the window is active again.
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      // The focus is set again for each key, as a dialog opened by the previous one may have taken
      // it.
      view->setFocus(Qt::OtherFocusReason);
      ASSERT_EQ(focused(), view);
      QTest::keyClick(view, key);
      QCoreApplication::processEvents();
      // Exactly one: zero means the key did nothing, two that both the view and the screen reacted
      // to it.
      EXPECT_EQ(opened, 1) << "key " << key;
    }

    // A double click is a click and then a second press: the row opens once.
    opened = 0;
    const QPoint at = view->visualRect(screen->model()->index(0, c.column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // Completes the sequence a real mouse sends, so that an opening tied to the release would be
    // counted as well.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
    delete screen;
  }
}

// A screen, the pickers on it that the test cannot tell by their class, and the field it opens with.
struct ReachCase {
  const char* name;
  std::function<QWidget*(ScreenBook&)> make;
  QStringList pickers;  // buttons and read-only fields that open the date picker
  QString firstFocus;   // objectName of the widget focused on opening; empty: not checked
};

// Shared by the focus test and the Tab test. A case with an empty firstFocus is skipped by the
// former but still walked by the latter.
const std::vector<ReachCase>& reachCases() {
  static const std::vector<ReachCase> cases = {
      {"sale list", [](ScreenBook& b) { return new InvoiceListScreen(b.db, b.printer, ledger::InvoiceKind::Sale); },
       {"periodFrom", "periodTo"}, "searchField"},
      {"receipt list", [](ScreenBook& b) { return new PaymentListScreen(b.db, b.printer, QStringLiteral("receive")); },
       {"periodFrom", "periodTo"}, "searchField"},
      {"cheque list", [](ScreenBook& b) { return new ChequeListScreen(b.db, b.auth, b.printer, QStringLiteral("in")); },
       {"periodFrom", "periodTo"}, "searchField"},
      {"party list", [](ScreenBook& b) { return new PartyListScreen(b.parties, b.printer); }, {}, "searchField"},
      {"product list", [](ScreenBook& b) { return new ProductListScreen(b.products, b.printer); }, {}, "searchField"},
      {"cashbox list", [](ScreenBook& b) { return new CashboxListScreen(b.db); }, {}, "searchField"},
      {"payment editor",
       [](ScreenBook& b) { return new PaymentEditScreen(b.db, b.catalogue(), b.printer, QStringLiteral("receive")); },
       {"dateButton"}, QString()},
      {"income editor", [](ScreenBook& b) { return MoneyMovementEditScreen::forProvider(b.db, b.incomes); },
       {"dateButton"}, QString()},
      {"party editor", [](ScreenBook& b) { return new PartyEditScreen(b.parties, std::nullopt); }, {}, QString()},
      {"customer account", [](ScreenBook& b) { return new CustomerAccountReportScreen(b.parties, b.printer); },
       {"fromDateField", "toDateField"}, "partyField"},
      {"product sales", [](ScreenBook& b) { return new ProductSalesReportScreen(b.products, b.printer); }, {},
       "productField"},
      {"day close", [](ScreenBook& b) { return new DayCloseScreen(b.db, b.printer, b.settings); }, {"dayButton"},
       "dayButton"},
      {"stats", [](ScreenBook& b) { return new StatsScreen(b.db); }, {}, "refreshButton"},
      {"store settings", [](ScreenBook& b) { return new StoreSettingsScreen(b.storeInfo, b.lowStock); }, {}, QString()},
  };
  return cases;
}

// A chip is an ordinary QPushButton by class, so it is known by being checkable and by its
// "variant" property. Any other widget, or null, gives false.
bool isChip(const QWidget* w) {
  auto* b = qobject_cast<const QPushButton*>(w);
  return b && b->isCheckable() && b->property("variant").toString() == QLatin1String("chip");
}

TEST_F(CounterKeyboardTest, ScreensOpenWithTheirFirstFieldFocused) {
  for (const ReachCase& c : reachCases()) {
    if (c.firstFocus.isEmpty()) continue;
    SCOPED_TRACE(c.name);
    QWidget* screen = c.make(book);
    show(screen);
    // A screen may read the books first, its first control waiting until it is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() && focused()->objectName() == c.firstFocus; }))
        << (focused() ? focused()->objectName().toStdString() : "nothing focused");
    delete screen;
  }
}

// Works in three steps for each screen: gather the controls that must be reachable, walk the Tab
// order once and compare, then use each control from the keyboard.
TEST_F(CounterKeyboardTest, EveryCheckBoxChipAndPickerIsReachedWithTabAndUsedWithSpace) {
  for (const ReachCase& c : reachCases()) {
    SCOPED_TRACE(c.name);
    QWidget* screen = c.make(book);
    show(screen);
    // The range pickers of a period bar show under "بازه تاریخی".
    if (auto* custom = screen->findChild<QPushButton*>(QStringLiteral("periodCustom"))) custom->click();
    QCoreApplication::processEvents();
    std::vector<QWidget*> wanted;  // the pickers first: a chip pressed later may hide them
    for (const QString& name : c.pickers) {
      QWidget* w = screen->findChild<QWidget*>(name);
      // EXPECT lets the loop go on after a missing picker, and the check below keeps a null out of
      // the list.
      EXPECT_TRUE(w && w->isVisible()) << name.toStdString();
      if (w) wanted.push_back(w);
    }
    // Searches all descendants. Hidden and disabled widgets cannot take the focus, and the named
    // pickers are already in the list.
    for (QWidget* w : screen->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled() || c.pickers.contains(w->objectName())) continue;
      // Combo boxes are only checked for being reached; the last step has no branch for them.
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || isChip(w)) wanted.push_back(w);
    }
    // With nothing to reach there is no Tab order to walk, so the screen need not have a focused
    // widget either.
    if (wanted.empty()) {
      delete screen;
      continue;
    }

    // Tab from the first field until the focus comes round again.
    std::set<QWidget*> reached;
    QWidget* start = focused();
    ASSERT_TRUE(start);
    // The walk ends when the starting widget has the focus again: from A through B and C back to A
    // takes three passes and records all three. The limit of 200 stops it if the focus circles
    // among widgets that leave out the first one.
    for (int i = 0; i < 200; ++i) {
      QWidget* w = focused();
      ASSERT_TRUE(w) << "focus lost after " << i << " tabs";
      // Recorded before Tab is pressed, so the starting widget counts as reached too.
      reached.insert(w);
      QTest::keyClick(w, Qt::Key_Tab);
      if (focused() == start) break;
    }
    for (QWidget* w : wanted)
      EXPECT_TRUE(reached.count(w) > 0) << "not reached with Tab: " << w->metaObject()->className() << " "
                                    << w->objectName().toStdString();

    // Space (and Enter, on a picker) works the control that has the focus.
    for (QWidget* w : wanted) {
      // Checked again because a chip pressed earlier in this loop may have hidden or disabled what
      // was usable when the list was made.
      if (!w->isVisible() || !w->isEnabled()) continue;
      w->setFocus(Qt::TabFocusReason);
      if (isChip(w)) {
        auto* chip = static_cast<QPushButton*>(w);
        // A chip that is already checked would prove nothing by being checked after the key.
        if (chip->isChecked()) continue;
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_TRUE(chip->isChecked()) << w->objectName().toStdString();
      } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        const bool was = box->isChecked();
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_NE(box->isChecked(), was) << w->objectName().toStdString();
        // The second press restores the box, so the controls that follow meet the screen as it
        // was.
        QTest::keyClick(w, Qt::Key_Space);
      } else if (c.pickers.contains(w->objectName())) {
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
          bool asked = false;
          // Queued before the key, since a modal picker holds up keyClick until it is closed. The
          // timer closes it without choosing a date and notes that it was there.
          QTimer::singleShot(0, [&asked] {
            if (QWidget* m = QApplication::activeModalWidget()) {
              asked = true;
              m->close();
            }
          });
          // Closing the picker opened by the first key may leave the focus elsewhere, so it is put
          // back for the second.
          w->setFocus(Qt::TabFocusReason);
          QTest::keyClick(w, key);
          // If no picker came up, the timer runs here, while the `asked` it refers to still
          // exists.
          QCoreApplication::processEvents();
          EXPECT_TRUE(asked) << "no date picker from " << w->objectName().toStdString() << " with key " << key;
        }
      }
    }
    delete screen;
  }
}

}  // namespace
}  // namespace kalvora::ui
