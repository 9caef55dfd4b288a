/*
 * Shows a message in a centred card, with buttons for what the user can do next. The constructor
 * builds the whole screen and ties each button to a callback from the caller or, for the last one,
 * to closing the window.
 */
#include "app/db_blocked_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::app {

DbBlockedScreen::DbBlockedScreen(const QString& message, std::function<void()> onRetry, QWidget* parent,
                                 std::function<void()> onElsewhere)
    : QWidget(parent) {
  setObjectName(QStringLiteral("dbBlockedScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ui::ScreenFrame(QStringLiteral("باز کردن پایگاه داده"), this);
  outer->addWidget(frame);

  auto* card = ui::makeCard(frame);
  card->setMaximumWidth(560);
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(12);

  _message = new QLabel(message, card);
  _message->setObjectName(QStringLiteral("blockedMessage"));
  _message->setWordWrap(true);
  // In a right-to-left layout Qt mirrors AlignRight to the left; AlignAbsolute keeps the text on
  // the right.
  _message->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _message->setStyleSheet(QStringLiteral("color: #37474F; font-size: 12pt; line-height: 150%;"));
  col->addWidget(_message);

  // An empty callback means no button, so the caller chooses which actions are offered. The test
  // must come before the move into the lambda.
  if (onRetry) {
    auto* retry = new QPushButton(QStringLiteral("تلاش دوباره"), card);
    retry->setObjectName(QStringLiteral("retryButton"));
    col->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
  }
  if (onElsewhere) {
    auto* elsewhere = new QPushButton(QStringLiteral("انتخاب محل دیگری برای دفتر"), card);
    elsewhere->setObjectName(QStringLiteral("elsewhereButton"));
    elsewhere->setProperty("variant", "outlined");
    col->addWidget(elsewhere);
    connect(elsewhere, &QPushButton::clicked, this, [onElsewhere = std::move(onElsewhere)] { onElsewhere(); });
  }
  auto* close = new QPushButton(QStringLiteral("بستن برنامه"), card);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setProperty("variant", "outlined");
  col->addWidget(close);
  // Closes the top-level window that holds this screen, not just the screen.
  connect(close, &QPushButton::clicked, this, [this] { window()->close(); });

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  // The card gets 10 of 12 parts until it reaches its 560 pixel limit: a 600 pixel row gives it
  // about 500, and beyond about 672 the side stretches take the rest.
  row->addWidget(card, 10);
  row->addStretch(1);
  frame->body()->addStretch(1);
  frame->body()->addLayout(row);
  frame->body()->addStretch(1);
}

QString DbBlockedScreen::message() const { return _message->text(); }

}  // namespace kalvora::app
