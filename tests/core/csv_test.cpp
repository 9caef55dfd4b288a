// The CSV dialect: reading quoted cells and line ends, refusing broken files, writing what spreadsheets read back.
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/csv.h"

using kalvora::core::CsvError;
using kalvora::core::CsvReader;
using kalvora::core::CsvStreamReader;
using kalvora::core::readCsv;
using kalvora::core::writeCsv;

namespace {

using Rows = std::vector<QStringList>;

// The file read from a device in chunks of `chunk` bytes, so that every cut a chunk can make
// (inside a character, a CR LF, a quoted cell) is met.
Rows streamed(const QByteArray& bytes, qsizetype chunk) {
  QBuffer device;
  // QBuffer ignores setData() once it is open, so the bytes go in first.
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  CsvStreamReader reader(device, chunk);
  Rows rows;
  QStringList row;
  while (reader.next(row)) rows.push_back(row);
  return rows;
}

// Both readers: the whole text in memory, and the stream in chunks of these sizes.
const std::vector<qsizetype> kChunks{1, 2, 3, 7, CsvStreamReader::kChunkBytes};

// Both readers must give the same rows at each chunk size. With chunks of one byte, the byte-order
// mark, a Persian letter and a CR LF pair all arrive in pieces, so the stream reader has to carry
// its state from one chunk to the next.
TEST(CsvReader, SplitsRowsAndCells) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Rows rows;
  };
  // A quote opens a quoted cell when it is the cell's first character: ab"c keeps its quote, while
  // "ab"c drops both and joins the rest to give abc. An empty line gives no row, but commas count
  // as content: ,x,, has three and so makes four cells.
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
      {"only the first byte-order mark dropped", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n",
       {{QStringLiteral("\uFEFFa")}, {QStringLiteral("\uFEFFb")}}},
      {"persian text", "نام کالا,کد\nپنیر,۱۲\n", {{"نام کالا", "کد"}, {"پنیر", "۱۲"}}},
      {"empty file", "", {}},
      {"only line ends", "\r\n\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readCsv(c.bytes), c.rows) << c.name;
    for (qsizetype chunk : kChunks) EXPECT_EQ(streamed(c.bytes, chunk), c.rows) << c.name << ", chunks of " << chunk;
  }
}

TEST(CsvReader, RefusesBrokenFilesWithAReadableSentence) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString mentions;
  };
  const std::vector<Case> cases{
      {"quote never closed", "a,b\n\"open,c\nd,e\n", "سطر ۲"},
      {"invalid UTF-8", "name\n\xC3\x28\n", "UTF-8"},
      {"UTF-16 file", QByteArray("\xFF\xFEn\0a\0", 6), "UTF-8"},
      {"huge unquoted cell", "a,b\n" + QByteArray(CsvReader::kMaxCellLength + 1, 'x') + "\n", "سطر ۲"},
      {"huge quoted cell", "\"" + QByteArray(CsvReader::kMaxCellLength, 'x') + "\"\"\"\n", "سطر ۱"},
  };
  for (const Case& c : cases) {
    try {
      readCsv(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CsvError& e) {
      EXPECT_TRUE(e.message().contains(c.mentions)) << c.name << ": " << e.what();
    }
    for (qsizetype chunk : kChunks) {
      try {
        streamed(c.bytes, chunk);
        ADD_FAILURE() << c.name << ", chunks of " << chunk << ": accepted";
      } catch (const CsvError& e) {
        EXPECT_TRUE(e.message().contains(c.mentions)) << c.name << ", chunks of " << chunk << ": " << e.what();
      }
    }
  }
}

TEST(CsvStreamReader, ReadsAChunkAtATimeAndCountsTheBytes) {
  QByteArray file = "\xEF\xBB\xBFname,code\r\n";
  for (int i = 0; i < 20000; ++i) file += "\"کالا " + QByteArray::number(i) + "\"," + QByteArray::number(i) + "\r\n";
  QBuffer device(&file);
  device.open(QIODevice::ReadOnly);
  CsvStreamReader reader(device, 4096);
  EXPECT_EQ(reader.totalBytes(), file.size());
  QStringList row;
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(row, (QStringList{"name", "code"}));
  EXPECT_LE(reader.bytesRead(), 4096);  // the first row did not pull in the file
  int rows = 0;
  qint64 last = 0;
  while (reader.next(row)) {
    ASSERT_GE(reader.bytesRead(), last);
    // No row here is longer than 24 bytes, so one call never needs more than one fresh chunk. As
    // last starts at 0, the first data row must still come out of the first chunk.
    ASSERT_LE(reader.bytesRead() - last, 4096);
    last = reader.bytesRead();
    ++rows;
  }
  EXPECT_EQ(rows, 20000);
  // The call that finds the end leaves the row empty, not holding the last one read.
  EXPECT_EQ(row.size(), 0);
  EXPECT_EQ(reader.bytesRead(), file.size());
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

// A comma, a quote, an LF or a CR is enough to quote a cell, while an empty one stays bare. Line
// breaks inside cells are kept as they are.
TEST(CsvWriter, QuotesOnlyWhatNeedsItAndEndsEveryRowWithCrLf) {
  const QByteArray bytes = writeCsv({{"کد", "نام کالا"}, {"", "a,b"}, {"say \"x\"", "two\nlines"}, {"cr\rhere", "plain"}});
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("کد,نام کالا\r\n,\"a,b\"\r\n\"say \"\"x\"\"\",\"two\nlines\"\r\n"
                                                              "\"cr\rhere\",plain\r\n")
                                                    .toUtf8());
}

// The reader must drop the byte-order mark the writer adds, or the first header would not match.
// Leading zeros and outer spaces must survive as text.
TEST(CsvWriter, WhatIsWrittenReadsBackCellForCell) {
  const Rows rows{{"نام", "کد", "یادداشت"},
                  {"پنیر \"لیقوان\"", "00123", "یک, دو"},
                  {"  فاصله  ", "", "سطر\r\nدوم"},
                  {"", "", ""}};
  // A row of empty cells is written as ",," and comes back as three empty cells.
  EXPECT_EQ(readCsv(writeCsv(rows)), rows);
}

}  // namespace
