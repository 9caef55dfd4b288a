// The four invoice lists driven with real input: the period buttons at their edges, the delete question and the ledger's reversal, and the printed list of the rows shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "ledger/invoice_posting.h"
#include "ledger/purchase_posting.h"
#include "print/pdf_tools.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

// Keeps the PDFs handed to it in memory, so a test can read back what a screen printed or saved
// without a printer or a file dialog.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  // Records the suggested name with the bytes, then returns no path, so the caller is told that no
  // file was chosen.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Local time, midnight unless a time is given, so a bare date is the first instant of that day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return {QDate(y, m, d), QTime(h, min, s)}; }

// Holds one database, one window and the records that the four kinds of invoice share. Tests post
// invoices through the ledger first and open a list on them afterwards.
class InvoiceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    data::ProductsCompanion p;
    p.name = QStringLiteral("چای");
    p.unit = QStringLiteral("بسته");
    p.buyPrice = 40000;
    p.sellPrice = 50000;
    p.stockQty = 1000;
    product = db.insert(p);
    data::PartiesCompanion c;
    c.name = QStringLiteral("علی رضایی");
    c.type = QStringLiteral("both");
    party = db.insert(c);
  }

  // Saves through the ledger instead of inserting rows, so stock, balance and stored totals move
  // as they do for a real invoice. Tax and payment are fixed: the default is 50,000 + 4,500 tax,
  // less 10,000 paid. The type must be one that invoiceKindOf knows, because its result is
  // dereferenced at once.
  qint64 post(const QString& type, const QDateTime& date, double qty = 1, double price = 50000) {
    ledger::InvoiceDraft d;
    d.partyId = party;
    d.date = date;
    d.lines = {{product, qty, price}};
    d.taxPercent = 9;
    d.paid = 10000;
    return ledger::InvoicePosting(db, *ledger::invoiceKindOf(type)).save(d);
  }

  // Returns a shown list whose first read has finished. The window is its parent and deletes it in
  // the end, unless the test does so earlier. A load that times out fails the test but still
  // returns the screen.
  InvoiceListScreen* open(const QString& type, const QDateTime& now) {
    auto* screen = new InvoiceListScreen(db, printer, *ledger::invoiceKindOf(type), &window);
    screen->setReportsFolder(reports.path());
    // Before the first read, which waits for the event loop.
    screen->periodBar()->setClock([now] { return now; });
    // The window has no layout, so the screen has to be given the same size by hand.
    window.resize(1300, 640);
    screen->resize(1300, 640);
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }

  // The invoice numbers shown, top to bottom, in Latin digits.
  static QList<qint64> shownIds(InvoiceListScreen* screen) {
    QList<qint64> ids;
    // Takes the ids from the records behind the rows, not from the cells' text.
    for (int r = 0; r < screen->model()->rowCount(); ++r) ids << screen->invoiceAt(r)->invoice.id;
    return ids;
  }

  // Finds the button by its object name and sends it a real mouse click, so a disabled button
  // would not react. A missing button ends only this helper; the calling test runs on with the
  // failure recorded.
  void click(QWidget* screen, const char* name) {
    auto* b = screen->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // The order of these members matters because they are destroyed from the bottom up: the window
  // goes first and takes its screens along while the printer and the database they were given
  // still exist, and the database goes before its temporary file.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  QTemporaryDir reports;
  RecordingPrintService printer;
  QWidget window;
  qint64 product = 0;
  qint64 party = 0;
};

