// RootScreen: the login screen while nobody is logged in, the home with its navigation stack
// afterwards; switches whenever AuthProvider changes.
#pragma once

#include <QPointer>
#include <QStackedWidget>

#include "ui/widgets/navigation_stack.h"

namespace kalvora::app {

class AppServices;

class RootScreen : public QStackedWidget {
  Q_OBJECT
 public:
  explicit RootScreen(AppServices& services, QWidget* parent = nullptr);

  bool showsLogin() const;
  ui::NavigationStack* navigation() const { return _navigation; }

 private:
  void _rebuild();

  AppServices& _services;
  QPointer<ui::NavigationStack> _navigation;
  bool _loggedIn = false;
  bool _built = false;
};

}  // namespace kalvora::app
