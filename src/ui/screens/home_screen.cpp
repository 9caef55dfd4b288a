/*
 * Builds a plain page with a logout button in the frame's bar and a centred greeting for the
 * current user.
 */
#include "ui/screens/home_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/auth_provider.h"
#include "ui/icons.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

HomeScreen::HomeScreen(state::AuthProvider& auth, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("Kalvora"), this);
  outer->addWidget(frame);

  auto* logout = new QPushButton(makeIcon(IconKind::Logout, QColor(0x19, 0x76, 0xD2)), QStringLiteral("خروج از حساب"), frame);
  logout->setObjectName(QStringLiteral("logoutButton"));
  logout->setProperty("variant", "text");
  frame->addBarWidget(logout);
  // The click goes straight to the provider; this screen does nothing itself on logout.
  connect(logout, &QPushButton::clicked, &auth, &state::AuthProvider::logout);

  QString who;
  // Read once, while the screen is built, so a later change of user does not alter the greeting.
  // With no user the name stays empty and the greeting ends after its comma.
  if (auth.currentUser()) who = auth.currentUser()->username;
  auto* welcome = new QLabel(QStringLiteral("خوش آمدید، %1").arg(who), frame);
  welcome->setObjectName(QStringLiteral("welcomeText"));
  welcome->setAlignment(Qt::AlignCenter);
  QFont f = welcome->font();
  f.setPointSizeF(16);
  welcome->setFont(f);
  // Equal stretches above and below keep the greeting in the middle of the page's height.
  frame->body()->addStretch(1);
  frame->body()->addWidget(welcome);
  frame->body()->addStretch(1);
}

}  // namespace kalvora::ui
