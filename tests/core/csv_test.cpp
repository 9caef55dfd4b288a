// The CSV dialect: reading quoted cells and line ends, refusing broken files, writing what spreadsheets read back.
#include <gtest/gtest.h>

#include "core/csv.h"

using kalvora::core::CsvError;
using kalvora::core::CsvReader;
using kalvora::core::readCsv;
using kalvora::core::writeCsv;

namespace {

using Rows = std::vector<QStringList>;

TEST(CsvReader, SplitsRowsAndCells) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Rows rows;
  };
  const std::vector<Case> cases{
      {"CR LF ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF ends, no final end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"lone CR ends", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"blank lines skipped", "a\r\n\r\n\nb\n", {{"a"}, {"b"}}},
      {"empty cells kept", ",x,,\n", {{"", "x", "", ""}}},
      {"quoted comma", "\"1,250,000\",y\n", {{"1,250,000", "y"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",z\n", {{"say \"hi\"", "z"}}},
      {"line break inside quotes", "\"two\r\nlines\",w\r\nnext\r\n", {{"two\r\nlines", "w"}, {"next"}}},
      {"empty quoted cell", "\"\",a\n", {{"", "a"}}},
      {"stray quote kept in unquoted cell", "ab\"c,d\n", {{"ab\"c", "d"}}},
      {"text after closing quote kept", "\"ab\"c,d\n", {{"abc", "d"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBFname,code\n", {{"name", "code"}}},
      {"persian text", "نام کالا,کد\nپنیر,۱۲\n", {{"نام کالا", "کد"}, {"پنیر", "۱۲"}}},
      {"empty file", "", {}},
      {"only line ends", "\r\n\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readCsv(c.bytes), c.rows) << c.name;
}

TEST(CsvReader, RefusesBrokenFilesWithAReadableSentence) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString mentions;
  };
  const std::vector<Case> cases{
      {"quote never closed", "a,b\n\"open,c\nd,e\n", "سطر 2"},
      {"invalid UTF-8", "name\n\xC3\x28\n", "UTF-8"},
      {"UTF-16 file", QByteArray("\xFF\xFEn\0a\0", 6), "UTF-8"},
      {"huge unquoted cell", "a,b\n" + QByteArray(CsvReader::kMaxCellLength + 1, 'x') + "\n", "سطر 2"},
      {"huge quoted cell", "\"" + QByteArray(CsvReader::kMaxCellLength, 'x') + "\"\"\"\n", "سطر 1"},
  };
  for (const Case& c : cases) {
    try {
      readCsv(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CsvError& e) {
      EXPECT_TRUE(e.message().contains(c.mentions)) << c.name << ": " << e.what();
    }
  }
}

TEST(CsvReader, ReportsPositionAndLineForProgress) {
  const QString text = QStringLiteral("a\n\"b\nb\"\nc\n");
  CsvReader reader(text);
  QStringList row;
  std::vector<int> lines;
  qsizetype last = 0;
  while (reader.next(row)) {
    EXPECT_GT(reader.position(), last);
    last = reader.position();
    lines.push_back(reader.lineNumber());
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(reader.position(), reader.size());
}

TEST(CsvWriter, QuotesOnlyWhatNeedsItAndEndsEveryRowWithCrLf) {
  const QByteArray bytes = writeCsv({{"کد", "نام کالا"}, {"", "a,b"}, {"say \"x\"", "two\nlines"}, {"cr\rhere", "plain"}});
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("کد,نام کالا\r\n,\"a,b\"\r\n\"say \"\"x\"\"\",\"two\nlines\"\r\n"
                                                              "\"cr\rhere\",plain\r\n")
                                                    .toUtf8());
}

TEST(CsvWriter, WhatIsWrittenReadsBackCellForCell) {
  const Rows rows{{"نام", "کد", "یادداشت"},
                  {"پنیر \"لیقوان\"", "00123", "یک, دو"},
                  {"  فاصله  ", "", "سطر\r\nدوم"},
                  {"", "", ""}};
  // A row of empty cells is written as ",," and comes back as three empty cells.
  EXPECT_EQ(readCsv(writeCsv(rows)), rows);
}

}  // namespace
