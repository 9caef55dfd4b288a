// The values of a move between the engines: COPY's text format written and read back exactly,
// the server's own escapes, malformed rows, the file's loosely typed values read by column kind,
// and what counts as the same value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <cmath>
#include <limits>

#include "data/book_transfer_format.h"

using namespace kalvora::data;
using namespace kalvora::data::transfer;

namespace {

const TransferTable kTable{"t", {{"id", Kind::Integer}, {"s", Kind::Text}, {"r", Kind::Real}}};

Cell integer(qint64 v) {
  Cell c;
  c.type = Cell::Type::Integer;
  c.integer = v;
  return c;
}
Cell real(double v) {
  Cell c;
  c.type = Cell::Type::Real;
  c.real = v;
  return c;
}
Cell text(std::string_view v) {
  Cell c;
  c.type = Cell::Type::Text;
  c.text = v;
  return c;
}

QByteArray row(const std::vector<Cell>& cells) {
  QByteArray out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.append('\t');
    appendCopyField(out, cells[i]);
  }
  return out;
}

TEST(BookTransferFormatTest, EveryValueReadsBackExactlyFromItsCopyText) {
  struct Case {
    const char* what;
    Cell s, r;
  };
  const Case cases[] = {
      {"nulls", Cell(), Cell()},
      {"empty text, zero", text(""), real(0.0)},
      {"half-spaces, negative zero", text("حساب\u200cها"), real(-0.0)},
      {"backslashes, sum", text("a\\b \\N \\."), real(0.1 + 0.2)},
      {"the null mark as text", text("\\N"), real(1e-300)},
      {"tab, smallest", text("a\tb"), real(std::numeric_limits<double>::denorm_min())},
      {"line feed, largest", text("a\nb"), real(std::numeric_limits<double>::max())},
      {"carriage return, infinity", text("a\r\nb"), real(HUGE_VAL)},
      {"trailing backslash, minus infinity", text("end\\"), real(-HUGE_VAL)},
      {"quotes, third", text("it's \"so\""), real(-1.0 / 3.0)},
  };
  CopyRowReader reader(kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray line = row({integer(std::numeric_limits<qint64>::min()), c.s, c.r});
    // One line of exactly three fields, whatever the text holds.
    EXPECT_EQ(line.count('\t'), 2);
    EXPECT_FALSE(line.contains('\n') || line.contains('\r'));
    const std::vector<Cell>& back = reader.read(line.constData(), line.size());
    EXPECT_EQ(back[0].integer, std::numeric_limits<qint64>::min());
    EXPECT_TRUE(sameCell(back[1], c.s)) << describeCell(back[1]).toStdString();
    ASSERT_EQ(back[2].type, c.r.type);
    if (c.r.type == Cell::Type::Real) {
      EXPECT_EQ(std::bit_cast<quint64>(back[2].real), std::bit_cast<quint64>(c.r.real));
    }
  }
}

TEST(BookTransferFormatTest, TheServersEscapesAndMalformedRows) {
  CopyRowReader reader(kTable);
  // Escapes the server writes (\b \f \v), and the octal and hex forms it reads.
  const QByteArray escaped("7\t\\b\\f\\v\\101\\x42\\q\\\\\t2.5");
  const std::vector<Cell>& cells = reader.read(escaped.constData(), escaped.size());
  EXPECT_EQ(cells[1].text, std::string_view("\b\f\vABq\\"));
  EXPECT_EQ(cells[2].real, 2.5);
  for (const char* bad : {"1\tx", "1\tx\t2\t3", "one\tx\t2", "1\tx\ttwo", "1.5\tx\t2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(reader.read(bad, qsizetype(std::strlen(bad))), DataError);
  }
}

TEST(BookTransferFormatTest, SameCellIsExactButForTheSignOfZero) {
  EXPECT_TRUE(sameCell(real(0.0), real(-0.0)));
  EXPECT_FALSE(sameCell(real(0.1 + 0.2), real(std::nextafter(0.1 + 0.2, 1.0))));
  EXPECT_FALSE(sameCell(Cell(), integer(0)));
  EXPECT_FALSE(sameCell(integer(0), real(0.0)));
  EXPECT_FALSE(sameCell(text("ها"), text("ه\u200cا")));
  EXPECT_EQ(describeCell(real(0.1 + 0.2)), QStringLiteral("0.30000000000000004"));
  EXPECT_EQ(describeCell(text("a\tb")), QStringLiteral("\"a\\tb\""));
}

// A file written by another program may hold values of another type than the column's: read by
// the column's kind, as this program reads them, or refused when no value of that kind is it.
TEST(BookTransferFormatTest, FileValuesAreReadByTheirColumnsKind) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  struct Case {
    const char* stored;  // an SQL expression, kept as it is by a column without a type
    Kind kind;
    Cell expected;
    bool fits;
  };
  const Case cases[] = {
      {"5", Kind::Real, real(5.0), true},
      {"9007199254740993", Kind::Real, real(9007199254740992.0), true},
      {"2.0", Kind::Integer, integer(2), true},
      {"2.5", Kind::Integer, Cell(), false},
      {"1e19", Kind::Integer, Cell(), false},
      {"'12'", Kind::Integer, Cell(), false},
      {"'abc'", Kind::Real, Cell(), false},
      {"x'01'", Kind::Integer, Cell(), false},
      {"12", Kind::Text, text("12"), true},
      {"0.5", Kind::Text, text("0.5"), true},
      {"x'6162'", Kind::Text, text("ab"), true},
      {"NULL", Kind::Integer, Cell(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const StatementHandle st = prepareStatement(db, QStringLiteral("SELECT %1").arg(QLatin1String(c.stored)));
    ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
    Cell cell;
    const QString why = readFileCell(st.get(), 0, c.kind, cell);
    EXPECT_EQ(why.isEmpty(), c.fits) << why.toStdString();
    if (c.fits) {
      EXPECT_TRUE(sameCell(cell, c.expected)) << describeCell(cell).toStdString();
    }
  }
  sqlite3_close(db);
}

}  // namespace
