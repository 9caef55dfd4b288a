// The report screens driven with real input: the statistics and their refresh, a customer's
// statement over a picked range saved as PDF, and a product's sales found by code and saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/jalali_calendar.h"
#include "core/number_utils.h"
#include "documents/report_documents.h"
#include "reports/customer_account_report.h"
#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"
#include "print/pdf_tools.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/screens/reports/customer_account_report_screen.h"
#include "ui/screens/reports/product_sales_report_screen.h"
#include "ui/screens/reports/statement_table_model.h"
#include "ui/screens/reports/stats_screen.h"
#include "ui/theme.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

// Runs the report screens in a shown window over a temporary database, filled through the
// providers and posting classes or, for the long statement, by plain SQL. The screens are worked
// with mouse and key events, then read back through their labels, tables and toasts. Their PDFs
// end in RecordingPrintService, which keeps them in memory so that a test can check the file name
// and the text of the pages. A modal dialog blocks the click that opens it, so answerNextDialog()
// has to be called before that click.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  // Returns a path as if the file had been saved but writes nothing; the recorded name and bytes
  // are the only trace.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return QStringLiteral("/tmp/") + name;
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Sends each character as the event's text under an unknown key code. QTest::keyClicks() goes
// through Latin-1 and would lose the Persian letters.
void type(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Clicks `button` of the next modal dialog once it is up; `prepare` may act on it first.
void answerNextDialog(const QString& button, std::function<void(QWidget*)> prepare = {}) {
  // The zero timer fires only once an event loop runs, which is the dialog's own after the
  // caller's next click. That click returns when the dialog has been closed from here.
  QTimer::singleShot(0, [button, prepare] {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* dialog = QApplication::activeModalWidget();
    // Runs before the button is looked up and pressed, so it can pick a date or take a picture
    // while the dialog is still open.
    if (prepare) prepare(dialog);
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

// Keeps a PDF next to the screenshots, for looking at its pages.
void savePdfCopy(const QByteArray& pdf, const QString& name) {
  const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR");
  // Without the variable nothing is written, and no check depends on the copy.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QFile file(QDir(dir).filePath(name + ".pdf"));
  if (file.open(QIODevice::WriteOnly)) file.write(pdf);
}

class ReportScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1300, 800);
    window.setLayoutDirection(Qt::RightToLeft);
  }
  template <class S>
  S* open(S* screen) {
    // The window takes ownership. Changing its parent hides a widget, so the show() below is
    // needed even for a screen that was visible.
    screen->setParent(&window);
    screen->resize(window.size());
    window.show();
    screen->show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return screen;
  }
  template <class W>
  W* find(QWidget* in, const char* name) {
    // A missing widget is reported by name but still returned as null, so a caller that uses it at
    // once will crash after the message.
    W* w = in->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  void click(QWidget* in, const char* name) { QTest::mouseClick(find<QPushButton>(in, name), Qt::LeftButton); }
  QString toast() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  qint64 party(const QString& name) {
    state::PartyInput in;
    in.name = name;
    in.type = QStringLiteral("customer");
    in.mobile = QStringLiteral("09121234567");
    return parties.saveParty(std::nullopt, in);
  }
  qint64 product(const QString& name, const QString& code) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), 100, 500, 1000, std::nullopt});
  }
  qint64 sell(qint64 partyId, qint64 productId, const QDateTime& date, double qty, double price, double paid = 0) {
    ledger::InvoiceDraft d;
    d.partyId = partyId;
    d.date = date;
    d.lines = {{productId, qty, price}};
    d.paid = paid;
    // A cashbox is named only when money is paid; an unpaid sale leaves it unset.
    if (paid > 0) d.cashboxId = box;
    return ledger::SalePosting(db).save(d);
  }
  // A cell that was never filled has no item in a QTableWidget, and reads as empty text here.
  QString cell(QTableWidget* t, int row, int column) { return t->item(row, column) ? t->item(row, column)->text() : QString(); }
  QString cell(QTableView* t, int row, int column) { return t->model()->index(row, column).data().toString(); }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  RecordingPrintService printer;
  // Added while the fixture is being built, so it has to stay below db.
  qint64 box = ledger::CashboxPosting(db).add({QStringLiteral("صندوق اصلی"), {}, {}});
  // Declared last and so destroyed first: the screens it owns were given the providers and the
  // printer above.
  QWidget window;
};