// "Now" is Sunday 2024-03-31 23:00: the week began on Monday the 25th, the month on the 1st.
// Every kind gets one invoice at each edge; each list shows its own kind only.
TEST_F(InvoiceListsTest, PeriodButtonsAtTheirEdges) {
  // "todayLast" lies almost an hour after this moment and still belongs to today: the periods go
  // by whole days, not up to the current time.
  const QDateTime now = at(2024, 3, 31, 23, 0);
  const QString types[] = {"sale", "sale_return", "purchase", "purchase_return"};
  struct Edge {
    const char* name;
    QDateTime date;
  };
  const Edge edges[] = {
      {"lastOfFebruary", at(2024, 2, 29, 23, 59, 59)}, {"firstOfMarch", at(2024, 3, 1)},
      {"sundayBefore", at(2024, 3, 24, 23, 59, 59)},   {"monday", at(2024, 3, 25)},
      {"todayLast", at(2024, 3, 31, 23, 59, 59)},      {"tomorrow", at(2024, 4, 1)},
  };
  std::map<QString, std::map<QString, qint64>> id;
  // Six dates for each of four kinds, 24 invoices in all, with their ids kept by kind and edge
  // name.
  for (const Edge& e : edges)
    for (const QString& type : types) id[type][e.name] = post(type, e.date);

  for (const QString& type : types) {
    SCOPED_TRACE(type.toStdString());
    auto& ids = id[type];
    InvoiceListScreen* screen = open(type, now);
    EXPECT_EQ(shownIds(screen), (QList<qint64>{ids["todayLast"]}));  // "امروز" on opening

    // Monday at 00:00 is in and the second before it is out. Tomorrow is a Monday too and already
    // belongs to the next week.
    click(screen, "periodWeek");
    EXPECT_EQ(shownIds(screen), (QList<qint64>{ids["todayLast"], ids["monday"]}));

    // The first of March at 00:00 is in, the last second of February is out, and 1 April is out as
    // well. The newest invoice stands on top.
    click(screen, "periodMonth");
    EXPECT_EQ(shownIds(screen),
              (QList<qint64>{ids["todayLast"], ids["monday"], ids["sundayBefore"], ids["firstOfMarch"]}));
    saveScreenshot(screen, QStringLiteral("invoice_list_") + type);

    // A picked range across the month's edge: the two days, whole.
    QList<QDate> picks{QDate(2024, 2, 29), QDate(2024, 3, 1)};
    // Answers in place of a day dialog. Each call takes the next date, so "from" has to be clicked
    // before "to", and a third call would find the list empty.
    screen->periodBar()->setDayPicker([&](QWidget*, const QDate&) { return picks.takeFirst(); });
    click(screen, "periodCustom");
    click(screen, "periodFrom");
    click(screen, "periodTo");
    EXPECT_EQ(shownIds(screen), (QList<qint64>{ids["firstOfMarch"], ids["lastOfFebruary"]}));
    // The row's cells: the Jalali date (1402 was a leap year: 29 February is 1402/12/10).
    EXPECT_EQ(screen->model()->index(1, InvoiceListScreen::Date).data().toString(), "۱۴۰۲/۱۲/۱۰");
    EXPECT_EQ(screen->model()->index(1, InvoiceListScreen::Party).data().toString(), "علی رضایی");
    // 50,000 + 9 % tax = 54,500, of which 10,000 paid: 44,500 left; the tax in 54,500 is 4,500.
    EXPECT_EQ(screen->model()->index(1, InvoiceListScreen::Amount).data().toString(), "۵۴,۵۰۰ ریال");
    EXPECT_EQ(screen->model()->index(1, InvoiceListScreen::Tax).data().toString(), "۴,۵۰۰ ریال");
    EXPECT_EQ(screen->model()->index(1, InvoiceListScreen::Remaining).data().toString(), "۴۴,۵۰۰ ریال");
    // The window outlives this round, so the screen would otherwise stay in it beneath the next
    // kind's. The day picker also refers to this round's dates.
    delete screen;
  }
}

