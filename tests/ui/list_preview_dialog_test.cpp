// The list preview and the CSV import of the lists: numbers never cut, names cut at their end, and the import's progress shown while the window keeps answering.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "state/product_csv.h"
#include "support/temp_database.h"
#include "ui/lists/list_file_actions.h"
#include "ui/lists/list_preview_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

class ListPreviewDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }
};

TEST_F(ListPreviewDialogTest, AmountsAreShownWholeAndNamesAreCutAtTheirEnd) {
  const QString billion = QStringLiteral("۱,۰۴۳,۳۰۰,۰۰۰ ریال");
  const QString name = QStringLiteral("پنیر لیقوان تبریز درجه یک بسته‌بندی خانواده پانصد گرمی با برچسب قدیمی");
  ListPreviewDialog::Content content;
  content.title = QStringLiteral("پیش\u200cنمایش لیست کالاها");
  content.headers = {"ردیف", "کد", "نام کالا", "واحد", "قیمت خرید", "قیمت فروش", "موجودی", "قیمت کل"};
  content.fixedWidths = {50, 100, -20, 80, -15, -15, -15, -15};
  content.rows = {{"۱", "-", name, "عدد", "۹۸۷,۶۵۴,۳۲۱ ریال", billion, "۱", billion}};
  content.totals = {"", "", "جمع کل:", "", "۹۸۷,۶۵۴,۳۲۱ ریال", billion, "۱", QStringLiteral("۱,۲۳۴,۵۶۷,۸۹۰,۱۲۳ ریال")};
  content.alignedRightColumn = 2;
  content.boldColumn = 7;
  ListPreviewDialog dialog(content);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* view = dialog.findChild<QTableView*>("previewTable");
  ASSERT_TRUE(view);

  QFont bold = view->font();
  bold.setBold(true);
  const int padding = 12;  // the cells' style sheet padding, both sides
  for (int row = 0; row < 2; ++row) {
    for (int column : {4, 5, 7}) {
      const QModelIndex index = view->model()->index(row, column);
      const QString text = index.data().toString();
      const QFontMetrics metrics(row == 1 || column == 7 ? bold : view->font());
      const int room = view->visualRect(index).width() - padding;
      EXPECT_EQ(metrics.elidedText(text, view->textElideMode(), room), text)
          << text.toStdString() << " in " << room << " pixels";
    }
  }
  // The name is too long for what is left: it keeps its first words.
  EXPECT_EQ(view->textElideMode(), Qt::ElideRight);
  const QModelIndex nameCell = view->model()->index(0, 2);
  const QString shown = QFontMetrics(view->font()).elidedText(name, view->textElideMode(), view->visualRect(nameCell).width() - padding);
  EXPECT_NE(shown, name);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("پنیر لیقوان"))) << shown.toStdString();
}

// A file of a few megabytes: the progress dialog is up from the first byte, and the window's
// events are handled while the rows go in (a zero timer fires during the import).
TEST_F(ListPreviewDialogTest, ImportShowsProgressWhileTheWindowKeepsAnswering) {
  TempDatabase temp;
  data::AppDatabase db(temp.path());
  QByteArray file = "name,code\r\n";
  for (int i = 0; i < 60000; ++i) file += "کالای " + QByteArray::number(i) + "," + QByteArray::number(i) + "\r\n";
  const QString path = temp.dir() + QStringLiteral("/big.csv");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(file);
  out.close();

  QWidget window;
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int progressAtFirstRead = -1;
  bool answeredDuringImport = false;
  QTimer::singleShot(0, &window, [&] {
    auto* progress = window.findChild<QProgressDialog*>("importProgress");
    answeredDuringImport = progress != nullptr;
  });
  listfiles::importCsv(
      &window, path,
      [&](QIODevice& device, const state::CsvProgress& progress) {
        return state::ProductCsv::importFile(db, device, [&](qint64 done, qint64 total) {
          if (progressAtFirstRead < 0) {
            auto* dialog = window.findChild<QProgressDialog*>("importProgress");
            progressAtFirstRead = dialog && dialog->isVisible() ? int(done) : -2;
          }
          progress(done, total);
        });
      },
      &state::ProductCsv::summary);
  EXPECT_EQ(progressAtFirstRead, 0);
  EXPECT_TRUE(answeredDuringImport);
  EXPECT_EQ(window.findChild<QProgressDialog*>("importProgress"), nullptr);
  Toast* toast = Toast::current(&window);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), QStringLiteral("وارد کردن CSV تمام شد. ۶۰۰۰۰ کالا اضافه شد. "));
}

}  // namespace
}  // namespace kalvora::ui
