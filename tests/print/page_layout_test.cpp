// Pango first: GIO's headers use a word Qt defines as a macro.
#include <pango/pango.h>

#include "print/page_layout.h"

#include <QBuffer>
#include <QStringList>
#include <QImage>

#include <gtest/gtest.h>

#include "print/pdf_fonts.h"
#include "print/pdf_tools.h"

namespace kalvora::print {
namespace {

// The fonts are loaded once and shared by the tests. A test lays out its widget with single() and
// finds the result by its text. The lookup takes the first shape whose whole text matches, so a
// text that is looked up should stand only once on its page.
class PageLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_ = new std::shared_ptr<const PdfFonts>(PdfFonts::load()); }
  // A raw pointer runs no destructor at exit, so the suite's reference to the fonts is dropped
  // here.
  static void TearDownTestSuite() { delete fonts_; }

  // One page exactly `width` wide with no margins, holding `content`.
  static PageLayout single(Widget content, double width = 400,
                           Direction direction = Direction::RightToLeft) {
    Document document;
    // Right-to-left is the default, so unless a test passes a direction its content starts at x =
    // 400 and runs towards 0. The page is copied out of the layout, which is gone once this
    // returns.
    document.add(FixedPage{{width, 1000}, {}, direction, std::move(content)});
    return layoutDocument(document, **fonts_).pages.at(0);
  }

  // The result points into page.shapes, so it is valid only while that page lives. Keep the page
  // in a variable before keeping the pointer.
  static const TextShape* shapeOf(const PageLayout& page, const QString& text) {
    for (const Shape& shape : page.shapes) {
      if (const auto* t = std::get_if<TextShape>(&shape); t && t->text == text) return t;
    }
    return nullptr;
  }

  static QRectF rectOf(const PageLayout& page, const QString& text) {
    const TextShape* shape = shapeOf(page, text);
    // An ASSERT would not compile here, because it returns without a value from a function that
    // must give a QRectF. A missing text is recorded as a failure and the caller goes on with an
    // empty rect.
    EXPECT_NE(shape, nullptr) << "no text " << text.toStdString();
    return shape ? shape->rect : QRectF();
  }

  static QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  static std::shared_ptr<const PdfFonts>* fonts_;
};

std::shared_ptr<const PdfFonts>* PageLayoutTest::fonts_ = nullptr;

TEST_F(PageLayoutTest, RowsStartAtTheEdgeOfTheReadingDirection) {
  const QString first = QStringLiteral("نخست"), last = QStringLiteral("آخر");
  struct Case {
    Direction direction;
    MainAlign align;
    bool firstAtRightEdge;
    bool lastAtOtherEdge;
  };
  const Case cases[] = {
      {Direction::RightToLeft, MainAlign::Start, true, false},
      {Direction::LeftToRight, MainAlign::Start, false, false},
      {Direction::RightToLeft, MainAlign::SpaceBetween, true, true},
      {Direction::LeftToRight, MainAlign::SpaceBetween, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction) * 10 + int(c.align));
    const PageLayout page =
        single(Row{.children = {Text{first}, Text{last}}, .mainAlignment = c.align}, 400, c.direction);
    const QRectF a = rectOf(page, first), b = rectOf(page, last);
    const bool rtl = c.direction == Direction::RightToLeft;
    EXPECT_EQ(a.center().x() > b.center().x(), rtl);
    // The page is 400 wide without margins, so the first child touches x = 400 when reading right
    // to left and x = 0 when reading left to right.
    EXPECT_NEAR(rtl ? a.right() : a.left(), rtl ? 400 : 0, 0.01);
    if (c.lastAtOtherEdge) {
      EXPECT_NEAR(rtl ? b.left() : b.right(), rtl ? 0 : 400, 0.01);
    } else {
      // With Start the second child may follow the first directly. QRectF does not count touching
      // edges as an intersection, so this fails only on a real overlap.
      EXPECT_FALSE(a.intersects(b));
    }
  }
}