TEST_F(ReportScreensTest, StatsShowTheFiguresAndRefresh) {
  const qint64 ali = party("علی رضایی");
  const qint64 pen = product("خودکار", "12");
  // Noon keeps the sales and the receipt, at most an hour earlier, on the same day whatever the
  // time of the run.
  const QDateTime now = QDateTime(core::today(), QTime(12, 0));
  sell(ali, pen, now.addSecs(-3600), 2, 500, 400);  // its own receipt of 400 is not counted again
  ledger::PaymentDraft r;
  r.partyId = ali;
  r.date = now.addSecs(-1800);
  r.amount = 250;
  r.cashboxId = box;
  ledger::PaymentPosting(db).save(r);

  // The screen gets a fixed clock, so its periods are reckoned from the same moment as the entries
  // above.
  auto* screen = open(new StatsScreen(db, [now] { return now; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }));
  EXPECT_EQ(find<QLabel>(screen, "period0_0")->text(), "فروش: ۱,۰۰۰ ریال");
  // The sale is 2 × 500 = 1,000 with 400 paid, and 250 came in later: 400 + 250 = 650 received,
  // which leaves 1,000 - 650 = 350 owed in total_2.
  EXPECT_EQ(find<QLabel>(screen, "period0_1")->text(), "دریافتی از مشتریان: ۶۵۰ ریال");
  EXPECT_EQ(find<QLabel>(screen, "period2_3")->text(), "سایر پرداخت‌ها/هزینه‌ها: ۰ ریال");
  EXPECT_EQ(find<QLabel>(screen, "total_2")->text(), "جمع بدهی مشتریان (مانده طلب ما): ۳۵۰ ریال");
  EXPECT_EQ(find<QPushButton>(screen, "refreshButton")->toolTip(), "به‌روزرسانی آمار");
  QTest::qWait(30);
  saveScreenshot(&window, "stats_screen");

  sell(ali, pen, now.addSecs(-600), 1, 2000);
  click(screen, "refreshButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }));
  EXPECT_EQ(find<QLabel>(screen, "period0_0")->text(), "فروش: ۳,۰۰۰ ریال");
  EXPECT_EQ(find<QLabel>(screen, "total_0")->text(), "جمع فروش کلی: ۳,۰۰۰ ریال");

  // A failed read keeps the figures shown and says why.
  db.execute("DROP TABLE payments");
  click(screen, "refreshButton");
  // The read is still under way when the click returns, so this is checked before the event loop
  // runs again.
  EXPECT_TRUE(screen->isLoading());
  EXPECT_FALSE(find<QPushButton>(screen, "refreshButton")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }));
  // Only the opening is compared; what follows it depends on the failure.
  EXPECT_TRUE(toast().startsWith("خطا در بارگذاری آمار: ")) << toast().toStdString();
  EXPECT_EQ(find<QLabel>(screen, "period0_0")->text(), "فروش: ۳,۰۰۰ ریال");
  EXPECT_TRUE(find<QPushButton>(screen, "refreshButton")->isEnabled());
}

