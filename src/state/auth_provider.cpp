/*
 * Signs users in and out, and reads and changes their rows in the users table. The row of the
 * signed-in user is cached in _currentUser; the manager checks read that copy, so methods that
 * change this user's row either reload the copy or drop it, then emit changed(). Operations that
 * can be turned down return a Refusal: empty when done, otherwise the Persian sentence to show.
 * Login and recovery each pass their own throttle before they compare a secret.
 */
#include "state/auth_provider.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserList, "kalvora.users")

using namespace kalvora::data;

namespace kalvora::state {

// The initial password is kept after construction because usesInitialPassword() compares against
// it later. The database is held by reference and must outlive the provider.
AuthProvider::AuthProvider(AppDatabase& db, QString initialAdminPassword, QObject* parent)
    : QObject(parent), _db(db), _initialAdminPassword(std::move(initialAdminPassword)) {}

// Lowercase hex of the SHA-256 of the UTF-8 text, 64 characters. Passwords and security answers
// both go through it and are matched by equality, so a change of encoding or digest would make
// every stored hash stop matching.
QString AuthProvider::hashPassword(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool AuthProvider::isManager() const { return _currentUser && _currentUser->role == QLatin1String("manager"); }

// Any existing row, even an inactive one, stops the insert, so repeated calls add nothing.
void AuthProvider::ensureAdminUser() {
  if (!_db.select<User>({}, {}, 1).empty()) return;
  UsersCompanion admin;
  admin.username = QString::fromLatin1(kInitialAdminName);
  admin.passwordHash = hashPassword(_initialAdminPassword);
  admin.role = QStringLiteral("manager");
  _db.insert(admin);
}

// The closure keeps `this` for its reads, so the provider must outlive the query. A failed read is
// logged and onRows is not called, which leaves the receiver with the rows it had.
data::LiveQuery* AuthProvider::watchUsers(QObject* context, std::function<void(std::vector<User>)> onRows) {
  return _db.watch(
      {QStringLiteral("users")},
      [this, onRows = std::move(onRows)] {
        std::vector<User> rows;
        try {
          rows = _db.select<User>();
        } catch (const std::exception& e) {
          qCWarning(lcUserList) << "User list read error:" << e.what();
          return;
        }
        onRows(std::move(rows));
      },
      context);
}

void AuthProvider::setClock(AttemptThrottle::Clock clock) {
  // Copied here and moved only on the next line: moving it twice would hand the second throttle an
  // empty function, which it replaces with the wall clock. Call this before bindSettings(), which
  // may already read the clock.
  _loginThrottle.setClock(clock);
  _recoveryThrottle.setClock(std::move(clock));
}

void AuthProvider::bindSettings(QSettings& settings) {
  // The groups must differ, since a throttle removes its whole group on success: with a shared
  // one, a good login would wipe the recovery count.
  _loginThrottle.bindSettings(settings, QStringLiteral("login_throttle"));
  _recoveryThrottle.bindSettings(settings, QStringLiteral("recovery_throttle"));
}

Refusal AuthProvider::attemptLogin(const QString& username, const QString& password) {
  // An attempt made during the wait is neither checked nor counted. The fifth wrong one in a row
  // starts a wait of 2 seconds.
  if (auto wait = _loginThrottle.refusal()) return wait;
  // Name, hash and active flag are matched in one query, so an unknown name, a wrong password and
  // a deactivated account get the same answer and count alike.
  const auto user = _db.selectSingleOrNull<User>(eq("username", username) && eq("password_hash", hashPassword(password)) &&
                                                 eq("is_active", true));
  if (!user) {
    _loginThrottle.recordFailure();
    return QStringLiteral("نام کاربری یا رمز عبور اشتباه است.");
  }
  _loginThrottle.recordSuccess();
  _currentUser = user;
  emit changed();
  return std::nullopt;
}

bool AuthProvider::usesInitialPassword() {
  if (!isManager()) return false;
  // Read afresh, so a password changed in the database since the row was cached is noticed.
  const auto stored = _db.selectSingleOrNull<User>(eq("id", _currentUser->id));
  return stored && stored->passwordHash == hashPassword(_initialAdminPassword);
}

void AuthProvider::logout() {
  _currentUser.reset();
  emit changed();
}

// Leaving out the user's own id lets an edit keep the current name.
bool AuthProvider::usernameTakenByOther(const QString& username, qint64 id) {
  return !_db.select<User>(eq("username", username) && ne("id", id), {}, 1).empty();
}

Refusal AuthProvider::createUser(const QString& username, const QString& password, const QString& role,
                                 bool isActive) {
  if (!isManager()) return QStringLiteral("فقط مدیر می‌تواند کاربر جدید اضافه کند.");
  // Trimmed before the length and duplicate checks, so "  ab " counts as 2 characters and is
  // refused. The password is taken as typed, spaces included.
  const QString name = username.trimmed();
  if (name.size() < 3) return QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد.");
  if (password.size() < 3) return QStringLiteral("رمز عبور باید حداقل ۳ کاراکتر باشد.");
  if (role != QLatin1String("manager") && role != QLatin1String("user")) return QStringLiteral("نقش کاربر نامعتبر است.");
  if (!_db.select<User>(eq("username", name), {}, 1).empty()) return QStringLiteral("این نام کاربری قبلاً استفاده شده است.");
  UsersCompanion user;
  user.username = name;
  user.passwordHash = hashPassword(password);
  user.role = role;
  user.isActive = isActive;
  _db.insert(user);
  return std::nullopt;
}

// An empty name or role leaves the stored one as it is, while isActive is always written.
Refusal AuthProvider::updateUser(qint64 id, const QString& username, const QString& role, bool isActive) {
  if (!isManager()) return QStringLiteral("فقط مدیر می‌تواند کاربران را ویرایش کند.");
  const User stored = _db.selectSingle<User>(eq("id", id));
  UsersCompanion change;
  const QString name = username.trimmed();
  if (!name.isEmpty()) change.username = name;
  if (!role.isEmpty()) change.role = role;
  change.isActive = isActive;

  if (!name.isEmpty() && usernameTakenByOther(name, id)) return QStringLiteral("این نام کاربری قبلاً استفاده شده است.");

  // The last active manager may be neither deactivated nor demoted.
  const bool wasActiveManager = stored.role == QLatin1String("manager") && stored.isActive;
  // The role the row will have after the edit. With a sole active manager, an empty role and
  // isActive false, it stays "manager", but the deactivation still triggers the search for another
  // one, and the edit is refused.
  const QString newRole = role.isEmpty() ? stored.role : role;
  if (wasActiveManager && (newRole != QLatin1String("manager") || !isActive)) {
    const bool anotherManager =
        !_db.select<User>(eq("role", "manager") && eq("is_active", true) && ne("id", id), {}, 1).empty();
    if (!anotherManager) return QStringLiteral("نمی‌توان آخرین مدیر فعال را غیرفعال یا به کاربر عادی تبدیل کرد.");
  }

  _db.update(eq("id", id), change);
  // Reloaded so that isManager() follows a user's change to their own role at once.
  if (_currentUser && _currentUser->id == id) {
    _currentUser = _db.selectSingle<User>(eq("id", id));
    emit changed();
  }
  return std::nullopt;
}

Refusal AuthProvider::resetUserPassword(qint64 id, const QString& newPassword) {
  if (!isManager()) return QStringLiteral("فقط مدیر می‌تواند رمز کاربران را تغییر دهد.");
  if (newPassword.size() < 3) return QStringLiteral("رمز جدید باید حداقل ۳ کاراکتر باشد.");
  UsersCompanion change;
  change.passwordHash = hashPassword(newPassword);
  _db.update(eq("id", id), change);
  // Managers who reset their own password here are signed out and must log in with the new one.
  if (_currentUser && _currentUser->id == id) {
    _currentUser.reset();
    emit changed();
  }
  return std::nullopt;
}

// With several managers, recovery addresses the active manager with the lowest id that has a
// security question, else the active manager with the lowest id (else any manager).
std::optional<User> AuthProvider::getManagerUser() {
  // Active rows come first, then lower ids. With 1 inactive, 3 active without a question and 5
  // active with one, the order is 3, 5, 1 and the loop picks 5; if 5 had no question, front()
  // would give 3.
  const auto managers = _db.select<User>(eq("role", "manager"), {desc("is_active"), asc("id")});
  if (managers.empty()) return std::nullopt;
  for (const User& u : managers) {
    if (u.isActive && u.securityQuestion && u.securityAnswerHash) return u;
  }
  return managers.front();
}

Refusal AuthProvider::setManagerSecurityQuestion(const QString& question, const QString& answer,
                                                 const QString& currentPassword) {
  if (!isManager()) return QStringLiteral("فقط مدیر سیستم می‌تواند سؤال امنیتی را تنظیم کند.");
  const User user = _db.selectSingle<User>(eq("id", _currentUser->id));
  if (hashPassword(currentPassword) != user.passwordHash) return QStringLiteral("رمز عبور فعلی اشتباه است.");
  const QString q = question.trimmed();
  const QString a = answer.trimmed();
  if (q.isEmpty() || a.isEmpty()) return QStringLiteral("سؤال و پاسخ امنیتی نمی‌توانند خالی باشند.");
  UsersCompanion change;
  change.securityQuestion = q;
  // Hashed after trimming, as recovery does with the typed answer: spaces around it do not matter,
  // but letter case does.
  change.securityAnswerHash = hashPassword(a);
  _db.update(eq("id", user.id), change);
  return std::nullopt;
}

// A missing or blank name, or a missing or empty password, leaves that part unchanged. The current
// password is checked against the stored row, not the cached one.
Refusal AuthProvider::changeManagerCredentials(const QString& currentPassword,
                                               const std::optional<QString>& newUsername,
                                               const std::optional<QString>& newPassword) {
  if (!isManager()) return QStringLiteral("فقط مدیر سیستم می‌تواند این بخش را تغییر دهد.");
  const User user = _db.selectSingle<User>(eq("id", _currentUser->id));
  if (hashPassword(currentPassword) != user.passwordHash) return QStringLiteral("رمز عبور فعلی اشتباه است.");
  UsersCompanion change;
  const QString name = newUsername ? newUsername->trimmed() : QString();
  if (!name.isEmpty()) change.username = name;
  if (newPassword && !newPassword->isEmpty()) change.passwordHash = hashPassword(*newPassword);
  if (!name.isEmpty() && usernameTakenByOther(name, user.id)) return QStringLiteral("این نام کاربری قبلاً استفاده شده است.");
  _db.update(eq("id", user.id), change);
  _currentUser = _db.selectSingle<User>(eq("id", user.id));
  emit changed();
  return std::nullopt;
}

// Needs no signed-in user: the answer stands in for the password. Only a wrong answer counts as a
// failure; a missing manager or question returns before the comparison.
Refusal AuthProvider::resetManagerPasswordWithAnswer(const QString& answer, const QString& newPassword) {
  if (auto wait = _recoveryThrottle.refusal()) return wait;
  const auto manager = getManagerUser();
  if (!manager) return QStringLiteral("کاربر مدیر در سیستم تعریف نشده است.");
  if (!manager->securityQuestion || !manager->securityAnswerHash) return QStringLiteral("سؤال امنیتی برای مدیر تنظیم نشده است.");
  if (hashPassword(answer.trimmed()) != *manager->securityAnswerHash) {
    _recoveryThrottle.recordFailure();
    return QStringLiteral("پاسخ امنیتی اشتباه است.");
  }
  _recoveryThrottle.recordSuccess();
  if (newPassword.isEmpty()) return QStringLiteral("رمز جدید را وارد کنید.");
  UsersCompanion change;
  change.passwordHash = hashPassword(newPassword);
  _db.update(eq("id", manager->id), change);
  // Ends the session only if it belongs to the manager whose password was replaced; another user
  // stays signed in.
  if (_currentUser && _currentUser->id == manager->id) {
    _currentUser.reset();
    emit changed();
  }
  return std::nullopt;
}

}  // namespace kalvora::state
