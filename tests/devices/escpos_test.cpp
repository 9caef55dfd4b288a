// The receipt printer's byte stream: what the program sends reads back, command by command, as
// the picture, feed, cut and drawer pulse it was asked for.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>

#include "devices/escpos.h"
#include "support/escpos_reader.h"

using namespace kalvora::devices::escpos;

namespace {

// A seeded picture of `width` × `height` dots.
Raster noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Raster r;
  r.width = width;
  r.height = height;
  r.bits = QByteArray(qsizetype(height) * r.bytesPerRow(), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) r.setDot(x, y, random() % 3 == 0);
  return r;
}

}  // namespace

TEST(EscPos, TheStreamReadsBackAsThePictureFeedCutAndDrawerAskedFor) {
  struct Case {
    const char* what;
    int width, height;
    int feed;
    bool cut;
    std::optional<DrawerPin> drawer;
    int bands;
  };
  const Case cases[] = {
      {"80 mm paper, one band", 576, 100, 4, true, DrawerPin::Pin2, 1},
      {"80 mm paper, a band exactly full", 576, kBandRows, 4, true, std::nullopt, 1},
      {"80 mm paper, one row into a second band", 576, kBandRows + 1, 4, true, DrawerPin::Pin5, 2},
      {"58 mm paper, a long receipt", 384, 5 * kBandRows + 17, 6, false, std::nullopt, 6},
      {"a width not a whole byte", 381, 40, 0, true, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    Job job;
    job.picture = noise(c.width, c.height, unsigned(c.height));
    job.feedLines = c.feed;
    job.cut = c.cut;
    job.drawer = c.drawer;
    const ReceiptStream read = readReceiptStream(encode(job));
    ASSERT_TRUE(read.error.isEmpty()) << c.what << ": " << read.error.toStdString();
    EXPECT_TRUE(read.initialised) << c.what;
    EXPECT_EQ(read.bands, c.bands) << c.what;
    EXPECT_EQ(read.picture.bytesPerRow(), job.picture.bytesPerRow()) << c.what;
    EXPECT_EQ(read.picture.height, c.height) << c.what;
    EXPECT_EQ(read.picture.bits, job.picture.bits) << c.what;
    EXPECT_EQ(read.fed, c.feed) << c.what;
    EXPECT_EQ(read.cut, c.cut ? std::optional<int>(1) : std::nullopt) << c.what;
    EXPECT_EQ(read.drawer, c.drawer ? std::optional<int>(int(*c.drawer)) : std::nullopt) << c.what;
  }
}

TEST(EscPos, APictureBecomesDotsWhereItIsDarkOnWhitePaper) {
  QImage image(10, 3, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixelColor(0, 0, Qt::black);
  image.setPixelColor(9, 0, QColor(100, 100, 100));    // dark grey: a dot
  image.setPixelColor(1, 1, QColor(200, 200, 200));    // light grey: paper
  image.setPixelColor(8, 1, QColor(0, 0, 0, 0));       // see-through: paper
  image.setPixelColor(2, 2, QColor(0, 0, 0, 200));     // mostly black over paper: a dot
  image.setPixelColor(7, 2, QColor(255, 0, 0));        // red, as dark to the eye as dark grey: a dot
  image.setPixelColor(6, 2, QColor(255, 255, 0));      // yellow, light to the eye: paper
  const Raster r = rasterOf(image);
  ASSERT_EQ(r.width, 10);
  ASSERT_EQ(r.height, 3);
  ASSERT_EQ(r.bytesPerRow(), 2);
  std::string dots;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) dots += r.dot(x, y) ? '#' : '.';
    dots += '\n';
  }
  EXPECT_EQ(dots, "#........#\n"
                  "..........\n"
                  "..#....#..\n");
  // The unused low bits of each row's last byte stay clear.
  EXPECT_EQ(static_cast<unsigned char>(r.bits[1]) & 0x3F, 0);
}
