#include "ui/widgets/card.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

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
