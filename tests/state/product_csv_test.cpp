// ProductCsv: the exported file, and imports with their header matching, number cleaning, duplicate rules and refusals.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTest>

#include "core/csv.h"
#include "state/product_csv.h"
#include "state/product_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::Product;
using Rows = std::vector<QStringList>;

class ProductCsvTest : public ::testing::Test {
 protected:
  // Read as the screen reads a file: streamed from the device.
  CsvImportResult import(QByteArray bytes, const CsvProgress& progress = {}) {
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return ProductCsv::importFile(db, file, progress);
  }
  std::vector<Product> products() { return db.select<Product>(); }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  ProductProvider provider{db};
};

TEST_F(ProductCsvTest, ExportWritesWholeNumbersInTableOrder) {
  provider.saveProduct(std::nullopt, {"ماست, دبه‌ای", QStringLiteral("0012"), "دبه", 1999.9, 2500.5, 7.5, std::nullopt});
  provider.saveProduct(std::nullopt, {"آب", std::nullopt, "عدد", -10.7, 0, -2.5, std::nullopt});
  const QByteArray file = ProductCsv::exportFile(db);
  EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(file.mid(3)),
            QStringLiteral("کد,نام کالا,واحد,قیمت خرید,قیمت فروش,موجودی\r\n"
                           "0012,\"ماست, دبه‌ای\",دبه,1999,2500,8\r\n"
                           ",آب,عدد,-10,0,-3\r\n"));
}

TEST_F(ProductCsvTest, AFileExportedHereImportsBackAsDuplicatesOnly) {
  provider.saveProduct(std::nullopt, {"پنیر", QStringLiteral("12"), "کیلوگرم", 10, 20, 5, std::nullopt});
  provider.saveProduct(std::nullopt, {"شیر \"پرچرب\"", std::nullopt, "عدد", 10, 20, 5, std::nullopt});
  const CsvImportResult result = import(ProductCsv::exportFile(db));
  EXPECT_EQ(result, (CsvImportResult{0, 2}));
  EXPECT_EQ(ProductCsv::summary(result), QStringLiteral("وارد کردن CSV تمام شد. ۰ کالا اضافه شد. (۲ سطر نادیده گرفته شد.)"));
  EXPECT_EQ(products().size(), 2u);
}

