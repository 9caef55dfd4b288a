#include "ui/widgets/card.h"

#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace kalvora::ui {
namespace {

// The card's soft shadow, 4 px below it, blurred over 18 px. The shadow depends only on the card's
// outline, so it is made once per size and reused for every paint after that (a caret blinking or
// a key typed in one of the card's fields repaints the card). Along a straight side the shadow is
// the same all the way, so only a small card is blurred — the real one's corners with one pixel
// of each side between them — and its sides are stretched to the card's length when drawn.
class CardShadow : public QGraphicsEffect {
 public:
  explicit CardShadow(QObject* parent) : QGraphicsEffect(parent) {}

  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.united(rect.translated(0, kOffsetY).adjusted(-kBlur, -kBlur, kBlur, kBlur));
  }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    const qreal ratio = source.devicePixelRatio();
    if (_shadow.isNull() || source.size() != _shadowOf || !qFuzzyCompare(ratio, _ratio)) {
      _shadow = QPixmap::fromImage(shadowOf(source, ratio, &_sides));
      _shadowOf = source.size();
      _ratio = ratio;
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    const int pad = padFor(ratio);
    const QRect target(offset + QPoint(-pad, qRound(kOffsetY * ratio) - pad), source.size() + QSize(2 * pad, 2 * pad));
    qDrawBorderPixmap(painter, target, _sides, _shadow, _shadow.rect(), _sides);
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(restore);
  }

 private:
  static constexpr int kBlur = 18;
  static constexpr int kOffsetY = 4;
  static constexpr int kShadowAlpha = 50;
  static constexpr int kCornerRoom = 24;  // more than the card's rounded corner (14 px) and its border

  static int padFor(qreal ratio) { return qCeil(kBlur * ratio); }

  // One pass of a moving-window box blur of `radius` over a w×h plane of bytes, from `in` into
  // `out`, along the rows or down the columns. The columns are walked row by row (a running sum
  // per column), so both directions read memory in order; the division is a multiplication.
  // Three passes come close to a Gaussian blur and cost the same however wide the blur.
  static void boxPass(const uchar* in, uchar* out, int w, int h, int radius, bool down) {
    const int width = 2 * radius + 1;
    const int scale = (65536 + width / 2) / width;
    const auto average = [scale](int sum) { return uchar(std::min(255, (sum * scale + 32768) >> 16)); };
    if (!down) {
      for (int y = 0; y < h; ++y) {
        const uchar* row = in + qsizetype(y) * w;
        uchar* to = out + qsizetype(y) * w;
        int sum = 0;
        for (int x = 0; x <= radius && x < w; ++x) sum += row[x];
        for (int x = 0; x < w; ++x) {
          to[x] = average(sum);
          if (x + radius + 1 < w) sum += row[x + radius + 1];
          if (x - radius >= 0) sum -= row[x - radius];
        }
      }
      return;
    }
    std::vector<int> sums(w, 0);
    for (int y = 0; y <= radius && y < h; ++y)
      for (int x = 0; x < w; ++x) sums[x] += in[qsizetype(y) * w + x];
    for (int y = 0; y < h; ++y) {
      uchar* to = out + qsizetype(y) * w;
      for (int x = 0; x < w; ++x) to[x] = average(sums[x]);
      if (y + radius + 1 < h) {
        const uchar* add = in + qsizetype(y + radius + 1) * w;
        for (int x = 0; x < w; ++x) sums[x] += add[x];
      }
      if (y - radius >= 0) {
        const uchar* drop = in + qsizetype(y - radius) * w;
        for (int x = 0; x < w; ++x) sums[x] -= drop[x];
      }
    }
  }

  // The shadow of the card's outline, `padFor` pixels bigger on every side than the card, made of
  // a small card where the real one is long enough: its corners as they are and one pixel of each
  // side between them. `sides` tells the corners' size in the shadow, for stretching it back.
  // Only the outline's coverage is blurred (one byte a pixel), not its colours.
  static QImage shadowOf(const QPixmap& source, qreal ratio, QMargins* sides) {
    const int pad = padFor(ratio);
    // Far enough in from every side to be past the rounded corner and the blur's reach.
    const int corner = 2 * pad + qCeil(kCornerRoom * ratio);
    const auto slices = [corner](int length) {
      // (from, to) pieces of the card along one direction, and the small card's length.
      std::vector<std::pair<int, int>> pieces;
      if (length > 2 * corner + 1) pieces = {{0, corner}, {length / 2, length / 2 + 1}, {length - corner, length}};
      else pieces = {{0, length}};
      return pieces;
    };
    const auto across = slices(source.width()), down = slices(source.height());
    const auto lengthOf = [](const std::vector<std::pair<int, int>>& pieces) {
      int n = 0;
      for (const auto& [from, to] : pieces) n += to - from;
      return n;
    };
    QImage coverage(lengthOf(across) + 2 * pad, lengthOf(down) + 2 * pad, QImage::Format_Alpha8);
    coverage.fill(0);
    {
      QPixmap plain = source;
      plain.setDevicePixelRatio(1);
      QPainter p(&coverage);
      int y = pad;
      for (const auto& [top, bottom] : down) {
        int x = pad;
        for (const auto& [left, right] : across) {
          p.drawPixmap(x, y, plain, left, top, right - left, bottom - top);
          x += right - left;
        }
        y += bottom - top;
      }
    }
    const int sideX = across.size() > 1 ? pad + corner : 0, sideY = down.size() > 1 ? pad + corner : 0;
    *sides = QMargins(sideX, sideY, sideX, sideY);
    // Three box passes of this radius spread as far as the blur's radius does.
    const int radius = std::max(1, qRound(kBlur * ratio / 3));
    const int w = coverage.width(), h = coverage.height();
    std::vector<uchar> a(std::size_t(w) * h), b(a.size());
    for (int y = 0; y < h; ++y) std::copy_n(coverage.constScanLine(y), w, a.begin() + qsizetype(y) * w);
    for (int pass = 0; pass < 3; ++pass) {
      boxPass(a.data(), b.data(), w, h, radius, false);
      boxPass(b.data(), a.data(), w, h, radius, true);
    }

    QImage shadow(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
      const uchar* in = a.data() + qsizetype(y) * w;
      auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
      // Black at 50 of 255 where the card covers fully; premultiplied, black is the alpha alone.
      for (int x = 0; x < w; ++x) out[x] = QRgb((in[x] * kShadowAlpha + 127) / 255) << 24;
    }
    return shadow;
  }

  QPixmap _shadow;
  QMargins _sides;
  QSize _shadowOf;
  qreal _ratio = 1;
};

}  // namespace

QFrame* makeCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("card"));
  card->setGraphicsEffect(new CardShadow(card));
  return card;
}

QFrame* makeTitledCard(const QString& title, QWidget* parent, QVBoxLayout** body) {
  QFrame* card = makeCard(parent);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(8);
  auto* heading = new QLabel(title, card);
  heading->setProperty("role", "cardTitle");
  layout->addWidget(heading);
  *body = layout;
  return card;
}

}  // namespace kalvora::ui
