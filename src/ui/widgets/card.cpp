#include "ui/widgets/card.h"

#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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

  static int padFor(qreal ratio) { return qCeil(kBlur * ratio); }

  // The card's outline filled with the shadow's colour and blurred, `padFor` pixels bigger on
  // every side than the card.
  static QImage shadowOf(const QPixmap& source, qreal ratio) {
    const int pad = padFor(ratio);
    QImage mask(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
      QPixmap plain = source;
      plain.setDevicePixelRatio(1);
      QPainter p(&mask);
      p.drawPixmap(pad, pad, plain);
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(mask.rect(), QColor(0, 0, 0, 50));
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(mask));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(kBlur * ratio);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    scene.render(&p, QRectF(shadow.rect()), QRectF(mask.rect()));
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
