/*
 * Checks how textTable turns plain strings into a Table: whether a header row is put before the
 * body rows, and which style, alignment and background reach which cell. Cells are read back from
 * the returned structure, so nothing is laid out or drawn here.
 */
#include "print/document.h"

#include <gtest/gtest.h>

namespace kalvora::print {
namespace {

// A row or cell out of range throws from at(), and a cell that holds something other than Text
// throws from std::get, so a wrong table fails the test instead of being read past its end.
const Text& textAt(const Table& table, int row, int column) {
  return std::get<Text>(table.rows.at(size_t(row)).cells.at(size_t(column)).node);
}

TEST(TextTableTest, HeaderAndCellsTakeTheirStylesAndColumnAlignments) {
  struct Case {
    std::optional<HAlign> headerAlignment;
    HAlign header0, header1, header2;
  };
  const Case cases[] = {
      {std::nullopt, HAlign::Center, HAlign::Start, HAlign::Right},  // headers follow their column
      {HAlign::Center, HAlign::Center, HAlign::Center, HAlign::Center},
  };
  for (const Case& c : cases) {
    const Table table = textTable({.headers = {"a", "b", "c"},
                                   .rows = {{"1", "2", "3"}, {"4", "5"}},
                                   .headerStyle = {9, FontWeight::Bold},
                                   .cellStyle = {8},
                                   .alignments = {{0, HAlign::Center}, {2, HAlign::Right}},
                                   .headerAlignment = c.headerAlignment,
                                   .headerBackground = Color::grey(0.9)});
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.headerRows, 1);
    EXPECT_EQ(table.rows[0].background, Color::grey(0.9));
    EXPECT_EQ(table.rows[1].background, std::nullopt);
    EXPECT_EQ(textAt(table, 0, 0).align, c.header0);
    EXPECT_EQ(textAt(table, 0, 1).align, c.header1);
    EXPECT_EQ(textAt(table, 0, 2).align, c.header2);
    EXPECT_EQ(textAt(table, 0, 1).style, (TextStyle{9, FontWeight::Bold}));
    // The header's own alignment must not leak into the body, so these values are the same for
    // both cases. Column 1 has no entry in the alignments and falls back to Start.
    EXPECT_EQ(textAt(table, 1, 0).align, HAlign::Center);
    EXPECT_EQ(textAt(table, 1, 1).align, HAlign::Start);
    EXPECT_EQ(textAt(table, 1, 2).align, HAlign::Right);
    EXPECT_EQ(textAt(table, 2, 1).text, "5");
    EXPECT_EQ(textAt(table, 2, 1).style, TextStyle{8});
    EXPECT_EQ(table.rows[2].cells.size(), 2u);  // a short row stays short; the table pads it
  }
}

TEST(TextTableTest, WithoutHeadersNoRowRepeats) {
  const Table table = textTable({.rows = {{"1"}, {"2"}}});
  EXPECT_EQ(table.headerRows, 0);
  EXPECT_EQ(table.rows.size(), 2u);
}

}  // namespace
}  // namespace kalvora::print
