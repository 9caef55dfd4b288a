// PartyCsv: the exported file, kind mapping, no duplicate test, and the refusals.
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/csv.h"
#include "state/party_csv.h"
#include "state/party_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::Party;

// Rows reach the table by provider.saveParty or by the CSV import, both through the same db, and
// the tests read them back with db.select. The database is opened on temp's book, so temp has to
// be declared before it.
class PartyCsvTest : public ::testing::Test {
 protected:
  // Taken by value because QBuffer works on a pointer to a byte array that it does not own. The
  // parameter outlives the buffer and lets tests pass plain literals.
  CsvImportResult import(QByteArray bytes) {
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return PartyCsv::importFile(db, file);
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  PartyProvider provider{db};
};

TEST_F(PartyCsvTest, ExportImportsBackAsASecondCopyOfEveryParty) {
  // The braces fill PartyInput in order: code, name, kind, phone, mobile, address, two values left
  // unset, opening debit, opening credit. The debit of 1500.9 shows that the export drops the
  // fraction, so 1500 is what comes back.
  provider.saveParty(std::nullopt, {QStringLiteral("1"), "علی", "customer", "021", "0912", "تهران، خیابان ۱", std::nullopt,
                                    std::nullopt, 1500.9, 0});
  provider.saveParty(std::nullopt, {std::nullopt, "پخش \"البرز\"", "both", std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt, 0, 250});
  // A kind without a label of its own is exported as it is stored, and the import then does not
  // recognise it.
  provider.saveParty(std::nullopt, {std::nullopt, "قدیمی", "wholesaler", std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt, 0, 0});
  const QByteArray file = PartyCsv::exportFile(db);
  // mid(3) skips the UTF-8 byte order mark, which is three bytes long. A cell with quotes is
  // quoted as a whole and its inner quotes are doubled.
  EXPECT_EQ(QString::fromUtf8(file.mid(3)),
            QStringLiteral("کد,نام طرف حساب,نوع,موبایل,بدهکار,بستانکار,آدرس\r\n"
                           "1,علی,مشتری,0912,1500,0,تهران، خیابان ۱\r\n"
                           ",\"پخش \"\"البرز\"\"\",مشتری / تأمین\u200cکننده,,0,250,\r\n"
                           ",قدیمی,wholesaler,,0,0,\r\n"));
  // No duplicate test: both known kinds come in again, the unknown kind is ignored.
  const CsvImportResult result = import(file);
  EXPECT_EQ(result, (CsvImportResult{2, 1}));
  EXPECT_EQ(PartyCsv::summary(result), QStringLiteral("وارد کردن CSV تمام شد. ۲ طرف حساب اضافه شد. (۱ سطر نادیده گرفته شد.)"));
  const std::vector<Party> all = db.select<Party>();
  // Three saved parties and two imported ones. The imported rows are at indexes 3 and 4, which the
  // lines below read, so a wrong size must stop the test here.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[3].type, "customer");
  EXPECT_EQ(all[3].openingDebit, 1500);
  EXPECT_EQ(all[3].phone, std::nullopt);  // not in the file
  EXPECT_EQ(all[4].type, "both");
  // An empty cell comes back as an absent value, not as an empty string.
  EXPECT_EQ(all[4].code, std::nullopt);
  EXPECT_EQ(all[4].address, std::nullopt);
}

TEST_F(PartyCsvTest, KindCellsMapToStoredKinds) {
  struct Case {
    QString cell;
    std::optional<QString> kind;
  };
  // Latin kinds match in any case, and the Persian word for supplier matches with or without its
  // hamza. The zero-width non-joiner is required: the spelling that lacks it gives std::nullopt,
  // as blank and unknown cells do.
  const std::vector<Case> cases{
      {"مشتری", "customer"},
      {"Customer", "customer"},
      {"تامین\u200cکننده", "supplier"},
      {"تأمین\u200cکننده", "supplier"},
      {"تامین‌کننده", "supplier"},
      {"تأمین‌کننده", "supplier"},
      {"SUPPLIER", "supplier"},
      {"هر دو", "both"},
      {"Both", "both"},
      {"مشتری / تأمین\u200cکننده", "both"},
      {"", std::nullopt},
      {"تأمینکننده", std::nullopt},
      {"vendor", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PartyCsv::kindOf(c.cell), c.kind) << c.cell.toStdString();
}

TEST_F(PartyCsvTest, HeaderAliasesAndIgnoredRows) {
  const CsvImportResult result = import(
      "نام مشتری,Type,تلفن همراه,بدهکار اول دوره,CREDIT,نشانی\n"
      "رضا,customer,0935,\"2,000\",,قم\n"
      ",customer,,,,\n"
      "مریم,,,,,\n"
      "مریم,other,,,,\n");
  // The first row is added. The others are ignored for a missing name, a blank kind and an unknown
  // kind. The quoted "2,000" stays one cell, and its comma is read as a thousands separator.
  EXPECT_EQ(result, (CsvImportResult{1, 3}));
  const Party p = db.select<Party>().front();
  EXPECT_EQ(p.mobile, QStringLiteral("0935"));
  EXPECT_EQ(p.openingDebit, 2000);
  EXPECT_EQ(p.address, QStringLiteral("قم"));
}

TEST_F(PartyCsvTest, CodesAndMobilesAreStoredWithLatinDigitsAndAmountsKeepTheirDecimals) {
  EXPECT_EQ(import("نام,نوع,کد,موبایل,بدهکار,بستانکار\n"
                   "رضا,مشتری,۱۰۲,۰۹۱۲ ۰۰۰ ۱۱۱۱,\"۱۲۰٬۰۰۰٫۵\",2٫5\n"),
            (CsvImportResult{1, 0}));
  const Party p = db.select<Party>().front();
  EXPECT_EQ(p.code, QStringLiteral("102"));
  // The digits change but the spaces between them stay as typed.
  EXPECT_EQ(p.mobile, QStringLiteral("0912 000 1111"));
  // "٬" groups thousands and "٫" marks the decimals, so the cell reads as 120000.5. This value and
  // 2.5 are exact in binary, so comparing them with EXPECT_EQ is sound.
  EXPECT_EQ(p.openingDebit, 120000.5);
  EXPECT_EQ(p.openingCredit, 2.5);
}

TEST_F(PartyCsvTest, RefusedFilesAddNothing) {
  // In the last two files the whole header is one cell, so the required columns are missing there
  // too. The message must still name the separator, which tells the user more.
  for (const auto& [bytes, message] : std::vector<std::pair<QByteArray, QString>>{
           {"name,type\n", "فایل CSV خالی است."},
           {"name,mobile\nعلی,0912\n", QStringLiteral("فایل CSV باید حداقل ستون\u200cهای name/نام و type/نوع را داشته باشد.")},
           {"type\ncustomer\n", QStringLiteral("فایل CSV باید حداقل ستون\u200cهای name/نام و type/نوع را داشته باشد.")},
           {"نام;نوع\nعلی;مشتری\n",
            "ستون‌های این فایل با نقطه‌ویرگول (;) جدا شده‌اند؛ ستون‌های فایل CSV باید با ویرگول (,) از هم جدا شوند."},
           {"name\ttype\nعلی\tcustomer\n",
            "ستون‌های این فایل با تب جدا شده‌اند؛ ستون‌های فایل CSV باید با ویرگول (,) از هم جدا شوند."}}) {
    try {
      import(bytes);
      // Reached when import() returns without throwing. Without this line an accepted file would
      // go unnoticed in the loop.
      ADD_FAILURE() << "accepted";
    } catch (const CsvImportError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  // The refused files share one database, so a single check at the end covers all of them.
  EXPECT_TRUE(db.select<Party>().empty());
}

// Month, day, hour and minute are padded to two digits, so 7:05 becomes 07-05. Seconds are cut off
// and not rounded: 23:59:59 stays 23-59 on the same day.
TEST(CsvFiles, StampIsLocalGregorianWithPaddedParts) {
  EXPECT_EQ(fileStamp(QDateTime(QDate(2024, 3, 9), QTime(7, 5))), "2024-03-09_07-05");
  EXPECT_EQ(fileStamp(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))), "2025-12-31_23-59");
}

}  // namespace
}  // namespace kalvora::state