TEST_F(ReportScreensTest, CustomerStatementOverAPickedRangeIsSavedWithPageNumbersAndRange) {
  const qint64 ali = party("علی رضایی");
  party("سارا محمدی");
  const qint64 pen = product("خودکار", "12");
  const QDate first(2025, 5, 1);  // 1404/02/11
  sell(ali, pen, QDateTime(first.addDays(-3), QTime(10, 0)), 1, 700);  // before the range
  // Days run from 0 to 19 and hours from 9 to 16; every third sale, from i = 0, has 50 paid. Sales
  // 0, 20 and 40 fall on the first day at 9:00, 13:00 and 9:00, so the statement's first row is
  // sale 0 with its 50, and the second is sale 40 with nothing paid.
  for (int i = 0; i < 45; ++i) sell(ali, pen, QDateTime(first.addDays(i % 20), QTime(9 + i % 8, 0)), 1, 100 + i, i % 3 ? 0 : 50);
  sell(ali, pen, QDateTime(first.addDays(40), QTime(10, 0)), 1, 900);  // after it

  auto* screen = open(new CustomerAccountReportScreen(parties, printer));
  EXPECT_EQ(find<QLabel>(screen, "bodyMessage")->text(),
            "لطفاً مشتری و بازه تاریخ را انتخاب کرده و دکمه \"نمایش گزارش\" را بزنید.");
  QTest::qWait(30);
  saveScreenshot(&window, "customer_account_empty");
  click(screen, "runButton");
  // The customer is asked for before the dates: with both missing, this is the message shown.
  EXPECT_EQ(toast(), "لطفاً مشتری/طرف حساب را انتخاب کنید.");

  auto* field = find<TypeAheadField>(screen, "partyField");
  field->setFocus();
  type(field, "علی");
  ASSERT_EQ(field->shownOffers(), std::vector<qint64>{ali});
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(screen->partyId(), std::optional<qint64>(ali));
  click(screen, "runButton");
  EXPECT_EQ(toast(), "لطفاً بازه تاریخ را انتخاب کنید.");

  // The answer is queued first, because the click on the field doesn't return until the picker is
  // closed.
  const auto pickDay = [&](const char* fieldName, const QDate& day) {
    answerNextDialog("okButton", [day](QWidget* dialog) {
      auto* picker = qobject_cast<JalaliDatePicker*>(dialog);
      ASSERT_TRUE(picker);
      picker->setSelectedDate(core::toJalali(day));
    });
    QTest::mouseClick(find<QLineEdit>(screen, fieldName), Qt::LeftButton);
  };
  // The ends are picked the wrong way round: the fields accept them, and it is the run that
  // refuses the range.
  pickDay("fromDateField", first.addDays(19));
  pickDay("toDateField", first);
  click(screen, "runButton");
  EXPECT_EQ(toast(), "تاریخ پایان نباید قبل از تاریخ شروع باشد.");
  pickDay("fromDateField", first);
  pickDay("toDateField", first.addDays(19));
  EXPECT_EQ(find<QLineEdit>(screen, "fromDateField")->text(), "۱۴۰۴/۰۲/۱۱");

  click(screen, "runButton");
  // No wait is needed: unlike the statistics' refresh, the run is finished when the click returns.
  ASSERT_TRUE(screen->hasResult(reports::AccountReportType::Statement));
  // The statement has a view of its own, its rows read as they are drawn.
  auto* statement = find<QTableView>(screen, "statementTable");
  // One row for each of the 45 sales in the range: money paid with a sale shares its row, and the
  // sales before and after the range are left out.
  ASSERT_EQ(statement->model()->rowCount(), 45);
  // The unpaid 700 from three days before the range is carried in as the opening debt.
  EXPECT_EQ(find<QLabel>(screen, "openingBalance")->text(), "مانده اول دوره: ۷۰۰ ریال بدهکار");
  EXPECT_EQ(cell(statement, 0, 0), "۱۴۰۴/۰۲/۱۱");
  EXPECT_EQ(cell(statement, 0, 3), "۵۰ ریال");
  EXPECT_EQ(cell(statement, 1, 3), "-");
  auto* table = find<QTableWidget>(screen, "reportTable");
  QTest::qWait(30);
  saveScreenshot(&window, "customer_account_statement");

  // Another kind keeps the statement and asks for a run.
  find<QComboBox>(screen, "reportTypeBox")->setCurrentIndex(1);
  EXPECT_EQ(find<QLabel>(screen, "bodyMessage")->text(), "گزارشی برای نمایش وجود ندارد.\nلطفاً دکمه \"نمایش گزارش\" را بزنید.");
  EXPECT_FALSE(find<QPushButton>(screen, "printButton")->isEnabled());
  click(screen, "runButton");
  ASSERT_EQ(table->rowCount(), 46);  // with the totals row
  EXPECT_EQ(cell(table, 45, 4), "جمع");
  EXPECT_EQ(cell(table, 0, 1), "۲");  // the first invoice of the range is number 2
  saveScreenshot(&window, "customer_account_invoices");
  find<QComboBox>(screen, "reportTypeBox")->setCurrentIndex(0);
  EXPECT_FALSE(screen->hasResult(reports::AccountReportType::Statement));  // a run drops every result
  // The invoices run dropped the statement, so it has to be run again before it can be printed.
  click(screen, "runButton");

  answerNextDialog("saveButton", [](QWidget* dialog) { saveScreenshot(dialog, "report_action_dialog"); });
  click(screen, "printButton");
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "report_" + QString::number(ali) + ".pdf");
  const QByteArray pdf = printer.saved[0].second;
  savePdfCopy(pdf, "customer_account_statement");
  const int pages = print::testing::pdfPageCount(pdf);
  // With two pages or more, the first and last page numbers checked below are different texts.
  ASSERT_GE(pages, 2);
  // The text layer moves a colon to either side of its neighbour: compared without colons.
  const QString text = print::testing::pdfTextCompact(pdf).remove(':');
  EXPECT_TRUE(text.contains(core::toPersianDigits(QStringLiteral("صفحه1از%1").arg(pages)))) << text.toStdString();
  // arg() fills both %1 marks, which gives the last page: with two pages, page 2 of 2.
  EXPECT_TRUE(text.contains(core::toPersianDigits(QStringLiteral("صفحه%1از%1").arg(pages)))) << text.toStdString();
  // The range ends 19 days after 1404/02/11, on 1404/02/30. The expected texts have no spaces, to
  // match the compact form.
  EXPECT_TRUE(text.contains("بازهتاریخ۱۴۰۴/۰۲/۱۱تا۱۴۰۴/۰۲/۳۰")) << text.toStdString();
  EXPECT_TRUE(text.contains("مشتریعلیرضایی")) << text.toStdString();
  EXPECT_TRUE(text.contains("ماندهاولدوره۷۰۰ریالبدهکار")) << text.toStdString();
}

