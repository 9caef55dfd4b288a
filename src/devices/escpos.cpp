/*
 * Turns an image into one-bit dots and wraps those dots in printer commands. rasterOf decides
 * black or white for each pixel, and encode copies the packed rows straight into the stream, so
 * both must agree on the layout: rows of whole bytes, highest bit leftmost. encode keeps no state
 * between jobs; each stream starts by resetting the printer.
 */
#include "devices/escpos.h"

#include <algorithm>

namespace kalvora::devices::escpos {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

// Low byte first, as the raster command expects: 300 goes out as 0x2C 0x01.
void appendWord(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

}  // namespace

bool Raster::dot(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  // For x = 10 this is the second byte of the row (10 / 8 = 1), and the shift is 7 - 2 = 5.
  const auto byte = static_cast<unsigned char>(bits.at(qsizetype(y) * bytesPerRow() + x / 8));
  return (byte >> (7 - x % 8)) & 1;
}

void Raster::setDot(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // A raster given only its width and height has no bytes yet, so room is made on the first write,
  // before the reference below is taken. New bytes are zero, which is white.
  if (bits.size() < qsizetype(height) * bytesPerRow()) bits.resize(qsizetype(height) * bytesPerRow(), '\0');
  char& byte = bits[qsizetype(y) * bytesPerRow() + x / 8];
  const char mask = char(1 << (7 - x % 8));
  byte = black ? char(byte | mask) : char(byte & ~mask);
}

Raster rasterOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Raster r;
  r.width = argb.width();
  r.height = argb.height();
  r.bits = QByteArray(qsizetype(r.height) * r.bytesPerRow(), '\0');
  for (int y = 0; y < r.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    char* out = r.bits.data() + qsizetype(y) * r.bytesPerRow();
    for (int x = 0; x < r.width; ++x) {
      const QRgb p = line[x];
      // Grey as the eye weighs it, over white paper where the pixel is see-through.
      const int alpha = qAlpha(p);
      const int grey = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
      // The paper's 255 fills in for what the pixel lets through. Pure black at alpha 128 gives
      // 127 and prints; at alpha 127 it gives 128 and does not.
      const int onPaper = (grey * alpha + 255 * (255 - alpha)) / 255;
      if (onPaper < 128) out[x / 8] = char(out[x / 8] | (1 << (7 - x % 8)));
    }
  }
  return r;
}

QByteArray encode(const Job& job) {
  QByteArray out;
  out.append(kEsc).append('@');
  const Raster& p = job.picture;
  const int rowBytes = p.bytesPerRow();
  // A picture 300 rows high goes out as bands of 128, 128 and 44, each with its own header. An
  // empty picture has no row bytes and sends no band, which leaves a job that only opens the
  // drawer.
  for (int top = 0; top < p.height && rowBytes > 0; top += kBandRows) {
    const int rows = std::min(kBandRows, p.height - top);
    out.append(kGs).append('v').append('0').append('\0');
    appendWord(out, rowBytes);
    appendWord(out, rows);
    out.append(p.bits.constData() + qsizetype(top) * rowBytes, qsizetype(rows) * rowBytes);
  }
  // The count travels in one byte, so more than 255 lines would wrap round to a small number.
  if (job.feedLines > 0) out.append(kEsc).append('d').append(char(std::min(job.feedLines, 255)));
  if (job.cut) out.append(kGs).append('V').append('\1');
  // The two times are counted in steps of 2 ms: 25 is 50 ms on, 250 is 500 ms off.
  if (job.drawer) out.append(kEsc).append('p').append(char(*job.drawer)).append(char(25)).append(char(250));
  return out;
}

}  // namespace kalvora::devices::escpos
