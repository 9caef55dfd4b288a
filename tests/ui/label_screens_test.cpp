// Barcode labels from the product list and in-store codes from the editor and the store settings, driven with real input: the selection reaching the dialog, copies and layout reaching the printed PDF, the code button, the range card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/barcode.h"
#include "print/pdf_tools.h"
#include "state/auth_provider.h"
#include "state/in_store_codes.h"
#include "state/product_provider.h"
#include "state/store_info_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/products/label_dialog.h"
#include "ui/screens/products/product_edit_screen.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"
#include "state/low_stock_threshold.h"

// gtest finds PrintTo by argument-dependent lookup, so it must live in QString's own namespace.
// These macros open that namespace when Qt is built with one and expand to nothing otherwise.
// Failed comparisons then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::ui {
namespace {

using documents::LabelLayout;

// Stands in for the real service: it keeps the PDF bytes in memory and reports success, so a test
// can examine the finished document without a printer or a file dialog.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  // Notes the suggested file name beside the bytes and writes no file.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;
  }
  // Each call adds an entry, so checking the size also catches a job sent twice. Prints and saves
  // are kept apart to show which path a button or shortcut took.
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Persian digits and letters have no Qt::Key of their own, so each character travels as the text
// of a key event with Key_unknown. The widget must handle it as input, which setText would bypass.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Holds a database in a temporary place, the provider on top of it, and a window that owns the
// screens under test.
class LabelScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }
  // The empty first argument makes this a new product. The code is optional so that a test can add
  // a product without a barcode.
  void add(const QString& name, std::optional<QString> code, double sell) {
    provider.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), 0, sell, 5, std::nullopt});
  }
  // Returns a screen owned by the window, once its model has loaded; rows counted or clicked
  // earlier might not be there yet. The reports folder points to a temporary directory that goes
  // away with the fixture.
  ProductListScreen* openList() {
    auto* screen = new ProductListScreen(provider, printer, &window);
    screen->setReportsFolder(reports.path());
    window.resize(1200, 700);
    screen->resize(1200, 700);
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }
  // visualRect gives viewport coordinates, and an item view takes its mouse input through the
  // viewport, so the click is sent there and not to the view.
  void clickRow(QTableView* view, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect r = view->visualRect(view->model()->index(row, ProductListScreen::Name));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
  }
  // Without a toast this gives an empty string, so a comparison fails with a message instead of
  // following a null pointer.
  QString toastText() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  // Keeps the order of the products, so comparisons also check the order in which they reach the
  // dialog.
  static QStringList names(const std::vector<data::Product>& products) {
    QStringList out;
    for (const auto& p : products) out << p.name;
    return out;
  }

  // Order matters from here on: the database needs the path, and the provider needs the database.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider provider{db};
  RecordingPrintService printer;
  QTemporaryDir reports;
  // Declared last, so it is destroyed first and takes its child screens with it while the
  // provider, printer and database they use still exist.
  QWidget window;
};