TEST_F(ReportScreensTest, ProductSalesFoundByCodeAreSavedUnderTheCode) {
  const qint64 ali = party("علی رضایی");
  // The code is stored in Persian digits and typed below in Latin ones; the search has to treat
  // them as equal, and the file name carries the Latin form.
  const qint64 pen = product("خودکار آبی", "۱۲۳");
  product("دفتر", "");
  sell(ali, pen, QDateTime(QDate(2025, 5, 1), QTime(10, 0)), 2.5, 400);
  sell(ali, pen, QDateTime(QDate(2025, 5, 9), QTime(10, 0)), 3, 500);

  auto* screen = open(new ProductSalesReportScreen(products, printer));
  EXPECT_EQ(find<QLabel>(screen, "bodyMessage")->text(), "لطفاً کالا را انتخاب کرده و دکمه \"نمایش گزارش\" را بزنید.");
  auto* field = find<TypeAheadField>(screen, "productField");
  field->setFocus();
  type(field, "123");
  ASSERT_EQ(field->shownOffers(), std::vector<qint64>{pen});
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(find<QPushButton>(screen, "printButton")->isEnabled());
  click(screen, "runButton");
  auto* table = find<QTableWidget>(screen, "reportTable");
  // Two sales and the totals row.
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(cell(table, 0, 4), "۲");  // 2.5 cut to a whole number
  EXPECT_EQ(cell(table, 2, 2), "جمع");
  EXPECT_EQ(cell(table, 2, 4), "۵");  // 5.5 cut
  // 2.5 × 400 + 3 × 500 = 2,500: the amount comes from the full quantity, as the 2 shown would
  // give only 2,300.
  EXPECT_EQ(cell(table, 2, 6), "۲,۵۰۰ ریال");
  QTest::qWait(30);
  saveScreenshot(&window, "product_sales_report");

  answerNextDialog("saveButton");
  click(screen, "printButton");
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "product_sales_123_" + QString::number(pen) + ".pdf");
  savePdfCopy(printer.saved[0].second, "product_sales_report");
  const QString text = print::testing::pdfTextCompact(printer.saved[0].second).remove(':');
  EXPECT_TRUE(text.contains("صفحه۱از۱")) << text.toStdString();
  // No range was picked here; the days printed are those of the first and the last sale, 1 and 9
  // May 2025.
  EXPECT_TRUE(text.contains("بازهتاریخ۱۴۰۴/۰۲/۱۱تا۱۴۰۴/۰۲/۱۹")) << text.toStdString();
  EXPECT_TRUE(text.contains("خودکارآبی")) << text.toStdString();
  // The second product was saved right after the pen, hence pen + 1. Its name is built from the
  // stored row alone, without a run of the screen.
  EXPECT_EQ(ProductSalesReportScreen::fileName(db.selectSingle<data::Product>(data::eq("id", pen + 1))),
            "product_sales_no_code_" + QString::number(pen + 1) + ".pdf");
}

