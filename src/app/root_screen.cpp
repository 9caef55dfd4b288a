#include "app/root_screen.h"

#include "app/app_services.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/login_screen.h"
#include "ui/widgets/navigation_stack.h"

namespace kalvora::app {

RootScreen::RootScreen(AppServices& services, QWidget* parent) : QStackedWidget(parent), _services(services) {
  setObjectName(QStringLiteral("rootScreen"));
  setLayoutDirection(Qt::RightToLeft);
  connect(&_services.auth(), &state::AuthProvider::changed, this, &RootScreen::_rebuild);
  _rebuild();
}

bool RootScreen::showsLogin() const { return qobject_cast<ui::LoginScreen*>(currentWidget()) != nullptr; }

void RootScreen::_rebuild() {
  const bool loggedIn = _services.auth().currentUser().has_value();
  // A refresh of the logged-in user (a changed name or role) keeps the open screens.
  if (_built && loggedIn == _loggedIn) return;
  _built = true;
  _loggedIn = loggedIn;

  QWidget* next = nullptr;
  if (loggedIn) {
    _navigation = new ui::NavigationStack(new ui::HomeScreen(_services.auth()), this);
    next = _navigation;
  } else {
    auto* login = new ui::LoginScreen(_services.auth(), this);
    // Password recovery arrives with the administrator screens.
    login->findChild<QWidget*>(QStringLiteral("forgotPasswordButton"))->setEnabled(false);
    next = login;
  }
  while (count() > 0) {
    QWidget* old = widget(0);
    removeWidget(old);
    old->deleteLater();
  }
  addWidget(next);
  setCurrentWidget(next);
  if (!loggedIn) next->setFocus(Qt::OtherFocusReason);
}

}  // namespace kalvora::app
