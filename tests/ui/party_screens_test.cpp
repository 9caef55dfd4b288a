// The party list and editor driven with real input: kind chips, search by mobile, printout by kind, CSV round trip, editor rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "state/party_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/parties/party_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::Party;

// Takes the place of the printing dialogs so a test runs unattended: printing reports success, and
// a save keeps the PDF bytes for counting but names no file.
class NoPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray&) override { return true; }
  // Returning nothing tells the caller that no file name came back, yet the bytes are already
  // recorded, so a test can still see that a save was asked for.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString&) override {
    saved.push_back(pdf);
    return std::nullopt;
  }
  std::vector<QByteArray> saved;
};

// Sends the keys straight to the given widget, whether or not it has focus. The character travels
// as the event's text with an unknown key code, which works for Persian letters and digits too,
// and the field's own input handling runs, which setText would bypass.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

class PartyScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }
  // An empty id makes the provider create a party instead of changing one. The new row's id is
  // returned.
  qint64 add(const QString& name, const QString& type, std::optional<QString> mobile = std::nullopt, double debit = 0) {
    state::PartyInput in;
    in.name = name;
    in.type = type;
    in.mobile = mobile;
    in.openingDebit = debit;
    return provider.saveParty(std::nullopt, in);
  }
  QString toastText() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  // Reads the rows as the model currently filters and orders them, so the result changes with the
  // chip and the search text.
  std::vector<QString> shownNames(PartyListScreen* screen) {
    std::vector<QString> names;
    for (int r = 0; r < screen->model()->rowCount(); ++r) names.push_back(screen->partyAt(r)->name);
    return names;
  }
  // The order of these members matters: the database opens the temporary path and the provider
  // works on the database, so each is built after what it needs and destroyed before it.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::PartyProvider provider{db};
  NoPrintService printer;
  QTemporaryDir reports;
  QWidget window;
};

TEST_F(PartyScreensTest, ChipsFilterByStoredKindAndPrintoutIgnoresTheSearch) {
  add("علی", "customer", QStringLiteral("09121234567"), 1500000);
  add("پخش البرز", "supplier");
  add("رضا", "both", QStringLiteral("0935 000 1111"));
  add("مریم", "both");
  PartyListScreen screen(provider, printer, &window);
  screen.setReportsFolder(reports.path());
  window.resize(1200, 700);
  screen.resize(1200, 700);
  window.show();
  screen.show();
  // Rows arrive some time after the screen is built, so nothing can be counted before the model
  // reports that it has loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model()->loaded(); }));
  EXPECT_EQ(shownNames(&screen).size(), 4u);
  // A mobile written in groups keeps them in order inside the right-to-left row.
  EXPECT_EQ(screen.model()->index(1, PartyListScreen::Mobile).data().toString(),  // "پخش البرز" comes first
            QString(QChar(0x2066)) + "۰۹۳۵ ۰۰۰ ۱۱۱۱" + QChar(0x2069));
  saveScreenshot(&window, "party_list");

  QTest::mouseClick(screen.findChild<QPushButton*>("chip_customer"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames(&screen).size() == 1u; }));
  EXPECT_EQ(shownNames(&screen), (std::vector<QString>{"علی"}));  // "both" is not a customer here

  QTest::mouseClick(screen.findChild<QPushButton*>("chip_both"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames(&screen).size() == 2u; })) << "expected " << 2u;
  // The search is typed in Persian digits while the stored mobile is "0935 000 1111" in Latin
  // ones, so a match needs the digits to be treated alike. The result is read without waiting
  // because the filter acts on each keystroke.
  typeText(screen.findChild<QLineEdit*>("searchField"), "۰۹۳۵");
  EXPECT_EQ(shownNames(&screen), (std::vector<QString>{"رضا"}));

  // The printout takes every party of the chip's kind, whatever the search text.
  QString lastRow;
  // Set up before the click because the modal preview holds the click until it closes. The
  // callback runs inside the dialog's own event loop, and its assertions end only the callback,
  // not the test.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    auto* view = QApplication::activeModalWidget()->findChild<QTableView*>("previewTable");
    // The last row holds the totals, so with 3 rows the last party is at 3 - 2 = 1. The search had
    // hidden that party, so finding it here shows the search text was not applied.
    lastRow = view->model()->index(view->model()->rowCount() - 2, 2).data().toString();
    EXPECT_EQ(view->model()->rowCount(), 3);  // two parties and the totals
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  });
  QTest::mouseClick(screen.findChild<QPushButton*>("printButton"), Qt::LeftButton);
  EXPECT_EQ(lastRow, "مریم");
  // The PDF is handed to the print service once and also lies in the reports folder, even though
  // the service returned no file name.
  EXPECT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(QDir(reports.path()).entryList({"parties_list_*.pdf"}).size(), 1);
}