TEST_F(InvoiceListsTest, APurchaseDeletedFromItsListIsReversedByTheLedger) {
  // Written straight to the table, so the count starts from 4 and not from the 1,000 of the setup.
  db.execute(QStringLiteral("UPDATE products SET stock_qty = 4 WHERE id = ?"), {product});
  const QDateTime now = core::now();
  // Dated a minute before the other purchase, which fixes the order of the rows: the one to be
  // deleted is on top.
  const qint64 kept = post("purchase", now.addSecs(-60), 1, 1000);
  const qint64 gone = post("purchase", now, 10, 50000);  // 545,000 with tax, 10,000 paid
  // Purchases add to stock: 4 + 1 + 10 = 15.
  const double stockBefore = 4 + 1 + 10;
  ASSERT_DOUBLE_EQ(db.selectSingle<data::Product>(data::eq("id", product)).stockQty, stockBefore);

  InvoiceListScreen* screen = open("purchase", now);
  ASSERT_EQ(shownIds(screen), (QList<qint64>{gone, kept}));
  auto* remove = screen->findChild<QPushButton*>("deleteInvoiceButton");
  // Nothing is chosen yet, so there is nothing to delete; the click on the first row below enables
  // the button.
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_TRUE(screen->findChild<QPushButton*>("editInvoiceButton"));
  EXPECT_FALSE(screen->findChild<QPushButton*>("printButton"));  // the purchase list has no printing
  // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
  // itself.
  QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {},
                    screen->view()->visualRect(screen->model()->index(0, InvoiceListScreen::Number)).center());
  ASSERT_TRUE(remove->isEnabled());

  QString title, question;
  // Set up before the click on the delete button, because that click does not return until the
  // question is answered. The timer fires inside the dialog's own event loop, reads the texts and
  // presses yes.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    QWidget* dialog = QApplication::activeModalWidget();
    title = dialog->windowTitle();
    question = dialog->findChild<QLabel*>("questionText")->text();
    EXPECT_EQ(dialog->findChild<QPushButton*>("noButton")->text(), "انصراف");
    QTest::mouseClick(dialog->findChild<QPushButton*>("yesButton"), Qt::LeftButton);
  });
  QTest::mouseClick(remove, Qt::LeftButton);
  // Both texts were filled in by the timer while the click above was still waiting.
  EXPECT_EQ(title, "حذف فاکتور خرید");
  EXPECT_EQ(question, QStringLiteral("آیا از حذف فاکتور خرید شماره %1 برای \"علی رضایی\" اطمینان دارید؟\nبا این کار:\n"
                                     "• موجودی کالاها کاهش می\u200cیابد (خرید لغو می\u200cشود).\n"
                                     "• مانده حساب طرف حساب اصلاح می\u200cشود.\nاین عملیات قابل بازگشت نیست.")
                          .arg(core::toPersianDigits(QString::number(gone))));

  // 15 - 10 = 5: the deleted purchase's goods leave the stock again.
  EXPECT_DOUBLE_EQ(db.selectSingle<data::Product>(data::eq("id", product)).stockQty, stockBefore - 10);
  // Only the kept purchase's stored total is left on the balance.
  const auto keptInvoice = db.selectSingle<data::Invoice>(data::eq("id", kept));
  // Debit less credit is negative when the store owes the party, hence the minus sign before the
  // kept total.
  const auto p = db.selectSingle<data::Party>(data::eq("id", party));
  EXPECT_DOUBLE_EQ(p.openingDebit - p.openingCredit, -keptInvoice.totalAmount);
  EXPECT_TRUE(db.select<data::InvoiceItem>(data::eq("invoice_id", gone)).empty());
  // The list reads the database again from the event loop, so the row does not have to be gone as
  // soon as the click returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 1; }));
  EXPECT_EQ(shownIds(screen), (QList<qint64>{kept}));
  EXPECT_EQ(Toast::current(&window)->text(), "فاکتور خرید با موفقیت حذف شد.");
}

