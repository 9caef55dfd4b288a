// The product list and editor driven with real input: live rows, search, delete question, picture dialog, printed list, CSV exchange, editor rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "state/product_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/products/product_edit_screen.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::Product;

// Drives the product list and the product editor with key presses and mouse clicks on a temporary
// database, then checks what the widgets show, what the provider holds and what was handed to the
// printer. This recorder takes the place of real printing and saving: it keeps the PDF bytes and
// the suggested names, and saveAs reports no path. Modal dialogs hold up the click that opens
// them, so a test must arrange the answer before it clicks. Lists and saves finish through the
// event loop, so the tests wait for those results, while filtering, toasts and dialog answers are
// checked at once.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Types `text` key by key, Persian letters and digits included.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // The character travels as the text of the event with an unknown key code, because Persian
    // letters have no ASCII key for QTest::keyClicks to press.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Clicks the named button of the next modal dialog once it is up.
void answerNextDialog(const QString& button) {
  // Call this before the click that opens the dialog. That click does not return until the dialog
  // closes, so the timer has to fire inside the dialog's own event loop.
  QTimer::singleShot(0, [button] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    auto* b = QApplication::activeModalWidget()->findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

class ProductScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }
  // Saves a new product and returns its id. Prices and stock left out are 0, and a missing code or
  // picture stays empty instead of becoming an empty text.
  qint64 add(const QString& name, std::optional<QString> code = std::nullopt, double buy = 0, double sell = 0,
             double stock = 0, std::optional<QString> image = std::nullopt) {
    return provider.saveProduct(std::nullopt, {name, code, "عدد", buy, sell, stock, image});
  }
  ProductListScreen* openList() {
    auto* screen = new ProductListScreen(provider, printer, &window);
    // Exports and copies of printed lists go to a temporary folder, so each test finds just its
    // own files there.
    screen->setReportsFolder(reports.path());
    window.resize(1200, 700);
    screen->resize(1200, 700);
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }
  void clickCell(QTableView* view, int row, int column) {
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // view. Row and column are those of the model on screen, after search and sorting.
    const QRect r = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  QString toastText() {
    // With no toast up this gives an empty string, so a comparison fails cleanly instead of
    // following a null pointer.
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  // Members are destroyed from last to first: the window takes its screens with it while the
  // printer, the provider and the database they refer to still exist, and the temporary file
  // outlives the database opened on it.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider provider{db};
  RecordingPrintService printer;
  QTemporaryDir reports;
  QWidget window;
};

TEST_F(ProductScreensTest, ListIsLiveSearchFoldsDigitsAndEmptyShowsTheMessage) {
  add("پنیر لیقوان", QStringLiteral("1234"), 1250000, 1400000, 12);
  add("شیر", std::nullopt, 0, 52000, 40);
  ProductListScreen* screen = openList();
  QTableView* view = screen->view();
  // "ش" is U+0634 and "پ" is U+067E, so plain code point order would put the milk first. The row
  // numbers below rely on the Persian order: row 0 is the cheese, row 1 the milk.
  ASSERT_EQ(view->model()->rowCount(), 2);
  // "پ" before "ش" in the Persian order
  EXPECT_EQ(view->model()->index(1, ProductListScreen::Code).data().toString(), "-");
  // A buying price of 0 is shown as a dash, like a missing code, and not as zero rials.
  EXPECT_EQ(view->model()->index(1, ProductListScreen::BuyPrice).data().toString(), "-");
  EXPECT_EQ(view->model()->index(0, ProductListScreen::BuyPrice).data().toString(), "۱,۲۵۰,۰۰۰ ریال");
  saveScreenshot(&window, "product_list");

  add("ماست");  // written elsewhere: the open list follows
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 3; })) << "expected " << 3;

  auto* search = screen->findChild<QLineEdit*>("searchField");
  // The code is stored as "1234" in Latin digits; the Persian "۲۳" must be folded to "23" and
  // found in the middle of it.
  typeText(search, "۲۳");
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(view->model()->index(0, ProductListScreen::Name).data().toString(), "پنیر لیقوان");
  // The position is counted over the rows shown, so the one match is number one.
  EXPECT_EQ(view->model()->index(0, ProductListScreen::Position).data().toString(), "۱");
  // This adds to what is already typed: the search is now "۲۳۹", and in "1234" the 23 is followed
  // by a 4, so nothing is left.
  typeText(search, "۹");
  auto* stack = screen->findChild<QStackedWidget*>();
  EXPECT_EQ(stack->currentWidget()->objectName(), "emptyText");
  EXPECT_EQ(qobject_cast<QLabel*>(stack->currentWidget())->text(), "کالایی مطابق با جستجو یافت نشد.");

  // Printing with a search that matches nothing opens no dialog.
  QTest::mouseClick(screen->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), "کالایی برای چاپ/ذخیره یافت نشد.");
}

