// The day close screen driven with real input: a busy day's figures and the counted cash's
// difference, an empty day, the X report, and the Z number running across two closes with a
// copy of each kept in the reports folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ledger/cashbox_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/sale_posting.h"
#include "print/pdf_tools.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/reports/day_close_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::ui {
namespace {

class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return QStringLiteral("/tmp/") + name;
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Clicks each button in turn, each on the modal dialog that has it once that dialog is up.
void answerDialogs(QStringList buttons) {
  if (buttons.isEmpty()) return;
  QTimer::singleShot(0, [buttons] {
    QPushButton* b = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      QWidget* dialog = QApplication::activeModalWidget();
      b = dialog ? dialog->findChild<QPushButton*>(buttons.first()) : nullptr;
      return b != nullptr;
    })) << buttons.first().toStdString();
    answerDialogs(buttons.mid(1));
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

void type(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Keeps a PDF next to the screenshots, for looking at its pages.
void savePdfCopy(const QByteArray& pdf, const QString& name) {
  const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QFile file(QDir(dir).filePath(name + ".pdf"));
  if (file.open(QIODevice::WriteOnly)) file.write(pdf);
}

const QDate kDay(2024, 3, 1);

class DayCloseScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1300, 860);
    window.setLayoutDirection(Qt::RightToLeft);
  }
  DayCloseScreen* open() {
    auto* screen = new DayCloseScreen(db, printer, settings, &window);
    screen->setReportsFolder(dir.filePath("reports"));
    screen->setDay(kDay);
    screen->resize(window.size());
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return screen;
  }
  template <class W>
  W* find(QWidget* in, const char* name) {
    W* w = in->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  // A sale of 1,000 less 100 plus 10 % tax, 400 paid into the till; an income of 700 into the
  // bank; an expense of 150 from the till; an income the day before.
  void busyDay() {
    state::PartyInput p;
    p.name = QStringLiteral("علی رضایی");
    p.type = QStringLiteral("customer");
    const qint64 ali = parties.saveParty(std::nullopt, p);
    const qint64 pen = products.saveProduct(std::nullopt, {QStringLiteral("خودکار"), QStringLiteral("12"), QStringLiteral("عدد"), 100, 200, 500, std::nullopt});
    ledger::InvoiceDraft d;
    d.partyId = ali;
    d.date = QDateTime(kDay, QTime(10, 0));
    d.lines = {{pen, 2, 500}};
    d.discount = 100;
    d.taxPercent = 10;
    d.paid = 400;
    d.cashboxId = till;
    ledger::SalePosting(db).save(d);
    using Side = ledger::MoneyMovementPosting::Side;
    ledger::MoneyMovementPosting(db, Side::Income).add({QStringLiteral("کارمزد"), 700, QDateTime(kDay, QTime(11, 0)), bank, {}, {}});
    ledger::MoneyMovementPosting(db, Side::Expense).add({QStringLiteral("نان"), 150, QDateTime(kDay, QTime(12, 0)), till, {}, {}});
    ledger::MoneyMovementPosting(db, Side::Income).add({QStringLiteral("مانده"), 1000, QDateTime(kDay.addDays(-1), QTime(12, 0)), till, {}, {}});
  }

  QTemporaryDir dir;
  QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  RecordingPrintService printer;
  qint64 till = ledger::CashboxPosting(db).add({QStringLiteral("صندوق فروشگاه"), {}, {}});
  qint64 bank = ledger::CashboxPosting(db).add({QStringLiteral("کارتخوان"), {}, {}});
  QWidget window;
};