// "ویرایش فاکتور خرید" opens the editor on the chosen row, as the root does; new quantities take
// the old ones back out of stock and put the new ones in, the weighted buy price stays as the
// purchase left it, and the supplier is owed the new net amount instead of the old.
TEST_F(InvoiceListsTest, APurchaseEditedFromItsListMovesStockAndBalanceButNotTheBuyPrice) {
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  // 30 in stock at a buy price of 1,000 and, below, 5 at 8,000. The purchase pays other prices, so
  // the weighted average has to move.
  const qint64 rice = products.saveProduct(std::nullopt, {QStringLiteral("برنج"), QStringLiteral("55"), QStringLiteral("کیسه"),
                                                          1000, 3000, 30, std::nullopt});
  const qint64 oil = products.saveProduct(std::nullopt, {QStringLiteral("روغن"), QStringLiteral("66"), QStringLiteral("عدد"),
                                                         8000, 12000, 5, std::nullopt});
  ledger::InvoiceDraft d;
  d.partyId = party;
  d.date = core::now();
  d.lines = {{rice, 10, 2000}, {oil, 5, 10000}};
  d.paid = 5000;
  const qint64 id = ledger::PurchasePosting(db).save(d);
  // Reads the row afresh on each call, so the same helper serves before and after the edit.
  const auto productRow = [&](qint64 p) { return db.selectSingle<data::Product>(data::eq("id", p)); };
  const auto balance = [&] {
    const auto p = db.selectSingle<data::Party>(data::eq("id", party));
    return p.openingDebit - p.openingCredit;
  };
  // (30 × 1,000 + 10 × 2,000) / 40 and (5 × 8,000 + 5 × 10,000) / 10.
  ASSERT_DOUBLE_EQ(productRow(rice).buyPrice, 1250);
  ASSERT_DOUBLE_EQ(productRow(oil).buyPrice, 9000);
  // No tax is set here: 20,000 + 50,000 less 5,000 paid is 65,000 owed to the supplier, which
  // counts as negative.
  ASSERT_DOUBLE_EQ(balance(), -65000);

  InvoiceListScreen* list = open("purchase", core::now());
  ASSERT_EQ(shownIds(list), QList<qint64>{id});
  // The list only reports which invoice is to be edited; opening the editor is left to whoever
  // listens, here the test.
  QSignalSpy edit(list, &InvoiceListScreen::editRequested);
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                    list->view()->visualRect(list->model()->index(0, InvoiceListScreen::Number)).center());
  click(list, "editInvoiceButton");
  ASSERT_EQ(edit.count(), 1);
  ASSERT_EQ(edit.at(0).at(0).toLongLong(), id);

  state::InvoiceCatalogue catalogue(db);
  state::LowStockThreshold lowStock;
  // The editor lies over the list in the same window. The list stays open beneath it and is looked
  // at again at the end.
  auto* editor = new InvoiceFormScreen({db, products, parties, catalogue, lowStock}, id, &window);
  editor->resize(window.size());
  editor->show();
  editor->raise();
  // Keyboard focus needs an active window; without it focusWidget() below could be null.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(editor->loaded());
  ASSERT_EQ(editor->lineCount(), 3);  // the two stored lines and the empty one
  EXPECT_FALSE(editor->findChild<QPushButton*>("printButton"));  // a purchase is not printed from its editor
  // Rice goes from 10 to 4 and oil from 5 to 7. Selecting the old text first makes the typed digit
  // replace it; otherwise it would be added to the old number.
  for (const auto& [line, qty] : {std::pair{0, "4"}, std::pair{1, "7"}}) {
    QLineEdit* field = editor->lineAt(line)->qtyField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QLatin1String(qty));
  }
  // 4 × 2,000 + 7 × 10,000 less 5,000 paid, owed instead of the stored 65,000.
  EXPECT_EQ(editor->findChild<QLabel*>("balanceAfter")->text(), "۷۳,۰۰۰ ریال بستانکار");
  QSignalSpy closed(editor, &InvoiceFormScreen::backRequested);
  // The key goes to the quantity field that was typed in last, so saving must work from there and
  // must take in its new value.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  EXPECT_EQ(Toast::current(&window)->text(), "تغییرات فاکتور خرید ذخیره شد.");
  EXPECT_EQ(closed.count(), 1);

  // The old quantity comes out before the new one goes in: 40 - 10 + 4 = 34 for rice and 10 - 5 +
  // 7 = 12 for oil.
  EXPECT_DOUBLE_EQ(productRow(rice).stockQty, 40 - 10 + 4);
  EXPECT_DOUBLE_EQ(productRow(oil).stockQty, 10 - 5 + 7);
  // Averaging afresh over 30 and 4 pieces would give about 1,118, so 1,250 shows that the edit
  // left the price alone.
  EXPECT_DOUBLE_EQ(productRow(rice).buyPrice, 1250);
  EXPECT_DOUBLE_EQ(productRow(oil).buyPrice, 9000);
  EXPECT_DOUBLE_EQ(productRow(oil).sellPrice, 12000);
  EXPECT_DOUBLE_EQ(balance(), -73000);
  const auto items = db.select<data::InvoiceItem>(data::eq("invoice_id", id));
  ASSERT_EQ(items.size(), 2u);
  // 4 + 7, summed so that the order in which the lines are read does not matter.
  EXPECT_DOUBLE_EQ(items[0].qty + items[1].qty, 11);
  // The list follows the ledger's write.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->invoiceAt(0)->invoice.totalAmount == 73000; }));
  // Deleted here because the providers, the catalogue and the threshold it was given are locals of
  // this test and go before the fixture's window does.
  delete editor;
}

