// Printable document model: plain values (text, rows, boxes, pictures, tables, pages) that the PDF renderer lays out and paints.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kalvora::print {

struct Widget;

// Colours are 0..1 per channel, like Cairo's.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgb(unsigned int hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1};
  }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color grey(double level) { return {level, level, level, 1}; }
  friend bool operator==(const Color&, const Color&) = default;
};

struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;

  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  static constexpr EdgeInsets symmetric(double horizontal, double vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class Direction { LeftToRight, RightToLeft };
enum class FontWeight { Regular, Bold };

// Start and End follow the reading direction in force; Left and Right never do.
enum class HAlign { Start, End, Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class MainAlign { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class CrossAlign { Start, End, Center, Stretch };

struct TextStyle {
  double size = 10;  // points
  FontWeight weight = FontWeight::Regular;
  Color color = Color::black();
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One owned child; empty means nothing is drawn. Converts from any widget kind.
class Child {
 public:
  Child() = default;
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Child>)
  Child(T&& widget);  // NOLINT(google-explicit-constructor): reads like the widget itself

  explicit operator bool() const { return bool(_widget); }
  const Widget& operator*() const { return *_widget; }
  const Widget* operator->() const { return _widget.get(); }

 private:
  std::shared_ptr<const Widget> _widget;
};

// A paragraph; wraps to the width it is given, between words only. With a width imposed by its
// parent (a table cell, a stretched column) it fills that width and aligns its lines by
// `align`; otherwise it takes its natural width and the parent places it. A word wider than
// the width (a long amount) is never cut: the text is set smaller until it fits.
struct Text {
  QString text{};
  TextStyle style{};
  HAlign align = HAlign::Start;
  // The paragraph's own reading direction, for values whose parts read left to right (a mobile
  // number written in groups); absent: the direction in force. Alignment follows the latter.
  std::optional<Direction> direction{};
};

// One line of text turned by `degrees` (clockwise, as on the page) about its centre; occupies
// the bounding box of the turned line.
struct RotatedText {
  QString text{};
  TextStyle style{};
  double degrees = -90;
};

// A picture decoded from file bytes (PNG, JPEG, ...), scaled to fit its box keeping its shape.
// With one side given the other follows the picture's shape; with none, one pixel is one point.
// Bytes that do not decode give an empty widget: nothing is drawn and nothing fails.
struct Picture {
  QByteArray bytes{};
  std::optional<double> width{};
  std::optional<double> height{};
};

// Padding, a fixed size, a background and the placement of the child. Without `alignment` the
// child gets the whole inner width; with one it takes its natural size and is placed there.
struct Container {
  EdgeInsets padding{};
  std::optional<double> width{};
  std::optional<double> height{};
  std::optional<HAlign> alignment{};
  VAlign verticalAlignment = VAlign::Top;
  std::optional<Color> background{};
  Child child{};
};

// A bordered box with rounded corners around a padded child.
struct Box {
  Color borderColor = Color::black();
  double borderWidth = 1;
  double radius = 0;
  std::optional<Color> background{};
  EdgeInsets padding{};
  Child child{};
};

// Sets the reading direction for everything inside.
struct Directional {
  Direction direction = Direction::RightToLeft;
  Child child{};
};

// A row child that shares the row's spare width with the other flexible children.
struct Expanded {
  double flex = 1;
  Child child{};
};

// Children side by side, from the start edge of the reading direction (the right in
// right-to-left content).
struct Row {
  std::vector<Widget> children{};
  MainAlign mainAlignment = MainAlign::Start;
  CrossAlign crossAlignment = CrossAlign::Start;
  double spacing = 0;
};

// Children top to bottom. Stretch (the default) gives every child the column's full width.
struct Column {
  std::vector<Widget> children{};
  MainAlign mainAlignment = MainAlign::Start;  // used when a fixed-height parent leaves room
  CrossAlign crossAlignment = CrossAlign::Stretch;
  double spacing = 0;
};

struct TableColumn {
  enum class Kind { Fixed, Flex };
  Kind kind = Kind::Flex;
  double value = 1;  // points when fixed, a share of the spare width when flexible

  static constexpr TableColumn fixed(double points) { return {Kind::Fixed, points}; }
  static constexpr TableColumn flex(double factor = 1) { return {Kind::Flex, factor}; }
};

struct TableBorder {
  Color color = Color::black();
  double width = 0.5;
  bool outside = true;
  bool horizontalInside = true;
  bool verticalInside = true;

  static TableBorder none() { return {Color::black(), 0, false, false, false}; }
};

struct TableRow {
  std::vector<Widget> cells{};
  std::optional<Color> background{};
};

// A grid whose columns run from the left edge in the order given, in any reading direction.
// The first `headerRows` rows are repeated at the top of every page a flowing table reaches.
struct Table {
  std::vector<TableColumn> columns{};  // empty: as many equal flexible columns as the widest row
  std::vector<TableRow> rows{};
  int headerRows = 0;
  TableBorder border{};
  EdgeInsets cellPadding = EdgeInsets::symmetric(3, 2);
  VAlign cellAlignment = VAlign::Top;
};

struct Widget {
  using Node = std::variant<Text, RotatedText, Picture, Container, Box, Directional, Expanded, Row,
                            Column, Table>;
  Node node;

  template <class T>
    requires std::is_constructible_v<Node, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Widget>)
  Widget(T&& n) : node(std::forward<T>(n)) {}  // NOLINT(google-explicit-constructor)
  Widget(const Widget&) = default;
  Widget(Widget&&) noexcept = default;
  Widget& operator=(const Widget&) = default;
  Widget& operator=(Widget&&) noexcept = default;
};

template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Child>)
Child::Child(T&& widget) : _widget(std::make_shared<const Widget>(std::forward<T>(widget))) {}

// Blank space of a fixed size (in a column: a gap of `height` points).
Widget space(double height, double width = 0);

// A table of plain texts: an optional header row, then one row per data row.
struct TextTableOptions {
  QStringList headers{};
  std::vector<QStringList> rows{};
  TextStyle headerStyle{9, FontWeight::Bold};
  TextStyle cellStyle{8};
  std::map<int, HAlign> alignments{};  // by column index; absent columns align to the start
  std::set<int> leftToRightColumns{};  // cells that read left to right (Text::direction)
  std::optional<HAlign> headerAlignment{};  // absent: as the column's cells
  std::vector<TableColumn> columns{};
  TableBorder border{};
  EdgeInsets cellPadding = EdgeInsets::symmetric(3, 2);
  VAlign cellAlignment = VAlign::Middle;
  std::optional<Color> headerBackground{};
};
Table textTable(const TextTableOptions& options);

// Points in `mm` millimetres.
constexpr double millimetres(double mm) { return mm * 72 / 25.4; }

struct PageFormat {
  double width = 0;
  double height = 0;  // 0: a roll, one page as long as its content

  static constexpr PageFormat a4() { return {595.28, 841.89}; }
  static constexpr PageFormat a5() { return {419.53, 595.28}; }
  // A paper roll `widthMm` wide (a receipt printer's): every page set on it is one page, cut
  // where its content ends.
  static constexpr PageFormat roll(double widthMm) { return {millimetres(widthMm), 0}; }
  constexpr bool isRoll() const { return height <= 0; }
  friend bool operator==(const PageFormat&, const PageFormat&) = default;
};

// Margins that leave `printableMm` of a roll `widthMm` wide to print on, centred (receipt
// printers cannot print to the paper's edges), with a little paper above and below.
constexpr EdgeInsets rollMargins(double widthMm, double printableMm) {
  const double side = millimetres((widthMm - printableMm) / 2);
  return {side, millimetres(3), side, millimetres(4)};
}

// A page whose content the caller has already cut to fit; whatever overflows is cut off by the
// page edge. A Column as content spans the page height, so MainAlign::End reaches the bottom.
// On a roll the page is as long as the content and nothing overflows.
struct FixedPage {
  PageFormat format = PageFormat::a4();
  EdgeInsets margins = EdgeInsets::all(24);
  Direction direction = Direction::RightToLeft;
  Widget content = Column{};
};

// Content that continues over as many pages as it needs (on a roll: one page as long as it
// needs, the footer at its end). The body is stacked top to bottom;
// a table at the top level of the body is cut between rows (its header rows repeated), any
// other widget that does not fit in what is left of a page moves whole to the next one.
struct FlowPages {
  PageFormat format = PageFormat::a4();
  EdgeInsets margins = EdgeInsets::all(24);
  Direction direction = Direction::RightToLeft;
  std::optional<Widget> pageHeader{};  // repeated at the top of every page
  std::vector<Widget> body{};
  // Built for each page once the page count is known; numbers count from 1 within this set.
  std::function<Widget(int pageNumber, int pageCount)> pageFooter{};
  double footerGap = 4;
};

using PageSet = std::variant<FixedPage, FlowPages>;

struct Document {
  QString title{};
  std::vector<PageSet> pages{};

  Document& add(FixedPage page) {
    pages.emplace_back(std::move(page));
    return *this;
  }
  Document& add(FlowPages pages_) {
    pages.emplace_back(std::move(pages_));
    return *this;
  }
};

}  // namespace kalvora::print