TEST_F(PageLayoutTest, TableColumnsRunFromTheLeftWithFixedAndFlexibleWidths) {
  for (Direction direction : {Direction::RightToLeft, Direction::LeftToRight}) {
    const Table table = textTable({.headers = {QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("پ")},
                                   .rows = {{QStringLiteral("۱"), QStringLiteral("۲"), QStringLiteral("۳")}},
                                   .columns = {TableColumn::fixed(50), TableColumn::flex(2), TableColumn::flex(1)},
                                   .cellPadding = {}});
    const PageLayout page = single(table, 350, direction);
    // The fixed column takes 50 of the 350, and the remaining 300 is shared 2 to 1 as 200 and 100,
    // which puts the left edges at 0, 50 and 250. The same numbers serve both directions: columns
    // are not mirrored for right-to-left content.
    const struct {
      QString header, cell;
      double left, width;
    } columns[] = {{QStringLiteral("الف"), QStringLiteral("۱"), 0, 50},
                   {QStringLiteral("ب"), QStringLiteral("۲"), 50, 200},
                   {QStringLiteral("پ"), QStringLiteral("۳"), 250, 100}};
    for (const auto& column : columns) {
      for (const QString& text : {column.header, column.cell}) {
        const QRectF rect = rectOf(page, text);
        EXPECT_NEAR(rect.left(), column.left, 0.01) << text.toStdString();
        EXPECT_NEAR(rect.width(), column.width, 0.01) << text.toStdString();
      }
    }
    EXPECT_GT(rectOf(page, QStringLiteral("۱")).top(), rectOf(page, QStringLiteral("الف")).bottom() - 0.01);
  }
}

TEST_F(PageLayoutTest, TextAlignsInsideItsCellByTheReadingDirection) {
  const QString word = QStringLiteral("پنیر");
  struct Case {
    HAlign align;
    Direction direction;
    double expectedShare;  // where the text sits in the spare width: 0 left, 1 right
  };
  // Start and End swap sides with the direction, while Left and Right keep theirs: Start is the
  // right edge in right-to-left content, but Left stays at the left there.
  const Case cases[] = {
      {HAlign::Start, Direction::RightToLeft, 1}, {HAlign::Start, Direction::LeftToRight, 0},
      {HAlign::End, Direction::RightToLeft, 0},   {HAlign::Left, Direction::RightToLeft, 0},
      {HAlign::Right, Direction::LeftToRight, 1}, {HAlign::Center, Direction::RightToLeft, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align) * 10 + int(c.direction));
    const PageLayout page = single(Table{.rows = {{{Text{word, {}, c.align}}}}, .cellPadding = {}}, 300, c.direction);
    const TextShape* shape = shapeOf(page, word);
    ASSERT_NE(shape, nullptr);
    PangoRectangle logical;
    pango_layout_get_extents(shape->layout.get(), nullptr, &logical);
    const double x = double(logical.x) / PANGO_SCALE, width = double(logical.width) / PANGO_SCALE;
    // With no padding the spare width is 300 less the text's width. A word 20 wide that is centred
    // would start at 0.5 * 280 = 140. The position comes from Pango's own extents because the
    // shape's rect covers the cell and would not show the alignment.
    EXPECT_NEAR(x, c.expectedShare * (300 - width), 0.5);
  }
}

TEST_F(PageLayoutTest, LongTextWrapsToItsCellAndTheRowGrows) {
  const QString longText = QStringLiteral("این یک توضیح بلند است که در یک خانه باریک جا نمی‌شود و باید شکسته شود");
  const PageLayout page = single(
      Table{.columns = {TableColumn::fixed(60), TableColumn::flex()},
            .rows = {{{Text{longText}, Text{QStringLiteral("کوتاه")}}}, {{Text{QStringLiteral("بعدی")}}}}},
      300);
  // From here on the name single means this rect and hides the fixture's helper, so the page has
  // to be laid out before this line.
  const QRectF wrapped = rectOf(page, longText), single = rectOf(page, QStringLiteral("کوتاه"));
  EXPECT_NEAR(wrapped.width(), 60 - 6, 0.01);  // the cell less its padding
  // The short text stands in the same row and keeps its one-line height, which makes it the
  // measure for the wrapped text: more than three such lines are needed.
  EXPECT_GT(wrapped.height(), 3 * single.height());
  EXPECT_GE(rectOf(page, QStringLiteral("بعدی")).top(), wrapped.bottom());
}

