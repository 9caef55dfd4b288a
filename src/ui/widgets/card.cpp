#include "ui/widgets/card.h"

#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kalvora::ui {
namespace {

// The card's soft shadow, 4 px below it, blurred over 18 px. Blurring is the costly part, and the
// shadow depends only on the card's outline, so it is blurred once per size and reused for every
// paint after that (a caret blinking or a key typed in one of the card's fields repaints the card).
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
      _shadow = shadowOf(source, ratio);
      _shadowOf = source.size();
      _ratio = ratio;
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    const int pad = padFor(ratio);
    painter->drawImage(offset + QPoint(-pad, qRound(kOffsetY * ratio) - pad), _shadow);
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(restore);
  }

 private:
  static constexpr int kBlur = 18;
  static constexpr int kOffsetY = 4;
  static constexpr int kShadowAlpha = 50;

  static int padFor(qreal ratio) { return qCeil(kBlur * ratio); }

  // Three passes of a moving-window box blur along one line of `n` values `step` apart: close to
  // a Gaussian blur, and as cheap for a wide blur as for a narrow one.
  static void boxBlurLine(uchar* line, int n, int step, int radius, std::vector<int>& scratch) {
    scratch.resize(n);
    const int width = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < n; ++i) scratch[i] = line[i * step];
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? scratch[i] : 0;
      for (int i = 0; i < n; ++i) {
        line[i * step] = uchar((sum + width / 2) / width);
        const int in = i + radius + 1, out = i - radius;
        sum += (in < n ? scratch[in] : 0) - (out >= 0 ? scratch[out] : 0);
      }
    }
  }

  // The card's outline in the shadow's colour, blurred, `padFor` pixels bigger on every side
  // than the card. Only the outline's coverage is blurred (one byte a pixel), not its colours.
  static QImage shadowOf(const QPixmap& source, qreal ratio) {
    const int pad = padFor(ratio);
    QImage coverage(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_Alpha8);
    coverage.fill(0);
    {
      QPixmap plain = source;
      plain.setDevicePixelRatio(1);
      QPainter p(&coverage);
      p.drawPixmap(pad, pad, plain);
    }
    // Three box passes of this radius spread as far as the blur's radius does.
    const int radius = std::max(1, qRound(kBlur * ratio / 3));
    const int w = coverage.width(), h = coverage.height();
    const qsizetype stride = coverage.bytesPerLine();
    uchar* bits = coverage.bits();
    std::vector<int> scratch;
    for (int y = 0; y < h; ++y) boxBlurLine(bits + y * stride, w, 1, radius, scratch);
    for (int x = 0; x < w; ++x) boxBlurLine(bits + x, h, int(stride), radius, scratch);

    QImage shadow(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
      const uchar* in = coverage.constScanLine(y);
      auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
      // Black at 50 of 255 where the card covers fully; premultiplied, black is the alpha alone.
      for (int x = 0; x < w; ++x) out[x] = QRgb((in[x] * kShadowAlpha + 127) / 255) << 24;
    }
    return shadow;
  }

  QImage _shadow;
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
