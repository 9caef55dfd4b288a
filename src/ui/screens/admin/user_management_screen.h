// UserManagementScreen: the manager's list of user accounts with add, edit and password dialogs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "data/records.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class UserManagementScreen : public QWidget {
  Q_OBJECT
 public:
  explicit UserManagementScreen(state::AuthProvider& auth, QWidget* parent = nullptr);

  QTableWidget* table() const { return _table; }
  // The dialog opened last, while it is open (for tests).
  QWidget* openDialog() const;

 signals:
  void backRequested();

 private:
  void _rebuild();
  void _showUsers();
  void _openAdd();
  void _openEdit(const data::User& user);
  void _openPassword(const data::User& user);
  void _showDialog(QWidget* dialog);

  state::AuthProvider& _auth;
  std::vector<data::User> _users;
  bool _usersArrived = false;
  QStackedWidget* _pages;
  QWidget* _managerPage;
  QStackedWidget* _listPages;
  QTableWidget* _table;
  // Cleared by Qt when the dialog goes, also while this screen itself is being destroyed.
  QPointer<QWidget> _dialog;
};

}  // namespace kalvora::ui