// The text of each line of a laid-out paragraph.
QStringList lineTexts(const TextShape& shape) {
  // Pango gives a line's start and length in bytes of this UTF-8 text, so the slice is cut from
  // the bytes and decoded afterwards. The same numbers used on a QString would land in the wrong
  // place, as a Persian letter takes two bytes but one QChar.
  const char* utf8 = pango_layout_get_text(shape.layout.get());
  QStringList lines;
  // The list belongs to the layout, so it is walked but not freed, and the shape must outlive the
  // walk.
  for (GSList* l = pango_layout_get_lines_readonly(shape.layout.get()); l; l = l->next) {
    const auto* line = static_cast<PangoLayoutLine*>(l->data);
    lines << QString::fromUtf8(utf8 + line->start_index, line->length).trimmed();
  }
  return lines;
}

// The widths are compared as Pango's whole units and divided by PANGO_SCALE once at the end. A
// layout without lines gives 0.
double widestLine(const TextShape& shape) {
  int widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(shape.layout.get()); l; l = l->next) {
    PangoRectangle logical;
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
    widest = std::max(widest, logical.width);
  }
  return double(widest) / PANGO_SCALE;
}

TEST_F(PageLayoutTest, NumbersAreNeverCutButSetSmallerToFitTheirCell) {
  struct Case {
    QString text;
    QString whole;  // must stand on one line
    bool smaller;
  };
  const std::vector<Case> cases{
      {QStringLiteral("۱,۰۳۳,۵۴۸,۰۰۰ ریال"), QStringLiteral("۱,۰۳۳,۵۴۸,۰۰۰"), true},
      {QStringLiteral("-۱۲,۳۴۵,۶۷۸,۹۰۱,۲۳۴ ریال"), QStringLiteral("-۱۲,۳۴۵,۶۷۸,۹۰۱,۲۳۴"), true},
      {QStringLiteral("۱,۲۰۰ ریال"), QStringLiteral("۱,۲۰۰"), false},
      // Words that fit break between them, at the size asked for.
      {QStringLiteral("پنیر لیقوان تبریز"), QStringLiteral("لیقوان"), false},
  };
  constexpr double kCell = 40, kInner = kCell - 6;  // less the default padding
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const PageLayout page =
        single(Table{.columns = {TableColumn::fixed(kCell)}, .rows = {{{Text{c.text, {8}, HAlign::Center}}}}});
    const TextShape* shape = shapeOf(page, c.text);
    ASSERT_NE(shape, nullptr);
    const QStringList lines = lineTexts(*shape);
    // The lines are split at spaces and one piece must equal the whole word. A number broken over
    // two lines would leave only its parts, and neither part would match.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.split(' ').contains(c.whole); }))
        << lines.join('|').toStdString();
    // The inner width is 40 - 6 = 34, so a number kept whole by running over the cell's edge fails
    // here.
    EXPECT_LE(widestLine(*shape), kInner + 0.01);
    // The size asked for is 8. A long number must come out smaller, while the short amount and the
    // plain words must keep 8, so shrinking cannot be applied to every cell alike.
    EXPECT_EQ(shape->size < 8, c.smaller) << shape->size;
    // Shrinking has a floor: 8 * 0.4 = 3.2 is the smallest size accepted.
    EXPECT_GE(shape->size, 8 * 0.4);
  }
}

TEST_F(PageLayoutTest, AParagraphMayReadLeftToRightInsideRightToLeftContent) {
  const QString mobile = QStringLiteral("۰۹۱۲ ۰۰۰ ۱۱۱۱");
  struct Case {
    std::optional<Direction> own;
    bool firstGroupOnTheLeft;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{Direction::LeftToRight, true}}) {
    SCOPED_TRACE(c.firstGroupOnTheLeft);
    Text cell{mobile, {8}, HAlign::Start};
    // An empty value leaves the paragraph to follow the page, which is right-to-left by default in
    // single().
    cell.direction = c.own;
    const PageLayout page = single(Table{.rows = {{{cell}}}, .cellPadding = {}}, 300);
    const TextShape* shape = shapeOf(page, mobile);
    ASSERT_NE(shape, nullptr);
    PangoRectangle first, last;
    pango_layout_index_to_pos(shape->layout.get(), 0, &first);  // "۰" of "۰۹۱۲"
    // The index counts UTF-8 bytes. Eleven Persian digits of two bytes and two spaces make 24, so
    // the last digit starts at 22.
    pango_layout_index_to_pos(shape->layout.get(), int(mobile.toUtf8().size()) - 2, &last);  // the last "۱"
    // Digits inside a group run left to right either way; it is the order of the groups that
    // turns. Right-to-left puts the first group on the right, so its x is the larger one.
    EXPECT_EQ(first.x < last.x, c.firstGroupOnTheLeft);
    // Either way the cell keeps the alignment of the content around it: the right edge.
    PangoRectangle logical;
    pango_layout_get_extents(shape->layout.get(), nullptr, &logical);
    EXPECT_NEAR(double(logical.x + logical.width) / PANGO_SCALE, 300, 0.5);
  }
}