// A long statement: the view reads only the pages it draws, and scrolled to its end shows the
// rows and balances of the whole statement there.
TEST_F(ReportScreensTest, ALongStatementIsReadAsItIsDrawn) {
  const qint64 ali = party("علی رضایی");
  const QDate first(2025, 5, 1);
  // One transaction spares a commit for each row. Forty invoices a day fill days 0 to 30 (1233 /
  // 40 = 30), all within the range picked below; every fifth is a purchase and every third has 200
  // paid.
  db.transaction([&] {
    for (int i = 0; i < 1234; ++i)
      db.execute("INSERT INTO invoices (type, party_id, date, total_amount, paid_amount) VALUES (?, ?, ?, ?, ?)",
                 {i % 5 ? "sale" : "purchase", ali, QDateTime(first.addDays(i / 40), QTime(9 + i % 9, 0)).toSecsSinceEpoch(),
                  1000 + i, i % 3 ? 0 : 200});
  });
  auto* screen = open(new CustomerAccountReportScreen(parties, printer));
  auto* field = find<TypeAheadField>(screen, "partyField");
  field->setFocus();
  type(field, "علی");
  QTest::keyClick(field, Qt::Key_Return);
  for (const auto& [name, day] : {std::pair{"fromDateField", first}, std::pair{"toDateField", first.addDays(40)}}) {
    answerNextDialog("okButton", [day](QWidget* dialog) { qobject_cast<JalaliDatePicker*>(dialog)->setSelectedDate(core::toJalali(day)); });
    QTest::mouseClick(find<QLineEdit>(screen, name), Qt::LeftButton);
  }
  click(screen, "runButton");
  auto* view = find<QTableView>(screen, "statementTable");
  auto* model = qobject_cast<StatementTableModel*>(view->model());
  ASSERT_TRUE(model);
  // The model gives the full count from the start, before the rows themselves are read.
  ASSERT_EQ(model->rowCount(), 1234);
  // repaint() draws at once instead of queueing an update, so the pages the first view needs are
  // already held when they are counted.
  view->viewport()->repaint();
  EXPECT_LE(model->pagesHeld(), 2);

  // The same statement worked out in one piece is the reference for the rows read page by page.
  const reports::StatementResult whole = reports::accountStatement(db, ali, {first, first.addDays(40)});
  ASSERT_EQ(whole.rows.size(), 1234u);
  EXPECT_EQ(find<QLabel>(screen, "closingBalance")->text(), documents::closingBalanceLine(whole.closing));
  view->scrollToBottom();
  view->viewport()->repaint();
  // Jumping to the end must not leave the whole statement in memory: the pages held stay few.
  EXPECT_LE(model->pagesHeld(), 4);
  // Takes in both ends, 1233 being the last of 1,234 rows, and some between. Rows out of view are
  // asked for too, so the model has to deliver the right balance for rows it isn't drawing.
  for (const int row : {0, 99, 100, 777, 1233}) {
    const QStringList cells = documents::statementCells(whole.rows[std::size_t(row)]);
    for (int c = 0; c < cells.size(); ++c) EXPECT_EQ(cell(view, row, c), cells[c]) << row << " " << c;
  }
  QTest::qWait(30);
  saveScreenshot(&window, "customer_account_long_statement_end");
}

}  // namespace
}  // namespace kalvora::ui
