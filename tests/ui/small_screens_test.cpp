// Small screens: at 1280×680 and 1366×728 (a 720 or 768 line display less a panel) every screen
// of the counter asks for no more room than that, and its main controls are shown whole, not
// cut by their parents. Pictures of each are saved when KALVORA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <functional>

#include "screen_book.h"
#include "support/screenshots.h"
#include "ui/lists/list_screen.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/screens/admin/login_screen.h"
#include "ui/screens/money/cashbox_detail_screen.h"
#include "ui/screens/money/cashbox_form_dialog.h"
#include "ui/screens/money/cashbox_list_screen.h"
#include "ui/screens/money/cheque_clear_dialog.h"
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
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/navigation_stack.h"

namespace kalvora::ui {
namespace {

using testing::ScreenBook;

// Shows each listed screen at a small window size and measures whether its named controls are cut
// or squeezed. sizeCases() is the table: a factory for each screen and the object names to look
// for. The test walks that table once per size over one seeded ScreenBook, first comparing the
// screen's minimum size with the area, then showing it, waiting for list rows and scrolling to
// each named control. shownPart() works out what the ancestors leave visible of a control. A new
// screen needs only a new row in the table.
struct SizeCase {
  const char* name;
  // Returns a new widget without a parent; the test hands it to a navigation stack or, for a
  // dialog, deletes it itself.
  std::function<QWidget*(ScreenBook&)> make;
  // May be empty, as for cashbox_dialog, which leaves only the checks of the overall size.
  QStringList keyWidgets;   // objectNames that must be shown whole
  // Rows that leave this out get an empty list; day_close is the one that names a table.
  QStringList wholeTables;  // tables that show every row, the totals too, without scrolling
};

// front() needs a row to be there, so the book must be seeded first; seed() adds two cheques and
// two cashboxes.
data::Cheque firstCheque(ScreenBook& b) { return b.db.select<data::Cheque>().front(); }
data::Cashbox firstCashbox(ScreenBook& b) { return b.db.select<data::Cashbox>().front(); }

// Built on the first call and kept for the whole run. The factories capture nothing and take the
// book as an argument, so the same table serves the separate book of each size.
const std::vector<SizeCase>& sizeCases() {
  // Stands before the table because the rows below add their own names to it while the table is
  // being built.
  static const QStringList listParts{"appBarTitle", "searchField"};
  static const std::vector<SizeCase> cases = {
      {"dashboard",
       [](ScreenBook& b) {
         DashboardScreen::Options o;
         o.withBanner = false;
         return new DashboardScreen(b.db, b.auth, b.lowStock, o);
       },
       {"dashboardSidebar", "searchField", "summaryHeading", "tileSales", "tileCustomers", "tileStock", "tileInvoices",
        "logoutButton", "versionLine"}},
      {"login", [](ScreenBook& b) { return new LoginScreen(b.auth); },
       {"usernameField", "passwordField", "loginButton", "forgotPasswordButton"}},
      {"product_list", [](ScreenBook& b) { return new ProductListScreen(b.products, b.printer); },
       listParts + QStringList{"productTable"}},
      {"party_list", [](ScreenBook& b) { return new PartyListScreen(b.parties, b.printer); },
       listParts + QStringList{"partyTable"}},
      {"sale_list", [](ScreenBook& b) { return new InvoiceListScreen(b.db, b.printer, ledger::InvoiceKind::Sale); },
       listParts + QStringList{"periodToday", "periodCustom", "invoiceTable", "totalsLine", "editInvoiceButton",
                               "deleteInvoiceButton", "printButton"}},
      {"receipt_list", [](ScreenBook& b) { return new PaymentListScreen(b.db, b.printer, QStringLiteral("receive")); },
       listParts + QStringList{"periodCustom", "paymentTable", "totalsLine", "editButton", "deleteButton", "printButton"}},
      {"cheque_list",
       [](ScreenBook& b) { return new ChequeListScreen(b.db, b.auth, b.printer, QStringLiteral("in")); },
       listParts + QStringList{"periodCustom", "chequeTable", "totalsLine", "deleteButton", "editButton", "clearedButton",
                               "bouncedButton", "canceledButton", "reopenButton", "printButton"}},
      {"cashbox_list", [](ScreenBook& b) { return new CashboxListScreen(b.db); }, {"appBarTitle", "cashboxTable"}},
      {"cashbox_detail", [](ScreenBook& b) { return new CashboxDetailScreen(b.db, firstCashbox(b)); },
       listParts + QStringList{"periodCustom", "movementTable", "totalsLine"}},
      {"income_list", [](ScreenBook& b) { return MoneyMovementListScreen::forProvider(b.db, b.incomes); },
       listParts + QStringList{"movementTable", "totalsLine", "addButton"}},
      {"product_editor", [](ScreenBook& b) { return new ProductEditScreen(b.products, std::nullopt); },
       {"appBarTitle", "saveButton", "chooseImageButton"}},
      {"party_editor", [](ScreenBook& b) { return new PartyEditScreen(b.parties, std::nullopt); },
       {"appBarTitle", "nameField", "kindField", "debitField", "creditField", "saveButton"}},
      {"payment_editor",
       [](ScreenBook& b) { return new PaymentEditScreen(b.db, b.catalogue(), b.printer, QStringLiteral("receive")); },
       {"appBarTitle", "partyField", "dateButton", "noteField", "saveButton"}},
      {"income_editor", [](ScreenBook& b) { return MoneyMovementEditScreen::forProvider(b.db, b.incomes); },
       {"appBarTitle", "dateButton", "amountField", "noteField", "saveButton"}},
      {"day_close", [](ScreenBook& b) { return new DayCloseScreen(b.db, b.printer, b.settings); },
       {"appBarTitle", "dayButton", "paperCombo", "xButton", "zButton", "cashboxTable", "cashboxCombo", "countedField",
        "expectedLabel", "value_0_0", "value_1_0", "value_2_0", "value_3_0"},
       {"cashboxTable"}},
      {"customer_account", [](ScreenBook& b) { return new CustomerAccountReportScreen(b.parties, b.printer); },
       {"appBarTitle", "partyField", "reportTypeBox", "fromDateField", "toDateField", "runButton", "printButton",
        "bodyMessage"}},
      {"product_sales", [](ScreenBook& b) { return new ProductSalesReportScreen(b.products, b.printer); },
       {"appBarTitle", "productField", "runButton", "printButton", "bodyMessage"}},
      {"stats", [](ScreenBook& b) { return new StatsScreen(b.db); },
       {"appBarTitle", "refreshButton", "period0_0", "period2_3", "total_0"}},
      {"store_settings", [](ScreenBook& b) { return new StoreSettingsScreen(b.storeInfo, b.lowStock); },
       {"appBarTitle", "pickLogoButton", "addressField", "pickPdfDirButton", "saveButton"}},
      {"cashbox_dialog", [](ScreenBook& b) { return new CashboxFormDialog(b.db, std::nullopt); }, {}},
      {"cheque_edit_dialog",
       [](ScreenBook& b) { return new ChequeEditDialog(b.db, firstCheque(b), QStringLiteral("ویرایش چک دریافتی")); },
       {"dueDateButton"}},
      {"cheque_clear_dialog", [](ScreenBook& b) { return new ChequeClearDialog(b.db, firstCheque(b)); }, {"cashboxField"}},
      {"date_picker", [](ScreenBook&) { return new JalaliDatePicker(core::JalaliDate{1403, 1, 1}); },
       {"okButton", "cancelButton", "day_31", "nextYearButton", "prevYearButton"}},
  };
  return cases;
}

// What of `w` its ancestors leave on show, in its own coordinates.
QRegion shownPart(QWidget* w) {
  // Starts from the whole widget and cuts it with the rectangle of each ancestor, moved into the
  // widget's coordinates. A widget 100 wide at x 250 in a parent 300 wide has origin 250, so the
  // parent covers x from -250 to 49 and 50 columns stay. Siblings lying over the widget are not
  // counted.
  QRegion shown(w->rect());
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    const QPoint origin = w->mapTo(p, QPoint(0, 0));
    shown &= QRegion(p->rect().translated(-origin));
    // The window's own rectangle is counted before stopping; what lies above it, such as the
    // parent of a dialog, does not clip it.
    if (p->isWindow()) break;
  }
  return shown;
}

class SmallScreensTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    // The theme comes before any screen is made, since its style sheet takes part in the sizes
    // measured.
    applyTheme(*qApp);
    book.seed();
  }
  // googletest makes a new fixture for each size, so each size has its own book, while the screens
  // of one size share it.
  ScreenBook book;
};