TEST_F(PageLayoutTest, ThreeThousandRowsFlowOverFullPagesWithHeaderAndFooterOnEach) {
  const Document document = testing::sampleTableDocument(3000);
  const DocumentLayout layout = layoutDocument(document, **fonts_);
  const int pages = int(layout.pages.size());
  ASSERT_GT(pages, 1);

  // This carries the row expected next from page to page. A run must start exactly there, so a row
  // that is lost or repeated at a page break fails at once, and the sum must reach 3000 at the
  // end.
  int nextRow = 0;
  for (int p = 0; p < pages; ++p) {
    SCOPED_TRACE(p + 1);
    const PageLayout& page = layout.pages[size_t(p)];
    ASSERT_EQ(page.tableRuns.size(), 1u);
    const TableRun& run = page.tableRuns[0];
    EXPECT_EQ(run.bodyIndex, 2);
    EXPECT_EQ(run.firstRow, nextRow);
    EXPECT_GT(run.rowCount, 0);
    nextRow += run.rowCount;
    // Rows are all one line high, so every page but the last holds as many as the first
    // page past the title.
    if (p > 0 && p + 1 < pages) {
      EXPECT_EQ(run.rowCount, layout.pages[1].tableRuns[0].rowCount);
    }

    const auto texts = page.texts();
    const auto has = [&](const QString& text) {
      return std::any_of(texts.begin(), texts.end(), [&](const PlacedText& t) { return t.text == text; });
    };
    EXPECT_TRUE(has(QStringLiteral("ردیف")));
    // firstRow counts from 0 but the printed numbers count from 1. A page with firstRow 0 and 30
    // rows must show 1 and 30 but not 31. The whole text is compared, since a search for a part
    // would also find 31 inside 131.
    EXPECT_TRUE(has(testing::persianDigits(QString::number(run.firstRow + 1))));
    EXPECT_TRUE(has(testing::persianDigits(QString::number(run.firstRow + run.rowCount))));
    EXPECT_FALSE(has(testing::persianDigits(QString::number(run.firstRow + run.rowCount + 1))));
    // The footer states the total number of pages, which is known only once the rows have been
    // spread over them.
    EXPECT_TRUE(has(testing::persianDigits(QStringLiteral("صفحه %1 از %2").arg(p + 1).arg(pages))));
    for (const PlacedText& t : texts) {
      // The page is 841.89 points high with a margin of 24 above and below, so header, rows and
      // footer must all lie between 24 and 817.89, give or take 0.01.
      EXPECT_GE(t.rect.top(), 24 - 0.01);
      EXPECT_LE(t.rect.bottom(), 841.89 - 24 + 0.01) << t.text.toStdString();
    }
  }
  EXPECT_EQ(nextRow, 3000);
  // The title takes room on the first page only, so the second page must hold more rows.
  EXPECT_GT(layout.pages[1].tableRuns[0].rowCount, layout.pages[0].tableRuns[0].rowCount);
  const auto lastTexts = layout.pages.back().texts();
  EXPECT_TRUE(std::any_of(lastTexts.begin(), lastTexts.end(), [](const PlacedText& t) {
    return t.text.contains(QStringLiteral("گرامی"));
  }));
}