TEST_F(ProductCsvTest, ACalcCsvUtf8FileImports) {
  QFile file(QStringLiteral(KALVORA_TEST_FIXTURES_DIR "/products_libreoffice_calc.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Rows: four good ones, one without a name, one repeating the code 1001.
  EXPECT_EQ(import(file.readAll()), (CsvImportResult{4, 2}));
  const std::vector<Product> rows = products();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "پنیر لیقوان");
  EXPECT_EQ(rows[0].buyPrice, 1250000);  // "1,250,000": the commas vanish
  EXPECT_EQ(rows[0].sellPrice, 1400000);
  EXPECT_EQ(rows[1].code, std::nullopt);
  EXPECT_EQ(rows[1].unit, "عدد");  // blank unit
  EXPECT_EQ(rows[2].name, "ماست \"محلی\", دبه‌ای");
  EXPECT_EQ(rows[2].stockQty, 7.5);
  EXPECT_EQ(rows[3].buyPrice, 120000);  // Persian digits read as digits
  EXPECT_EQ(rows[3].stockQty, -2);
  EXPECT_EQ(rows[3].category, std::nullopt);
  EXPECT_TRUE(rows[3].isActive);
}

TEST_F(ProductCsvTest, HeadersAreMatchedLowerCasedAndTrimmedFirstFromTheLeft) {
  EXPECT_EQ(import(" Name ,CODE,name,StockQty,SELLPRICE\nA,1,ignored,4,9\n"), (CsvImportResult{1, 0}));
  const Product p = products().front();
  EXPECT_EQ(p.name, "A");
  EXPECT_EQ(p.code, QStringLiteral("1"));
  EXPECT_EQ(p.stockQty, 4);
  EXPECT_EQ(p.sellPrice, 9);
  EXPECT_EQ(p.buyPrice, 0);  // no column
}

TEST_F(ProductCsvTest, NumberCellsAreCleanedOrReadAsZero) {
  struct Case {
    QString cell;
    double value;
  };
  const std::vector<Case> cases{{"1,250,000", 1250000}, {" 12.5 ", 12.5},  {"-3", -3},      {"", 0},
                                {"abc", 0},            {"1.2.3", 0},       {"۱۲۰۰", 1200},  {"12 ریال", 12},
                                {"1e5", 15},           {"--1", 0},         {"-", 0},        {"١٬٢٥٠", 1250},        {QString(400, '9'), 0},
                                // "٫" is the decimal point and "٬" groups thousands, as "." and "," do.
                                {"120000٫5", 120000.5}, {"۲٫۵", 2.5}, {"2٫5", 2.5}, {"۱۲۰٬۰۰۰٫۷۵", 120000.75},
                                {"1,250.5", 1250.5}, {"2٫5٫1", 0}};
  for (const Case& c : cases) EXPECT_EQ(cleanCsvNumber(c.cell), c.value) << c.cell.toStdString();
}

TEST_F(ProductCsvTest, RepeatsWithinTheFileAndAgainstTheCatalogueAreIgnored) {
  provider.saveProduct(std::nullopt, {"old", QStringLiteral("C1"), "عدد", 0, 0, 0, std::nullopt});
  const CsvImportResult result = import(
      "name,code\n"
      "old,\n"        // name already there
      "new,C1\n"      // code already there
      "a,C2\n"        // added
      "a,C3\n"        // repeats the name of the row above
      "b,C2\n"        // repeats its code
      "c,\n"          // added
      "d,\n"          // an empty code is never a duplicate
      ",C9\n"         // no name
      "OLD,\n");      // names are compared exactly
  EXPECT_EQ(result, (CsvImportResult{4, 5}));
  EXPECT_EQ(ProductCsv::summary(result), QStringLiteral("وارد کردن CSV تمام شد. ۴ کالا اضافه شد. (۵ سطر نادیده گرفته شد.)"));
  EXPECT_EQ(ProductCsv::summary({3, 0}), QStringLiteral("وارد کردن CSV تمام شد. ۳ کالا اضافه شد. "));
}

TEST_F(ProductCsvTest, CodesAreStoredAndComparedWithLatinDigits) {
  provider.saveProduct(std::nullopt, {"old", QStringLiteral("102"), "عدد", 0, 0, 0, std::nullopt});
  // A code stored with Persian digits before codes were written in Latin ones.
  db.execute("INSERT INTO products (name, code, unit, buy_price, sell_price, stock_qty) VALUES ('legacy', '۱۰۳', 'عدد', 0, 0, 0)");
  EXPECT_EQ(import("name,code,buyprice\n"
                   "a,۱۰۲,1\n"     // the code of "old"
                   "b,١٠٣,1\n"     // the legacy code, in Arabic-Indic digits
                   "c,۱۰۴,2٫5\n"   // added as 104
                   "d,104,1\n"),   // repeats the row above
            (CsvImportResult{1, 3}));
  const Product added = products().back();
  EXPECT_EQ(added.name, "c");
  EXPECT_EQ(added.code, QStringLiteral("104"));
  EXPECT_EQ(added.buyPrice, 2.5);
}

TEST_F(ProductCsvTest, FilesRefusedAsAWholeAddNothing) {
  struct Case {
    QByteArray bytes;
    QString message;
  };
  const std::vector<Case> cases{
      {"name,code\r\n", "فایل CSV خالی است."},
      {"", "فایل CSV خالی است."},
      {"code,unit\r\n1,kg\r\n", "فایل CSV باید حداقل ستون نام/نام کالا را داشته باشد."},
      // Spreadsheets set to a Persian or European locale separate with ";" or tabs.
      {"نام کالا;کد;قیمت فروش\r\nپنیر;1;\"2,5\"\r\n",
       "ستون‌های این فایل با نقطه‌ویرگول (;) جدا شده‌اند؛ ستون‌های فایل CSV باید با ویرگول (,) از هم جدا شوند."},
      {"name\tcode\r\nپنیر\t1\r\n",
       "ستون‌های این فایل با تب جدا شده‌اند؛ ستون‌های فایل CSV باید با ویرگول (,) از هم جدا شوند."},
  };
  for (const Case& c : cases) {
    try {
      import(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const CsvImportError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  EXPECT_TRUE(products().empty());
}

TEST_F(ProductCsvTest, RowsBeforeADatabaseFailureStayAndLiveListsHearOnce) {
  // A trigger stands in for a failing disk: the third row cannot be inserted.
  if (TempDatabase::onServer()) {
    db.execute("CREATE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS "
               "$f$ BEGIN IF NEW.name = 'bad' THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $f$");
    db.execute("CREATE TRIGGER refuse BEFORE INSERT ON products FOR EACH ROW EXECUTE FUNCTION refuse_bad()");
  } else {
    db.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON products WHEN NEW.name = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  int deliveries = 0;
  QObject context;
  provider.watchAllProducts(&context, [&](const std::vector<Product>&) { ++deliveries; });
  EXPECT_THROW(import("name\na\nb\nbad\nc\n"), data::DataError);
  EXPECT_EQ(products().size(), 2u);
  EXPECT_FALSE(db.inTransaction());
  QTest::qWaitFor([&] { return deliveries > 1; });
  EXPECT_EQ(deliveries, 2);
}

TEST_F(ProductCsvTest, ABrokenFileAddsNothingWhereverItBreaks) {
  // Thousands of good rows (many chunks of the stream) before the fault.
  QByteArray good = "name,code\r\n";
  for (int i = 0; i < 5000; ++i) good += "کالای " + QByteArray::number(i) + "," + QByteArray::number(i) + "\r\n";
  int deliveries = 0;
  QObject context;
  provider.watchAllProducts(&context, [&](const std::vector<Product>&) { ++deliveries; });
  for (const QByteArray& tail : {QByteArray("\"open,1\r\n"), QByteArray("bad\xC3\x28,2\r\n")}) {
    EXPECT_THROW(import(good + tail), core::CsvError);
    EXPECT_TRUE(products().empty());
    EXPECT_FALSE(db.inTransaction());
  }
  EXPECT_EQ(import(good), (CsvImportResult{5000, 0}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries > 1; }));
  EXPECT_EQ(deliveries, 2);  // the first reading, then one for the whole import
}

TEST_F(ProductCsvTest, StreamedProgressCountsBytesFromTheFirst) {
  QByteArray file = "name\n";
  for (int i = 0; i < 30000; ++i) file += "p" + QByteArray::number(i) + "\n";
  std::vector<std::pair<qint64, qint64>> calls;
  import(file, [&](qint64 done, qint64 total) { calls.emplace_back(done, total); });
  ASSERT_GT(calls.size(), 3u);
  EXPECT_EQ(calls.front(), std::make_pair(qint64(0), qint64(file.size())));  // before the first row
  EXPECT_EQ(calls.back(), std::make_pair(qint64(file.size()), qint64(file.size())));
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
  EXPECT_LE(calls.size(), 1002u);  // a thousand steps at most, however long the file
}

TEST_F(ProductCsvTest, ProgressIsReportedUpToTheLastRow) {
  QByteArray file = "name\n";
  for (int i = 0; i < 1200; ++i) file += "p" + QByteArray::number(i) + "\n";
  std::vector<qsizetype> done;
  ProductCsv::importRows(db, core::readCsv(file), [&](qint64 d, qint64 total) {
    EXPECT_EQ(total, 1200);
    done.push_back(d);
  });
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back(), 1200);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

}  // namespace
}  // namespace kalvora::state