TEST_P(SmallScreensTest, EveryScreenFitsAndShowsItsControlsWhole) {
  const QSize area = GetParam();
  for (const SizeCase& c : sizeCases()) {
    // Adds the screen's name to a failure below, which would otherwise give only a line shared by
    // all rows.
    SCOPED_TRACE(c.name);
    QWidget* screen = c.make(book);
    // Takes the larger of the two in each direction: a hint of 900x500 with a set minimum of
    // 1000x400 gives 1000x500. A widget with no hint reports -1, which the set minimum replaces.
    const QSize least = screen->minimumSizeHint().expandedTo(screen->minimumSize());
    EXPECT_LE(least.width(), area.width());
    EXPECT_LE(least.height(), area.height());

    // Screens fill the window under the navigation; dialogs open at their own size, within it.
    std::unique_ptr<NavigationStack> stack;
    if (auto* dialog = qobject_cast<QDialog*>(screen)) {
      // boundedTo() takes the smaller in each direction: in 1280x680 a dialog that wants 1300x500
      // opens at 1280x500.
      dialog->resize(dialog->sizeHint().boundedTo(area));
      dialog->show();
    } else {
      // A bare widget serves as the bottom page, so the screen is pushed over it as it would be
      // over an earlier screen.
      stack = std::make_unique<NavigationStack>(new QWidget);
      stack->push(screen);
      stack->resize(area);
      stack->show();
    }
    // Lists fill after they are shown, so rows and totals must be in before anything is measured.
    // Other screens fail the cast and go on. A list that never loads ends the test for this size,
    // with the remaining screens unvisited.
    if (auto* list = qobject_cast<ListScreen*>(screen))
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->loaded(); }));
    // Lets pending layout and paint events run, so the geometry read below is settled.
    QTest::qWait(30);
    QWidget* window = screen->window();
    // The size is checked again because resize() is only a request: a layout's minimum can keep
    // the window larger than the area.
    EXPECT_LE(window->width(), area.width());
    EXPECT_LE(window->height(), area.height());
    // The login screen at 1280x680, for example, is saved as small_login_1280x680.
    saveScreenshot(window, QStringLiteral("small_%1_%2x%3").arg(QLatin1String(c.name)).arg(area.width()).arg(area.height()));

    for (const QString& name : c.keyWidgets) {
      auto* w = screen->findChild<QWidget*>(name);
      // A missing control ends the test here, because the lines below use the pointer.
      ASSERT_TRUE(w) << name.toStdString();
      EXPECT_TRUE(w->isVisible()) << name.toStdString();
      // Scrolled to, whole, inside any scrolling.
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p); scroll && scroll->widget()) {
          // ensureVisible() takes a point and a margin round it, so the centre with half the size
          // brings in the whole control. For a width of 200 the centre is 99 and the margin 101,
          // which spans -2 to 200 and so covers 0 to 199; the extra one makes up for rounding. The
          // walk goes on outwards, so nested scroll areas are each scrolled, innermost first.
          const QPoint centre = w->mapTo(scroll->widget(), w->rect().center());
          scroll->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
        }
      // Scrolling can leave events behind; they are handled before positions are read.
      QCoreApplication::processEvents();
      // What remains after taking the shown part away is what is cut, so a single hidden row or
      // column of pixels fails.
      EXPECT_TRUE((QRegion(w->rect()) - shownPart(w)).isEmpty())
          << name.toStdString() << " cut: " << w->width() << "x" << w->height() << " at "
          << w->mapTo(window, QPoint(0, 0)).x() << "," << w->mapTo(window, QPoint(0, 0)).y();
      // A control can be wholly in view and still be pressed by its layout below the room it
      // needs, which the region check cannot tell. Scroll areas are left out because they may be
      // smaller than their content, and a widget without a valid hint has nothing to compare with.
      const QSize needs = w->minimumSizeHint();
      // Qt's height hint of a style-sheeted line edit is two pixels over what the sheet draws,
      // so only its width is held to the hint.
      if (needs.isValid() && !qobject_cast<QAbstractScrollArea*>(w)) {
        EXPECT_GE(w->width(), needs.width()) << name.toStdString() << " squeezed";
        if (!qobject_cast<QLineEdit*>(w)) EXPECT_GE(w->height(), needs.height()) << name.toStdString() << " squeezed";
      }
      // Without word wrap a label cannot move its text to another line, so a width under the hint
      // loses part of it.
      if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
        EXPECT_GE(label->width(), label->sizeHint().width()) << name.toStdString() << " text cut";
    }
    for (const QString& name : c.wholeTables) {
      auto* table = screen->findChild<QAbstractItemView*>(name);
      // Besides a missing table, this stops an empty one, for which the last row would be -1 and
      // the check below would have no real row to measure.
      ASSERT_TRUE(table && table->model()->rowCount() > 0) << name.toStdString();
      // The last row stands for the whole table: with four rows it is row 3. Its first column is
      // enough to tell whether it is in view.
      const QModelIndex last = table->model()->index(table->model()->rowCount() - 1, 0);
      // contains() asks for the whole cell, so a last row that is only partly visible fails too.
      EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(last))) << name.toStdString() << " hides its last row";
    }
    // A second picture, taken after the scrolling above, shows the screen where the last named
    // control left it.
    saveScreenshot(window, QStringLiteral("small_%1_%2x%3_end").arg(QLatin1String(c.name)).arg(area.width()).arg(area.height()));
    // Only dialogs are deleted here. A pushed screen is left to its stack, which ends with this
    // turn of the loop, so deleting it here as well would free it twice.
    if (!stack) delete screen;
  }
}

// Names each run by its size, such as 1280x680, in place of a bare index; googletest needs these
// names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallScreensTest, ::testing::Values(QSize(1280, 680), QSize(1366, 728)),
                         [](const auto& info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

}  // namespace
}  // namespace kalvora::ui