TEST_F(DayCloseScreenTest, ABusyDayAndTheCountedCash) {
  busyDay();
  DayCloseScreen* screen = open();
  EXPECT_EQ(find<QPushButton>(screen, "dayButton")->text(), "۱۴۰۲/۱۲/۱۱");
  EXPECT_EQ(find<QLabel>(screen, "value_0_4")->text(), "۹۹۰ ریال");   // net sales
  EXPECT_TRUE(find<QLabel>(screen, "value_0_4")->isVisible());
  EXPECT_EQ(find<QLabel>(screen, "value_2_6")->text(), "۱,۱۰۰ ریال");  // received: 400 on the sale + 700
  EXPECT_EQ(find<QLabel>(screen, "expectedLabel")->text(), "مانده مورد انتظار در پایان روز: ۱,۲۵۰ ریال");

  struct Case {
    const char* typed;
    const char* difference;
  };
  auto* field = find<QLineEdit>(screen, "countedField");
  for (const Case& c : {Case{"1000", "اختلاف: ۲۵۰ ریال کسری"}, Case{"1300", "اختلاف: ۵۰ ریال اضافه"},
                        Case{"۱۲۵۰", "اختلاف: بدون اختلاف"}}) {
    field->clear();
    field->setFocus();
    type(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(find<QLabel>(screen, "differenceLabel")->text(), QString::fromUtf8(c.difference)) << c.typed;
  }
  // Another box: its own expected balance.
  find<QComboBox>(screen, "cashboxCombo")->setCurrentIndex(1);
  EXPECT_EQ(find<QLabel>(screen, "expectedLabel")->text(), "مانده مورد انتظار در پایان روز: ۷۰۰ ریال");
  EXPECT_EQ(find<QLabel>(screen, "differenceLabel")->text(), "اختلاف: ۵۵۰ ریال اضافه");
  find<QComboBox>(screen, "cashboxCombo")->setCurrentIndex(0);
  field->clear();
  type(field, "1000");
  saveScreenshot(&window, "day_close_busy");

  // A posting while the screen is open shows without leaving it.
  ledger::MoneyMovementPosting(db, ledger::MoneyMovementPosting::Side::Expense)
      .add({QStringLiteral("آب"), 50, QDateTime(kDay, QTime(18, 0)), till, {}, {}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->figures()->expenses == 200; }));
  EXPECT_EQ(find<QLabel>(screen, "differenceLabel")->text(), "اختلاف: ۲۰۰ ریال کسری");

  // The X report prints the same figures with the counted cash, unnumbered, and keeps nothing.
  answerDialogs({"printButton"});
  screen->printX();
  ASSERT_EQ(printer.printed.size(), 1u);
  const QString text = print::testing::pdfTextCompact(printer.printed[0]);
  EXPECT_TRUE(text.contains("گزارشX")) << text.toStdString();
  EXPECT_TRUE(text.contains("۲۰۰ریالکسری")) << text.toStdString();
  EXPECT_TRUE(QDir(dir.filePath("reports")).entryList(QDir::Files).isEmpty());
  savePdfCopy(printer.printed[0], "day_close_x_a4");

  // On the 80 mm roll: one page as long as the report, the roll's width.
  find<QComboBox>(screen, "paperCombo")->setCurrentIndex(2);
  answerDialogs({"printButton"});
  screen->printX();
  ASSERT_EQ(printer.printed.size(), 2u);
  const auto sizes = print::testing::pdfPageSizes(printer.printed[1]);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].width(), 226.8, 1);
  EXPECT_TRUE(print::testing::pdfTextCompact(printer.printed[1]).contains("۲۰۰ریالکسری"));
  savePdfCopy(printer.printed[1], "day_close_x_roll");
}

TEST_F(DayCloseScreenTest, AnEmptyDay) {
  DayCloseScreen* screen = open();
  EXPECT_EQ(find<QLabel>(screen, "value_0_0")->text(), "۰");
  EXPECT_EQ(find<QLabel>(screen, "value_0_4")->text(), "۰ ریال");
  EXPECT_EQ(find<QLabel>(screen, "differenceLabel")->text(), "وجه شمارش‌شده را وارد کنید.");
  EXPECT_TRUE(find<QLabel>(screen, "value_0_4")->isVisible());
  saveScreenshot(&window, "day_close_empty");
}

TEST_F(DayCloseScreenTest, TheZNumberRunsAcrossClosesAndEachCopyIsKept) {
  busyDay();
  DayCloseScreen* screen = open();
  // Cancelled: no number is taken.
  answerDialogs({"noButton"});
  EXPECT_EQ(screen->closeDay(), std::nullopt);

  answerDialogs({"yesButton", "saveButton"});
  EXPECT_EQ(screen->closeDay(), 1);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "day_close_z1_2024-03-01.pdf");
  EXPECT_EQ(find<QLabel>(screen, "closedLabel")->text(), "این روز با گزارش Z شماره ۱ بسته شده است.");
  delete screen;

  // A new screen on the same settings goes on from the last number, on the next day too.
  screen = open();
  screen->setDay(kDay.addDays(1));
  find<QComboBox>(screen, "paperCombo")->setCurrentIndex(1);
  answerDialogs({"yesButton", "closeButton"});
  EXPECT_EQ(screen->closeDay(), 2);

  const QDir reports(dir.filePath("reports"));
  EXPECT_EQ(reports.entryList(QDir::Files, QDir::Name),
            (QStringList{"day_close_z1_2024-03-01.pdf", "day_close_z2_2024-03-02.pdf"}));
  QFile first(reports.filePath("day_close_z1_2024-03-01.pdf"));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  const QByteArray firstPdf = first.readAll();
  EXPECT_EQ(firstPdf, printer.saved[0].second);
  EXPECT_TRUE(print::testing::pdfTextCompact(firstPdf).contains("گزارشZشماره۱"));
  QFile second(reports.filePath("day_close_z2_2024-03-02.pdf"));
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  const QByteArray secondPdf = second.readAll();
  EXPECT_TRUE(print::testing::pdfTextCompact(secondPdf).contains("گزارشZشماره۲"));
  // A5 was chosen for the second.
  const auto sizes = print::testing::pdfPageSizes(secondPdf);
  ASSERT_FALSE(sizes.empty());
  EXPECT_NEAR(sizes[0].width(), 419.5, 1);
  savePdfCopy(firstPdf, "day_close_z_a4");
  savePdfCopy(secondPdf, "day_close_z_a5");
}

}  // namespace
}  // namespace kalvora::ui
