// AuthProvider: who is logged in, the login check and every change to the "users" table.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"
#include "state/attempt_throttle.h"

class QSettings;

namespace kalvora::state {

using Refusal = std::optional<QString>;  // nothing on success, a Persian sentence on refusal

class AuthProvider : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kInitialAdminName = "admin";

  // `initialAdminPassword` is the password of the administrator created in an empty database.
  AuthProvider(data::AppDatabase& db, QString initialAdminPassword, QObject* parent = nullptr);

  static QString hashPassword(const QString& text);

  // The clock of the login and recovery throttles; tests give their own.
  void setClock(AttemptThrottle::Clock clock);
  // Keeps the login and recovery throttles in the program's settings, so a restart does not
  // forget the wrong attempts. `settings` must outlive this object.
  void bindSettings(QSettings& settings);

  const std::optional<data::User>& currentUser() const { return _currentUser; }
  bool isManager() const;

  // Each operation throws data::DataError when the database fails.
  void ensureAdminUser();
  // Nothing on success; otherwise the Persian reason: wrong name or password, or, after five
  // wrong attempts in a row, the seconds to wait before the next attempt is even checked.
  Refusal attemptLogin(const QString& username, const QString& password);
  bool login(const QString& username, const QString& password) { return !attemptLogin(username, password); }
  void logout();
  Refusal createUser(const QString& username, const QString& password, const QString& role, bool isActive);
  Refusal updateUser(qint64 id, const QString& username, const QString& role, bool isActive);
  Refusal resetUserPassword(qint64 id, const QString& newPassword);
  std::optional<data::User> getManagerUser();
  Refusal setManagerSecurityQuestion(const QString& question, const QString& answer, const QString& currentPassword);
  Refusal changeManagerCredentials(const QString& currentPassword, const std::optional<QString>& newUsername,
                                   const std::optional<QString>& newPassword);
  // Throttled like the login: wrong answers in a row make the next attempts wait.
  Refusal resetManagerPasswordWithAnswer(const QString& answer, const QString& newPassword);
  // Whether the logged-in manager's password is still the initial one every copy ships with.
  bool usesInitialPassword();

  // Every account, in the order they were made, delivered now and after every committed change
  // of "users" (whoever wrote it), for as long as `context` lives. A read that fails is logged
  // and delivers nothing, so the last rows stand.
  data::LiveQuery* watchUsers(QObject* context, std::function<void(std::vector<data::User>)> onRows);

  data::AppDatabase& database() { return _db; }

 signals:
  void changed();

 private:
  bool usernameTakenByOther(const QString& username, qint64 id);

  data::AppDatabase& _db;
  QString _initialAdminPassword;
  std::optional<data::User> _currentUser;
  AttemptThrottle _loginThrottle;
  AttemptThrottle _recoveryThrottle;
};

}  // namespace kalvora::state