TEST_F(ProductScreensTest, DeleteAsksFirstAndOnlyYesDeletes) {
  add("پنیر");
  ProductListScreen* screen = openList();
  // Arranged before the click, since clickCell returns only when the question has been answered.
  answerNextDialog("noButton");
  clickCell(screen->view(), 0, ProductListScreen::Delete);
  EXPECT_EQ(provider.allProducts().size(), 1u);

  QString question;
  // Written out here instead of using answerNextDialog because the question has to be read while
  // the dialog is still alive. Capturing by reference works because the click below blocks until
  // this has run.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    question = QApplication::activeModalWidget()->findChild<QLabel*>("questionText")->text();
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("yesButton"), Qt::LeftButton);
  });
  clickCell(screen->view(), 0, ProductListScreen::Delete);
  EXPECT_EQ(question, "کالای \"پنیر\" حذف شود؟");
  // The product is gone from the provider as soon as the dialog closes; the row follows later, so
  // only the list needs a wait.
  EXPECT_TRUE(provider.allProducts().empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->view()->model()->rowCount() == 0; })) << "expected " << 0;
}

TEST_F(ProductScreensTest, RowOpensTheEditorAndThePictureColumnExplainsAMissingFile) {
  add("پنیر", std::nullopt, 0, 0, 0, QStringLiteral("/nowhere/cheese.png"));
  ProductListScreen* screen = openList();
  // The signal carries the product to edit, or nothing for a new one, so the optional itself is
  // part of what is checked.
  std::vector<std::optional<Product>> opened;
  QObject::connect(screen, &ProductListScreen::openEditor, [&](std::optional<Product> p) { opened.push_back(p); });
  clickCell(screen->view(), 0, ProductListScreen::Name);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->name, "پنیر");
  QTest::mouseClick(screen->findChild<QPushButton*>("addProductButton"), Qt::LeftButton);
  EXPECT_EQ(opened.back(), std::nullopt);

  QString message;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    message = QApplication::activeModalWidget()->findChild<QLabel*>("imageDialogMessage")->text();
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
  });
  // The product has a picture path, but no file is there, so the dialog must still open and say
  // so.
  clickCell(screen->view(), 0, ProductListScreen::Picture);
  EXPECT_EQ(message, "فایل تصویر یافت نشد.");
}