TEST_F(PageLayoutTest, BlockThatDoesNotFitMovesWholeToTheNextPage) {
  // The margins leave 180 of the 200 points. The first block uses 120, and the second needs 100
  // where only 60 are left, so it goes to page two whole instead of being split. There it starts
  // at the margin, 10, and the third follows at 10 + 100 = 110.
  FlowPages set{.format = {200, 200}, .margins = EdgeInsets::all(10)};
  set.body = {Container{.height = 120, .child = Text{QStringLiteral("اول")}},
              Container{.height = 100, .child = Text{QStringLiteral("دوم")}},
              Text{QStringLiteral("سوم")}};
  const DocumentLayout layout = layoutDocument(Document{}.add(std::move(set)), **fonts_);
  ASSERT_EQ(layout.pages.size(), 2u);
  EXPECT_NEAR(rectOf(layout.pages[0], QStringLiteral("اول")).top(), 10, 0.01);
  EXPECT_EQ(shapeOf(layout.pages[0], QStringLiteral("دوم")), nullptr);
  EXPECT_NEAR(rectOf(layout.pages[1], QStringLiteral("دوم")).top(), 10, 0.01);
  EXPECT_NEAR(rectOf(layout.pages[1], QStringLiteral("سوم")).top(), 110, 0.01);
}

// A roll never turns a page: the one page is as long as the rows need, the footer at its end.
TEST_F(PageLayoutTest, RollPageIsOnePageAsLongAsItsContent) {
  const EdgeInsets margins = rollMargins(80, 72);
  const auto rolled = [&](int rows) {
    Document document = testing::sampleTableDocument(rows, PageFormat::roll(80));
    // The sample's margins are replaced before layout, so the checks below can measure against
    // known values. std::get throws if the first page set is not a FlowPages.
    std::get<FlowPages>(document.pages[0]).margins = margins;
    return layoutDocument(document, **fonts_);
  };
  const DocumentLayout few = rolled(5);
  const DocumentLayout many = rolled(400);
  for (const auto* layout : {&few, &many}) {
    ASSERT_EQ(layout->pages.size(), 1u);
    const PageLayout& page = layout->pages[0];
    // The roll's 80 millimetres become points: 80 / 25.4 * 72 is about 226.77.
    EXPECT_NEAR(page.format.width, 80 / 25.4 * 72, 0.01);
    double lowest = 0;
    for (const PlacedText& t : page.texts()) {
      EXPECT_GE(t.rect.left(), margins.left - 0.01) << t.text.toStdString();
      EXPECT_LE(t.rect.right(), page.format.width - margins.right + 0.01) << t.text.toStdString();
      lowest = std::max(lowest, t.rect.bottom());
    }
    // The page ends just under the footer, which comes last.
    EXPECT_NEAR(lowest, page.format.height - margins.bottom, 0.01);
    EXPECT_NEAR(rectOf(page, testing::persianDigits(QStringLiteral("صفحه 1 از 1"))).bottom(), lowest, 0.01);
  }
  ASSERT_EQ(many.pages[0].tableRuns.size(), 1u);
  EXPECT_EQ(many.pages[0].tableRuns[0].rowCount, 400);
  // The longer roll has 395 more rows, and at no less than 8 points a row it must be over 3160
  // points longer.
  EXPECT_GT(many.pages[0].format.height, few.pages[0].format.height + 395 * 8);

  // A fixed page on a roll is as long as its content too, a column included.
  Document fixed;
  // End would push the children to the bottom of a page with spare height. Here the height comes
  // from the content, so nothing is spare and the first child still starts at the margin of 10.
  fixed.add(FixedPage{.format = PageFormat::roll(58), .margins = EdgeInsets::all(10),
                      .content = Column{{Container{.height = 150, .child = Text{QStringLiteral("اول")}},
                                         Text{QStringLiteral("دوم")}},
                                        MainAlign::End}});
  const PageLayout page = layoutDocument(fixed, **fonts_).pages.at(0);
  EXPECT_NEAR(page.format.width, millimetres(58), 0.01);
  EXPECT_NEAR(rectOf(page, QStringLiteral("اول")).top(), 10, 0.01);
  EXPECT_NEAR(page.format.height, rectOf(page, QStringLiteral("دوم")).bottom() + 10, 0.01);
}