// The printed list carries the rows the period and the search leave, with the sums last.
TEST_F(InvoiceListsTest, ThePrintedSaleListIsTheShownRows) {
  const QDateTime now = at(2024, 3, 31, 12, 0);
  post("sale", at(2024, 3, 31, 9, 0));
  // Two pieces: 100,000 + 9,000 tax = 109,000.
  post("sale", at(2024, 3, 31, 10, 0), 2);
  post("sale", at(2024, 3, 30, 10, 0));  // yesterday: not under "امروز"
  InvoiceListScreen* screen = open("sale", now);
  ASSERT_EQ(screen->model()->rowCount(), 2);

  QStringList lastRows;
  // Runs while the preview is open and holds up the click on the print button: it copies the
  // table's first column, then saves as A4.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    auto* view = QApplication::activeModalWidget()->findChild<QTableView*>("previewTable");
    for (int r = 0; r < view->model()->rowCount(); ++r) lastRows << view->model()->index(r, 0).data().toString();
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  });
  click(screen, "printButton");
  // Two invoices and then the row of sums; yesterday's sale is in neither.
  EXPECT_EQ(lastRows, (QStringList{"۱", "۲", "جمع"}));
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "invoice_list.pdf");
  // The extracted text is matched without spaces, which is why the expected phrases below are
  // written as one word.
  const QString text = print::testing::pdfTextCompact(printer.saved[0].second);
  EXPECT_TRUE(text.contains("لیستفاکتورهایفروش")) << text.toStdString();
  // Amounts 54,500 and 109,000: their sum 163,500.
  EXPECT_TRUE(text.contains("۱۶۳,۵۰۰ریال")) << text.toStdString();

  // Nothing shown: the printout says what to do instead.
  auto* search = screen->findChild<QLineEdit*>("searchField");
  // No party has this name, so the list is empty at once, without waiting for the event loop.
  search->setText(QStringLiteral("ناشناس"));
  ASSERT_EQ(screen->model()->rowCount(), 0);
  // No timer is set this time: with no rows the button answers with a toast and opens no preview
  // that would have to be closed.
  click(screen, "printButton");
  EXPECT_EQ(Toast::current(&window)->text(),
            "ابتدا لیست فاکتورها را (با یا بدون جستجو) مشاهده کنید، سپس چاپ/ذخیره کنید.");
}

}  // namespace
}  // namespace kalvora::ui
