// Reads a receipt printer's byte stream back, as a printer would: the commands the program sends
// (initialise, raster bands, feed, cut, drawer pulse) and the picture the bands make. Anything
// else in the stream is an error, named with its offset.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "devices/escpos.h"

struct ReceiptStream {
  bool initialised = false;
  kalvora::devices::escpos::Raster picture;
  int bands = 0;
  int fed = 0;
  std::optional<int> cut;     // GS V's mode
  std::optional<int> drawer;  // ESC p's pin
  QString error;              // empty when every byte was understood
};

inline ReceiptStream readReceiptStream(const QByteArray& s) {
  ReceiptStream r;
  const auto byte = [&](qsizetype i) { return i < s.size() ? int(static_cast<unsigned char>(s[i])) : -1; };
  const auto fail = [&](qsizetype at, const char* what) {
    r.error = QStringLiteral("%1 at byte %2").arg(QLatin1String(what)).arg(at);
    return r;
  };
  qsizetype i = 0;
  while (i < s.size()) {
    const int c = byte(i), d = byte(i + 1);
    if (c == 0x1B && d == '@') {
      if (i != 0) return fail(i, "initialise not first");
      r.initialised = true;
      i += 2;
    } else if (c == 0x1D && d == 'v' && byte(i + 2) == '0') {
      if (byte(i + 3) != 0) return fail(i, "raster mode not normal");
      const int rowBytes = byte(i + 4) | (byte(i + 5) << 8), rows = byte(i + 6) | (byte(i + 7) << 8);
      if (rowBytes <= 0 || rows <= 0 || i + 8 + qsizetype(rowBytes) * rows > s.size()) return fail(i, "raster band cut short");
      if (r.bands > 0 && rowBytes != r.picture.bytesPerRow()) return fail(i, "bands of different widths");
      r.picture.width = rowBytes * 8;
      r.picture.bits.append(s.mid(i + 8, qsizetype(rowBytes) * rows));
      r.picture.height += rows;
      ++r.bands;
      i += 8 + qsizetype(rowBytes) * rows;
    } else if (c == 0x1B && d == 'd' && byte(i + 2) >= 0) {
      r.fed += byte(i + 2);
      i += 3;
    } else if (c == 0x1D && d == 'V' && byte(i + 2) >= 0) {
      r.cut = byte(i + 2);
      i += 3;
    } else if (c == 0x1B && d == 'p' && byte(i + 4) >= 0) {
      r.drawer = byte(i + 2);
      i += 5;
    } else {
      return fail(i, "unknown command");
    }
  }
  return r;
}
