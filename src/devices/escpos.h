// The byte stream a receipt printer speaks (ESC/POS): a receipt goes as a picture, since thermal
// printers cannot join Persian letters from their own fonts. The picture is sent as raster bands
// (GS v 0), then the paper is fed and cut, and the cash drawer is pulsed where asked.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kalvora::devices::escpos {

// A picture of one bit a dot, in rows of whole bytes: the leftmost dot is the highest bit of its
// byte, and a set bit prints black.
struct Raster {
  int width = 0;   // dots
  int height = 0;  // dots
  QByteArray bits;

  int bytesPerRow() const { return (width + 7) / 8; }
  bool dot(int x, int y) const;
  void setDot(int x, int y, bool black);
};

// The picture's dots: a pixel darker than the middle grey prints black, a transparent one not at
// all. The image is taken as it is, dot for dot, at the printer's width.
Raster rasterOf(const QImage& image);

// The drawer's connector pin the pulse goes to.
enum class DrawerPin { Pin2 = 0, Pin5 = 1 };

struct Job {
  Raster picture;
  int feedLines = 4;  // blank lines fed after the picture, so the cut falls below it
  bool cut = true;    // a partial cut after the feed
  std::optional<DrawerPin> drawer;
};

// Rows a band holds at most: printers buffer a band before they print it.
inline constexpr int kBandRows = 128;

// The whole stream: initialise (ESC @), the picture in bands (GS v 0), the feed (ESC d), the cut
// (GS V 1) and the drawer pulse (ESC p, about 50 ms on and 500 ms off).
QByteArray encode(const Job& job);

}  // namespace kalvora::devices::escpos