TEST_F(LabelScreensTest, TheSelectionCopiesAndLayoutReachThePrintedLabels) {
  add(QStringLiteral("شیر کم‌چرب"), QStringLiteral("6260100300019"), 52000);
  add(QStringLiteral("ماست"), QStringLiteral("96385074"), 38000);
  // The product without a code is there for the note in the dialog and for the labels printed
  // without a barcode.
  add(QStringLiteral("نان"), std::nullopt, 9000);
  ProductListScreen* screen = openList();
  QTableView* view = screen->view();
  ASSERT_EQ(view->model()->rowCount(), 3);  // شیر, ماست, نان in the Persian order

  auto* labels = screen->findChild<QPushButton*>(QStringLiteral("labelsButton"));
  ASSERT_TRUE(labels);
  // Called directly with an empty selection, this must explain itself in a toast.
  screen->openLabels();  // nothing selected yet
  EXPECT_EQ(toastText(), QStringLiteral("ابتدا کالاهایی را که برچسب می‌خواهند در فهرست انتخاب کنید."));

  clickRow(view, 0);
  // Ctrl adds the third row to the first. The row between them stays out, so the dialog must
  // receive a selection and not a range.
  clickRow(view, 2, Qt::ControlModifier);
  ASSERT_TRUE(labels->isEnabled());
  // Opens the dialog by its shortcut, with the key sent to the table that has the selection.
  QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_L));
  LabelDialog* dialog = nullptr;
  // The dialog is looked up again on each try, because it may not exist yet when the wait begins.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = screen->findChild<LabelDialog*>()) && dialog->isVisible(); }));
  EXPECT_EQ(names(dialog->products()), (QStringList{QStringLiteral("شیر کم‌چرب"), QStringLiteral("نان")}));
  auto* note = dialog->findChild<QLabel*>(QStringLiteral("labelNote"));
  // isVisibleTo asks whether the note would show inside the dialog, whatever the state of the
  // dialog itself.
  EXPECT_TRUE(note->isVisibleTo(dialog));
  // The note must end with the name of the one chosen product that has no code.
  EXPECT_TRUE(note->text().endsWith(QStringLiteral(": نان"))) << note->text().toStdString();

  // The keyboard: Tab from the layout to the copies, three of each.
  auto* layoutBox = dialog->findChild<QComboBox*>(QStringLiteral("labelLayoutBox"));
  auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("labelCopiesField"));
  auto* topMargin = dialog->findChild<QSpinBox*>(QStringLiteral("labelTopMarginField"));
  // The layout box must have the focus from the start, or the Tab below would set out from another
  // field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return layoutBox->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), copies);
  // Selecting the old number first makes the typed digit replace it instead of joining it.
  copies->selectAll();
  typeText(copies, QStringLiteral("۳"));
  EXPECT_EQ(dialog->copies(), 3);
  // Two products with three copies each make six labels, which fit on one sheet.
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("labelSummary"))->text(), QStringLiteral("۶ برچسب در ۱ صفحه"));
  saveScreenshot(dialog, "label_dialog_sheet");

  // Two steps down: the 40 × 30 label printer, one label a page; the sheet's margins are idle.
  layoutBox->setFocus();
  QTest::keyClick(layoutBox, Qt::Key_Down);
  QTest::keyClick(layoutBox, Qt::Key_Down);
  EXPECT_EQ(dialog->layout().kind, LabelLayout::Kind::Label40x30);
  EXPECT_FALSE(topMargin->isEnabled());
  // Saving must go through saveAs and leave the print list empty, which the later count of one
  // print relies on.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveLabelsButton")), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, QStringLiteral("product_labels.pdf"));
  const auto sizes = print::testing::pdfPageSizes(printer.saved[0].second);
  // This layout puts one label on a page, so two products times three copies give six pages.
  ASSERT_EQ(sizes.size(), 6u);
  // The half-unit tolerance leaves room for rounding of the page size in the PDF.
  EXPECT_NEAR(sizes[0].width(), print::millimetres(40), 0.5);
  EXPECT_NEAR(sizes[0].height(), print::millimetres(30), 0.5);
  saveScreenshot(dialog, "label_dialog_label");

  // Back up to the 4 × 10 sheet, margins typed: one A4 page of six labels, printed.
  QTest::keyClick(layoutBox, Qt::Key_Up);
  // Two steps down reached the label printer, so one step up lands on the entry between it and the
  // starting layout.
  EXPECT_EQ(dialog->layout().kind, LabelLayout::Kind::A4Grid4x10);
  topMargin->setFocus();
  topMargin->selectAll();
  typeText(topMargin, QStringLiteral("۱۲"));
  // Margins typed in Persian digits must arrive in the layout as the number 12.
  EXPECT_EQ(dialog->layout().topMarginMm, 12);
  QTest::keySequence(dialog, QKeySequence::Print);
  ASSERT_EQ(printer.printed.size(), 1u);
  const QByteArray& pdf = printer.printed[0];
  // Four by ten is 40 places, so the six labels take up a single page.
  EXPECT_EQ(print::testing::pdfPageSizes(pdf).size(), 1u);
  const QString text = print::testing::pdfTextCompact(pdf);
  // The expected text has no spaces, to match the compact text taken from the PDF; the product
  // itself was saved with a space in its name.
  EXPECT_EQ(text.count(QStringLiteral("شیرکم‌چرب")), 3);
  EXPECT_EQ(text.count(QStringLiteral("۵۲,۰۰۰ریال")), 3);
  // The product without a code still gets its three labels, with its name on them.
  EXPECT_EQ(text.count(QStringLiteral("نان")), 3);

  QTest::keyClick(dialog, Qt::Key_Escape);
  // Escape must remove the dialog from the screen and not just hide it. The wait lets the event
  // loop finish the deletion.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->findChild<LabelDialog*>(); }));
}

TEST_F(LabelScreensTest, TheContextMenuOpensTheLabelsOfTheRowUnderIt) {
  add(QStringLiteral("شیر"), QStringLiteral("6260100300019"), 52000);
  add(QStringLiteral("ماست"), QStringLiteral("96385074"), 38000);
  ProductListScreen* screen = openList();
  QTableView* view = screen->view();
  // Queued before the signal is emitted, so it still runs if the handler stays inside the menu's
  // own event loop until the menu closes.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    auto* action = menu->findChild<QAction*>(QStringLiteral("labelsMenuAction"));
    ASSERT_TRUE(action);
    action->trigger();
    // Triggering an action from code does not close its menu, so the menu is closed here.
    menu->close();
  });
  // No row has been selected, so the product must come from the position passed with the signal.
  // Row 1 is ماست, after شیر in the Persian order.
  const QRect r = view->visualRect(view->model()->index(1, ProductListScreen::Name));
  emit view->customContextMenuRequested(r.center());
  LabelDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = screen->findChild<LabelDialog*>()) != nullptr; }));
  EXPECT_EQ(names(dialog->products()), QStringList{QStringLiteral("ماست")});
  // The one product in the dialog has a code, so there is nothing to note.
  EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("labelNote"))->isVisibleTo(dialog));
  dialog->close();
}