TEST_F(PageLayoutTest, PicturesFitTheirBoxAndUnreadableOnesAreLeftOut) {
  const auto imageCount = [](const PageLayout& page) {
    return std::count_if(page.shapes.begin(), page.shapes.end(),
                         [](const Shape& s) { return std::holds_alternative<ImageShape>(s); });
  };
  const QString after = QStringLiteral("پس از تصویر");
  // The bytes are empty, a GIF signature with nonsense after it, and plain filler. None may raise
  // an error, and none may keep its 80 by 80 box: the text after it must start at 0.
  for (const QByteArray& junk : {QByteArray(), QByteArray("GIF89a broken"), QByteArray(5000, '\x7f')}) {
    const PageLayout page = single(Column{.children = {Picture{junk, 80, 80}, Text{after}}});
    EXPECT_EQ(imageCount(page), 0);
    EXPECT_NEAR(rectOf(page, after).top(), 0, 0.01);
  }
  // Only the width is given, so the height follows from the picture's shape: 30 * 40 / 60 = 20.
  // The text below then starts at 20.
  const PageLayout page = single(Column{.children = {Picture{png(60, 40), 30}, Text{after}}});
  ASSERT_EQ(imageCount(page), 1);
  const QRectF drawn = std::get<ImageShape>(page.shapes.front()).rect;
  EXPECT_NEAR(drawn.width(), 30, 0.01);
  EXPECT_NEAR(drawn.height(), 20, 0.01);
  EXPECT_NEAR(drawn.right(), 400, 0.01);  // at the start of a right-to-left column
  EXPECT_NEAR(rectOf(page, after).top(), 20, 0.01);

  // With both sides given, the 60 by 40 picture is enlarged until one side fills the box: 80 wide
  // and 53.33 high. The 26.67 left over is split evenly, so its top is at 13.33.
  const PageLayout boxed = single(Row{.children = {Picture{png(60, 40), 80, 80}}});
  const QRectF fitted = std::get<ImageShape>(boxed.shapes.front()).rect;
  EXPECT_NEAR(fitted.width(), 80, 0.01);
  EXPECT_NEAR(fitted.height(), 80.0 * 40 / 60, 0.01);
  EXPECT_NEAR(fitted.top(), (80 - fitted.height()) / 2, 0.01);
}

TEST_F(PageLayoutTest, TurnedTextTakesItsTurnedBoundingBox) {
  const QString word = QStringLiteral("خریدار");
  // The same word laid out unturned gives the line height that the turned box is measured against.
  const QRectF flat = rectOf(single(Row{.children = {Text{word}}}), word);
  const PageLayout page = single(Row{.children = {RotatedText{word, {}, -90}, Text{QStringLiteral("کنار")}}});
  const TextShape* turned = shapeOf(page, word);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->degrees, -90);
  // The neighbour starts where the turned word's box ends: the word's line height, not its length.
  EXPECT_NEAR(400 - rectOf(page, QStringLiteral("کنار")).right(), flat.height(), 0.01);
}

TEST_F(PageLayoutTest, BoxPadsItsChildInsideTheBorderAndRoundsItsCorners) {
  const QString word = QStringLiteral("درون");
  const PageLayout page =
      single(Box{.borderWidth = 2, .radius = 8, .padding = {5, 4, 6, 3}, .child = Text{word}}, 300);
  const auto& outline = std::get<RectShape>(page.shapes.front());
  EXPECT_EQ(outline.radius, 8);
  // The outline runs along the middle of the 2 point border, so it is inset by 1 on every side and
  // 298 wide. Its height depends on the text and is therefore compared with itself; the last check
  // covers it.
  EXPECT_EQ(outline.rect, QRectF(1, 1, 298, outline.rect.height()));
  const QRectF text = rectOf(page, word);
  // The four padding values are left, top, right and bottom. Border and padding add up, so the
  // text spans from 2 + 5 = 7 to 300 - 2 - 6 = 292 and starts at 2 + 4 = 6.
  EXPECT_NEAR(text.left(), 2 + 5, 0.01);
  EXPECT_NEAR(text.right(), 300 - 2 - 6, 0.01);
  EXPECT_NEAR(text.top(), 2 + 4, 0.01);
  EXPECT_NEAR(outline.rect.bottom() + 1, text.bottom() + 3 + 2, 0.01);
}

}  // namespace
}  // namespace kalvora::print
