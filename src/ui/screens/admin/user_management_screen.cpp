/*
 * Lists the user accounts and opens dialogs to add a user, edit one or change a password. Two
 * stacks decide what shows: the outer one depends on whether the provider reports a manager and is
 * set again on its changed signal, the inner one on whether a list has arrived and has entries.
 * The watch callback replaces _users and redraws the table. The dialogs are handed the provider,
 * and no code here edits single entries of the list.
 */
#include "ui/screens/admin/user_management_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "state/auth_provider.h"
#include "ui/icons.h"
#include "ui/screens/admin/user_form_dialog.h"
#include "ui/screens/admin/user_password_dialog.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

namespace {

QLabel* centredText(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setProperty("role", "refusal");
  return label;
}

// The button has no text, so the tip also serves as its accessible name for screen readers.
QPushButton* iconButton(IconKind kind, const QString& tip, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(makeIcon(kind, QColor(0x19, 0x76, 0xD2)), QString(), parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setProperty("variant", "text");
  b->setIconSize(QSize(20, 20));
  return b;
}

}  // namespace

UserManagementScreen::UserManagementScreen(state::AuthProvider& auth, QWidget* parent) : QWidget(parent), _auth(auth) {
  setObjectName(QStringLiteral("userManagementScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("مدیریت کاربران"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] { emit backRequested(); });

  // _rebuild picks by index, so the refusal text has to stay at 0 and the manager page at 1.
  _pages = new QStackedWidget(frame);
  _pages->addWidget(centredText(QStringLiteral("فقط مدیر سیستم می‌تواند کاربران را مدیریت کند."),
                                QStringLiteral("notManagerText"), _pages));

  _managerPage = new QWidget(_pages);
  auto* layout = new QVBoxLayout(_managerPage);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(12);
  auto* addRow = new QHBoxLayout();
  addRow->addStretch(1);  // the button sits at the left edge of a right-to-left row
  auto* add = new QPushButton(makeIcon(IconKind::PersonAdd, Qt::white), QStringLiteral("افزودن کاربر جدید"), _managerPage);
  add->setObjectName(QStringLiteral("addUserButton"));
  connect(add, &QPushButton::clicked, this, &UserManagementScreen::_openAdd);
  addRow->addWidget(add);
  layout->addLayout(addRow);

  // _showUsers relies on the order in which the pages are added: waiting 0, no users 1, table 2.
  // The first page added is the current one, so the spinner shows until the first list comes.
  _listPages = new QStackedWidget(_managerPage);
  auto* waiting = new QWidget(_listPages);
  auto* waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(new BusyIndicator(36), 0, Qt::AlignCenter);
  _listPages->addWidget(waiting);
  _listPages->addWidget(centredText(QStringLiteral("هیچ کاربری در سیستم ثبت نشده است."), QStringLiteral("noUsersText"), _listPages));
  _table = new QTableWidget(0, 5, _listPages);
  _table->setObjectName(QStringLiteral("usersTable"));
  _table->setHorizontalHeaderLabels({QStringLiteral("ردیف"), QStringLiteral("نام کاربری"), QStringLiteral("نقش"),
                                     QStringLiteral("وضعیت"), QStringLiteral("عملیات")});
  _table->verticalHeader()->setVisible(false);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  
  // The five columns share the width, but none goes under 90, so with less than 450 pixels of room
  // the table scrolls sideways.
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  _table->horizontalHeader()->setMinimumSectionSize(90);
  
  _table->verticalHeader()->setDefaultSectionSize(48);
  _listPages->addWidget(_table);
  layout->addWidget(_listPages, 1);
  _pages->addWidget(_managerPage);
  frame->body()->addWidget(_pages);

  // The list follows the accounts, whatever screen or dialog wrote them.
  _auth.watchUsers(this, [this](std::vector<data::User> users) {
    // The new list replaces the old one whole. The flag tells an empty list from one that has not
    // come yet.
    _users = std::move(users);
    _usersArrived = true;
    _showUsers();
  });
  // The manager check is repeated on each change, so the list gives way to the refusal text once
  // the provider no longer reports a manager.
  connect(&_auth, &state::AuthProvider::changed, this, &UserManagementScreen::_rebuild);
  _rebuild();
}

QWidget* UserManagementScreen::openDialog() const { return _dialog; }

void UserManagementScreen::_rebuild() { _pages->setCurrentIndex(_auth.isManager() ? 1 : 0); }

void UserManagementScreen::_showUsers() {
  if (!_usersArrived) {
    _listPages->setCurrentIndex(0);
    return;
  }
  if (_users.empty()) {
    _listPages->setCurrentIndex(1);
    return;
  }
  // Rows beyond the new count are removed with their cells. The rest are refilled below, where
  // setItem and setCellWidget delete what they replace.
  _table->setRowCount(int(_users.size()));
  for (int row = 0; row < int(_users.size()); ++row) {
    const data::User& user = _users[size_t(row)];
    // Row 0 is numbered 1, in Persian digits; the number is the place in the list, not the user's
    // id. The four texts fill columns 0 to 3, leaving 4 for the buttons.
    const QStringList cells = {core::toPersianDigits(QString::number(row + 1)), user.username,
                               user.role == QLatin1String("manager") ? QStringLiteral("مدیر") : QStringLiteral("کاربر"),
                               user.isActive ? QStringLiteral("فعال") : QStringLiteral("غیرفعال")};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignCenter);
      _table->setItem(row, c, item);
    }
    auto* actions = new QWidget(_table);
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(4);
    auto* edit = iconButton(IconKind::Edit, QStringLiteral("ویرایش کاربر"), QStringLiteral("editUserButton_%1").arg(row), actions);
    auto* reset = iconButton(IconKind::LockReset, QStringLiteral("تغییر رمز کاربر"), QStringLiteral("resetPasswordButton_%1").arg(row), actions);
    // user is captured by value, because the next list replaces _users and a reference into it
    // would dangle. The dialog thus starts from the values shown in this row.
    connect(edit, &QPushButton::clicked, this, [this, user] { _openEdit(user); });
    connect(reset, &QPushButton::clicked, this, [this, user] { _openPassword(user); });
    actionsLayout->addStretch(1);
    actionsLayout->addWidget(edit);
    actionsLayout->addWidget(reset);
    actionsLayout->addStretch(1);
    _table->setCellWidget(row, 4, actions);
  }
  _listPages->setCurrentIndex(2);
}

// The argument must really be a QDialog, as the cast isn't checked. open() shows it modal to its
// window and returns at once. The dialog is deleted when it closes, so it must be created with
// new, and callers must not keep the raw pointer.
void UserManagementScreen::_showDialog(QWidget* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  _dialog = dialog;
  static_cast<QDialog*>(dialog)->open();
}

void UserManagementScreen::_openAdd() { _showDialog(new UserFormDialog(_auth, std::nullopt, this)); }
void UserManagementScreen::_openEdit(const data::User& user) { _showDialog(new UserFormDialog(_auth, user, this)); }
void UserManagementScreen::_openPassword(const data::User& user) { _showDialog(new UserPasswordDialog(_auth, user, this)); }

}  // namespace kalvora::ui
