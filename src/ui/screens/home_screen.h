// HomeScreen: the page shown after login until the dashboard takes its place.
#pragma once

#include <QWidget>

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(state::AuthProvider& auth, QWidget* parent = nullptr);
};

}  // namespace kalvora::ui