TEST_F(LabelScreensTest, TheEditorGivesAProductWithoutACodeTheNextInStoreCode) {
  // Twelve digits go in and the check digit is added: 2 × 1 + 7 × 3 = 23, so 7 brings the sum to
  // 30 and the code is 2000000000077.
  add(QStringLiteral("ماست"), core::withGs1CheckDigit(QStringLiteral("200000000007")), 38000);
  state::InStoreCodes codes;
  // No product is passed, so this is the editor for a new one; the code range is what gives it the
  // button.
  auto* editor = new ProductEditScreen(provider, std::nullopt, &window, &codes);
  window.resize(1200, 800);
  editor->resize(window.size());
  window.show();
  editor->show();
  auto* code = editor->findChild<QLineEdit*>(QStringLiteral("codeField"));
  auto* generate = editor->findChild<QPushButton*>(QStringLiteral("generateCodeButton"));
  ASSERT_TRUE(code && generate);
  EXPECT_TRUE(generate->isEnabled());
  QTest::mouseClick(generate, Qt::LeftButton);
  // The number before the check digit goes up by one and the check digit is worked out again: 2 ×
  // 1 + 8 × 3 = 26 needs 4, giving 2000000000084.
  EXPECT_EQ(code->text(), core::withGs1CheckDigit(QStringLiteral("200000000008")));
  EXPECT_EQ(toastText(), QStringLiteral("کد داخلی ساخته شد؛ با ثبت کالا ذخیره می‌شود."));
  EXPECT_FALSE(generate->isEnabled());  // a code once there is kept
  saveScreenshot(editor, "product_editor_in_store_code");
  // Emptying the field must make the button available again, so its state follows the text and not
  // the earlier click.
  code->clear();
  EXPECT_TRUE(generate->isEnabled());

  // The editor of a product that has a code offers nothing to make.
  auto product = provider.allProducts().front();
  auto* other = new ProductEditScreen(provider, product, &window, &codes);
  EXPECT_FALSE(other->findChild<QPushButton*>(QStringLiteral("generateCodeButton"))->isEnabled());
  // Without the range the editor has no button at all.
  auto* plain = new ProductEditScreen(provider, std::nullopt, &window);
  EXPECT_FALSE(plain->findChild<QPushButton*>(QStringLiteral("generateCodeButton")));
}

TEST_F(LabelScreensTest, TheStoreSettingsCardChangesTheRangeForTheManagerOnly) {
  // The login further down uses the same password as this constructor. Creating the admin user
  // does not log anyone in, which the first attempt to save depends on.
  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  state::StoreInfoProvider info(db, auth);
  state::LowStockThreshold lowStock;
  state::InStoreCodes codes;
  auto* screen = new StoreSettingsScreen(info, lowStock, &window, &codes);
  window.resize(1100, 1000);
  screen->resize(window.size());
  window.show();
  screen->show();
  // The fields are read only after loading has finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }));
  auto* first = screen->findChild<QSpinBox*>(QStringLiteral("inStoreCodeFirstField"));
  auto* last = screen->findChild<QSpinBox*>(QStringLiteral("inStoreCodeLastField"));
  auto* save = screen->findChild<QPushButton*>(QStringLiteral("saveInStoreCodeButton"));
  ASSERT_TRUE(first && last && save);
  // With nothing changed yet, the range runs from 200 to 299.
  EXPECT_EQ(first->text(), QStringLiteral("۲۰۰"));
  EXPECT_EQ(last->text(), QStringLiteral("۲۹۹"));

  first->setFocus();
  first->selectAll();
  typeText(first, QStringLiteral("۲۵۰"));
  // Nobody is logged in, so the save must be refused.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(toastText(), QStringLiteral("فقط مدیر می‌تواند بازهٔ کدهای داخلی را تغییر دهد."));
  // The toast alone would not prove the refusal; the stored range must also be unchanged.
  EXPECT_EQ(codes.firstPrefix(), 200);

  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  // The field still holds the 250 typed before the refusal, so the same click now succeeds without
  // typing it again.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(toastText(), QStringLiteral("بازهٔ کدهای داخلی ذخیره شد."));
  EXPECT_EQ(codes.firstPrefix(), 250);
  // The last prefix was not edited, and saving the first must leave it at 299.
  EXPECT_EQ(codes.lastPrefix(), 299);
  // Scrolls the card into view so that the screenshot shows it.
  if (auto* scroll = screen->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(save);
  saveScreenshot(screen, "store_settings_in_store_codes");
}

}  // namespace
}  // namespace kalvora::ui
