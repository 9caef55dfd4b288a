// AdminForgotPasswordScreen: sets a new manager password for whoever answers the manager's
// security question; opened from the login screen.
#pragma once

#include <QWidget>
#include <optional>

#include "data/records.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FormField;
class ScreenFrame;

class AdminForgotPasswordScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Page { Loading, NoManager, NoQuestion, Form };

  explicit AdminForgotPasswordScreen(state::AuthProvider& auth, QWidget* parent = nullptr);

  Page page() const { return _page; }
  bool isBusy() const { return _busy; }
  QString errorText() const;

 signals:
  // Back to the login screen: asked for, or after a successful reset.
  void backRequested();

 private:
  void _readManager();
  void _reset();
  void _setBusy(bool busy);
  void _setError(const QString& text);
  QWidget* _buildForm(QWidget* parent);

  state::AuthProvider& _auth;
  Page _page = Page::Loading;
  bool _busy = false;
  ScreenFrame* _frame;
  QStackedWidget* _pages;
  QLabel* _question = nullptr;
  QLabel* _managerName = nullptr;
  FormField* _answer = nullptr;
  FormField* _password = nullptr;
  FormField* _repeat = nullptr;
  QLabel* _error = nullptr;
  QPushButton* _confirm = nullptr;
  BusyIndicator* _confirmBusy = nullptr;
};

}  // namespace kalvora::ui