TEST_F(PartyScreensTest, ExportedFileImportsBackAsASecondCopy) {
  add("علی", "customer", QStringLiteral("0912"), 1500);
  add("رضا", "both");
  PartyListScreen screen(provider, printer, &window);
  screen.setReportsFolder(reports.path());
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model()->loaded(); }));
  QTest::mouseClick(screen.findChild<QPushButton*>("exportCsvButton"), Qt::LeftButton);
  const QStringList files = QDir(reports.path()).entryList({"parties_*.csv"});
  // Must stop the test on failure, since files[0] is used by the picker below.
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(toastText().startsWith("فایل CSV در مسیر زیر ذخیره شد:\n"));
  // Replaces the file dialog, so the import reads back exactly the file just exported.
  screen.setImportFilePicker([&](QWidget*) { return QDir(reports.path()).filePath(files[0]); });
  QTest::mouseClick(screen.findChild<QPushButton*>("importCsvButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), "وارد کردن CSV تمام شد. ۲ طرف حساب اضافه شد. ");
  // Import adds rows and does not merge them with parties of the same name: 2 existing + 2
  // imported = 4. The list is waited for because it refreshes after the message appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.model()->rowCount() == 4; })) << "expected " << 4;
}

TEST_F(PartyScreensTest, NewPartyGetsTheNextCodeAndStoresLatinDigits) {
  add("الف", "customer");
  // A code with a prefix still counts: the number 40 is taken from "C-40" and the next one, 41, is
  // offered in Persian digits but stored as "41".
  db.execute("UPDATE parties SET code = 'C-40'");
  PartyEditScreen editor(provider, std::nullopt, &window);
  window.resize(1000, 900);
  editor.resize(1000, 900);
  window.show();
  editor.show();
  auto* name = editor.findChild<QLineEdit*>("nameField");
  EXPECT_EQ(editor.findChild<QLineEdit*>("codeField")->text(), "۴۱");
  int closed = 0;
  QObject::connect(&editor, &PartyEditScreen::backRequested, [&] { ++closed; });

  // Saving with an empty name puts the message beside the field and adds no party.
  QTest::keyClick(name, Qt::Key_F2);
  EXPECT_EQ(editor.findChild<QLabel*>("nameError")->text(), "نام الزامی است");
  EXPECT_EQ(provider.parties().size(), 1u);

  typeText(name, "رضا");
  typeText(editor.findChild<QLineEdit*>("mobileField"), "۰۹۱۲۱۲۳");
  typeText(editor.findChild<QLineEdit*>("nationalCodeField"), "۰۰۱۲");
  typeText(editor.findChild<QLineEdit*>("debitField"), "1,500,000");
  auto* kind = editor.findChild<QComboBox*>("kindField");
  // Selected by the stored value, so the test does not depend on the label shown in the list.
  kind->setCurrentIndex(kind->findData("supplier"));
  saveScreenshot(&editor, "party_editor");

  // The confirmation dismissed without "باشه" leaves the editor open; a second save changes
  // the same row instead of adding another party.
  QTimer::singleShot(50, [] { QApplication::activeModalWidget()->close(); });
  QTest::keyClick(name, Qt::Key_F2);
  // The editor must hold the new party's id before the second save, because that id is what turns
  // the save into an update.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isBusy() && editor.partyId(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
  EXPECT_EQ(closed, 0);
  QTimer::singleShot(50, [] {
    auto* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("savedText")->text(), "طرف حساب با موفقیت ثبت شد");
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  QTest::mouseClick(editor.findChild<QPushButton*>("saveButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; })) << "expected " << 1;

  const std::vector<Party> all = provider.parties();
  ASSERT_EQ(all.size(), 2u);
  // Picks the party by name, so the order in which the provider lists the two does not matter.
  const Party& p = all[1].name == "رضا" ? all[1] : all[0];
  EXPECT_EQ(p.code, QStringLiteral("41"));
  EXPECT_EQ(p.mobile, QStringLiteral("0912123"));
  EXPECT_EQ(p.nationalCode, QStringLiteral("۰۰۱۲"));  // left as typed
  EXPECT_EQ(p.type, "supplier");
  EXPECT_EQ(p.openingDebit, 1500000);  // grouping commas are read, not turned into 0
}

TEST_F(PartyScreensTest, EditingShowsStoredValuesRefusesUnreadableAmountsAndEscapeLeaves) {
  state::PartyInput in;
  in.name = "علی";
  in.type = "both";
  in.phone = QStringLiteral("021");
  // The fraction is dropped for display, not rounded: 2500.7 is shown as 2,500, not 2,501. The
  // zero debit is shown as an empty field.
  in.openingCredit = 2500.7;
  const qint64 id = provider.saveParty(std::nullopt, in);
  PartyEditScreen editor(provider, db.selectSingle<Party>(data::eq("id", id)), &window);
  window.show();
  editor.show();
  EXPECT_EQ(editor.findChild<QLineEdit*>("phoneField")->text(), "۰۲۱");
  EXPECT_EQ(editor.findChild<QLineEdit*>("creditField")->text(), "۲,۵۰۰");
  EXPECT_EQ(editor.findChild<QLineEdit*>("debitField")->text(), "");
  EXPECT_EQ(editor.findChild<QPushButton*>("saveButton")->text(), "ذخیره تغییرات (F2)");

  auto* debit = editor.findChild<QLineEdit*>("debitField");
  // Letters are refused as they are typed, with a word; the digits stay.
  typeText(debit, "12abc");
  EXPECT_EQ(debit->text(), "۱۲");
  ASSERT_TRUE(Toast::current(&window));
  EXPECT_EQ(Toast::current(&window)->text(), "در این خانه فقط عدد وارد کنید.");
  // Text that came in some other way is refused at saving.
  debit->setText("12abc");
  Toast::current(&window)->hide();
  QTest::keyClick(debit, Qt::Key_F2);
  // The earlier message was hidden first, so a visible one proves that this save was refused with
  // a message of its own.
  ASSERT_TRUE(Toast::current(&window)->isVisible());
  EXPECT_EQ(Toast::current(&window)->text(), "در این خانه فقط عدد وارد کنید.");
  EXPECT_FALSE(editor.isBusy());

  int closed = 0;
  QObject::connect(&editor, &PartyEditScreen::backRequested, [&] { ++closed; });
  QTest::keyClick(debit, Qt::Key_Escape);
  EXPECT_EQ(closed, 1);
  // Neither the refused save nor leaving with Escape wrote the 12 to the database.
  EXPECT_EQ(db.selectSingle<Party>(data::eq("id", id)).openingDebit, 0);
}

}  // namespace
}  // namespace kalvora::ui