TEST_F(ProductScreensTest, PreviewSavesTheA5ListAndKeepsACopyInReports) {
  for (int i = 0; i < 31; ++i) add(QStringLiteral("جنس %1").arg(i), QString::number(i), 1000, 2000, 1);
  ProductListScreen* screen = openList();
  answerNextDialog("saveA5Button");
  QTest::mouseClick(screen->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  // The recorder's saveAs returns no path, as if nothing had been chosen, yet the copy in the
  // reports folder must still be written and announced.
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "products_list.pdf");
  // The pattern needs an underscore after "list", so it matches the copy with its added suffix and
  // not the plain name offered to saveAs.
  const QStringList copies = QDir(reports.path()).entryList({"products_list_*.pdf"});
  ASSERT_EQ(copies.size(), 1);
  // The message is checked in three parts because the path in the middle differs from run to run.
  EXPECT_TRUE(toastText().startsWith("فایل در مسیر زیر ذخیره شد:\n"));
  EXPECT_TRUE(toastText().contains(copies[0]));
  EXPECT_TRUE(toastText().endsWith("\nفایل PDF (A5) آماده شد.")) << toastText().toStdString();
  // The second round prints instead of saving, so exactly one PDF reaches print().
  answerNextDialog("printA4Button");
  QTest::mouseClick(screen->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  EXPECT_EQ(printer.printed.size(), 1u);
}

TEST_F(ProductScreensTest, ExportedFileImportsBackAsDuplicatesAndBrokenFilesAreRefused) {
  ProductListScreen* screen = openList();
  // The database is still empty here, so the export must refuse and leave no file; the single file
  // counted further down depends on that.
  QTest::mouseClick(screen->findChild<QPushButton*>("exportCsvButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), "کالایی برای خروجی گرفتن وجود ندارد.");

  add("پنیر", QStringLiteral("12"), 10, 20, 3);
  // The comma in the name tests the quoting. Written without quotes, the name would be read back
  // as "شیر" alone and would no longer be a duplicate.
  add("شیر, پرچرب", std::nullopt, 10, 20, 3);
  QTest::mouseClick(screen->findChild<QPushButton*>("exportCsvButton"), Qt::LeftButton);
  const QStringList files = QDir(reports.path()).entryList({"products_*.csv"});
  ASSERT_EQ(files.size(), 1);
  const QString path = QDir(reports.path()).filePath(files[0]);

  QString picked = path;
  // The picker stands in for the file dialog and captures by reference, so assigning to picked is
  // enough to choose another file for the next import.
  screen->setImportFilePicker([&](QWidget*) { return picked; });
  QTest::mouseClick(screen->findChild<QPushButton*>("importCsvButton"), Qt::LeftButton);
  // Both exported rows already exist, so none is added and two are skipped.
  EXPECT_EQ(toastText(), "وارد کردن CSV تمام شد. ۰ کالا اضافه شد. (۲ سطر نادیده گرفته شد.)");

  QFile broken(QDir(reports.path()).filePath("broken.csv"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The quote opened on the second line is never closed, so the file can't be split into fields.
  broken.write("name\n\"open\n");
  // Closing writes out the buffered bytes; the import reads the file through its path and could
  // otherwise find it empty.
  broken.close();
  picked = broken.fileName();
  QTest::mouseClick(screen->findChild<QPushButton*>("importCsvButton"), Qt::LeftButton);
  EXPECT_TRUE(toastText().startsWith("خطا در وارد کردن CSV: ")) << toastText().toStdString();
  EXPECT_EQ(provider.allProducts().size(), 2u);
}

TEST_F(ProductScreensTest, EditorFormatsPricesRefusesDuplicatesAndStoresLatinCodes) {
  add("پنیر", QStringLiteral("12"));
  ProductEditScreen editor(provider, std::nullopt, &window);
  window.show();
  editor.resize(1500, 800);
  editor.show();
  int closed = 0;
  QObject::connect(&editor, &ProductEditScreen::backRequested, [&] { ++closed; });
  auto* name = editor.findChild<QLineEdit*>("nameField");
  auto* code = editor.findChild<QLineEdit*>("codeField");
  auto* buy = editor.findChild<QLineEdit*>("buyPriceField");
  auto* unit = editor.findChild<QLineEdit*>("unitField");
  auto* save = editor.findChild<QPushButton*>("saveButton");

  // F2 saves, just as the button does; with no name the editor shows the error and stores nothing.
  QTest::keyClick(name, Qt::Key_F2);
  EXPECT_EQ(editor.findChild<QLabel*>("nameError")->text(), "نام کالا الزامی است.");

  typeText(buy, "12a50000");
  EXPECT_EQ(buy->text(), "۱,۲۵۰,۰۰۰");  // the letter refused, said, the digits kept
  typeText(name, "شیر");
  // The name is new, so only the code can clash: "۱۲" has to be folded to the stored "12" before
  // it is compared.
  typeText(code, "۱۲");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(toastText(), "کالایی با همین نام یا کد/بارکد قبلاً ثبت شده است.");
  EXPECT_EQ(provider.allProducts().size(), 1u);

  code->setText("۳۴");
  // An emptied unit is not stored as empty; the saved product gets "عدد".
  unit->clear();
  saveScreenshot(&editor, "product_editor");
  QTest::mouseClick(save, Qt::LeftButton);
  // Saving goes on after the click returns. The second click falls into that time, and the two
  // products counted below show that it stored nothing more.
  EXPECT_TRUE(editor.isBusy());
  QTest::mouseClick(save, Qt::LeftButton);  // ignored while saving
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; })) << "expected " << 1;
  const std::vector<Product> all = provider.allProducts();
  ASSERT_EQ(all.size(), 2u);
  const Product& milk = all[1];  // "پ" sorts before "ش" in the Persian order
  EXPECT_EQ(milk.name, "شیر");
  EXPECT_EQ(milk.code, QStringLiteral("34"));
  EXPECT_EQ(milk.unit, "عدد");
  EXPECT_EQ(milk.buyPrice, 1250000);
  // The selling price was never typed, and an empty price field is saved as 0.
  EXPECT_EQ(milk.sellPrice, 0);
}

TEST_F(ProductScreensTest, EditingShowsWholePricesAndTheStockAsKeptAndSavesItselfUnchanged) {
  const qint64 id = add("پنیر", QStringLiteral("12"), 1999.9, 0, 2.5);
  ProductEditScreen editor(provider, db.selectSingle<Product>(data::eq("id", id)), &window);
  editor.show();
  // The fraction is cut off, not rounded: 1999.9 shows as 1999, not 2000. The save below stores
  // 1999, because the price is taken from the field.
  EXPECT_EQ(editor.findChild<QLineEdit*>("buyPriceField")->text(), "۱,۹۹۹");
  // A price of 0 opens as an empty field, the reverse of an empty field being saved as 0.
  EXPECT_EQ(editor.findChild<QLineEdit*>("sellPriceField")->text(), "");
  // Two and a half kilograms stay two and a half, never rounded without a word.
  EXPECT_EQ(editor.findChild<QLineEdit*>("stockField")->text(), "۲٫۵");
  editor.setImagePicker([](QWidget*) { return QStringLiteral("/pictures/cheese.jpg"); });
  QTest::mouseClick(editor.findChild<QPushButton*>("chooseImageButton"), Qt::LeftButton);
  // Only the file name is shown, while the full path is what gets stored.
  EXPECT_EQ(editor.findChild<QLabel*>("pictureFileName")->text(), "cheese.jpg");
  int closed = 0;
  QObject::connect(&editor, &ProductEditScreen::backRequested, [&] { ++closed; });
  QTest::keyClick(editor.findChild<QLineEdit*>("nameField"), Qt::Key_F2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; })) << "expected " << 1;
  const Product saved = db.selectSingle<Product>(data::eq("id", id));
  EXPECT_EQ(saved.buyPrice, 1999);
  EXPECT_EQ(saved.stockQty, 2.5);
  EXPECT_EQ(saved.imagePath, QStringLiteral("/pictures/cheese.jpg"));
}

TEST_F(ProductScreensTest, AFailedSaveKeepsTheFormAndTellsWhy) {
  // The trigger makes SQLite abort each insert into products, which gives a real database failure
  // without a full disk. Being temporary, it belongs to this connection alone, so the provider
  // must write through the same db.
  db.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  ProductEditScreen editor(provider, std::nullopt, &window);
  window.show();
  editor.show();
  int closed = 0;
  QObject::connect(&editor, &ProductEditScreen::backRequested, [&] { ++closed; });
  typeText(editor.findChild<QLineEdit*>("nameField"), "نان");
  QTest::mouseClick(editor.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
  // The editor must stop being busy after a failure too, otherwise the user could not try again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isBusy(); }));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(editor.findChild<QLineEdit*>("nameField")->text(), "نان");
  // Only the beginning is compared, since the reason that follows comes from the error itself.
  EXPECT_TRUE(toastText().startsWith("ذخیره کالا انجام نشد: ")) << toastText().toStdString();
}

}  // namespace
}  // namespace kalvora::ui
