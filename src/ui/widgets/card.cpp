#include "ui/widgets/card.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>

namespace kalvora::ui {

QFrame* makeCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("card"));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 50));
  card->setGraphicsEffect(shadow);
  return card;
}

}  // namespace kalvora::ui
