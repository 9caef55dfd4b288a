// BookMoveService: the manager's moves of the shop's books between the file on this computer
// and a server book shared by several tills — the file copied into an empty server book, and
// the server book saved as a file — and the Persian words a progress window shows for them.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "data/book_transfer.h"

namespace kalvora::state {

class AuthProvider;

class BookMoveService {
 public:
  using Progress = data::TransferProgress;

  // Every move asks `auth` who is logged in: only a manager moves the shop's books.
  explicit BookMoveService(const AuthProvider& auth);

  // Nothing for a manager; otherwise the Persian refusal.
  std::optional<QString> refusal() const;

  // A move to run later, on any thread (it reads nothing of the login).
  using Job = std::function<void(const Progress& progress)>;

  // Checks now, on the caller's thread, that a manager is logged in and that `location` is a
  // server book's address (else throws DataError with the Persian refusal), and gives the
  // move: the file book at `sqlitePath` copied into the empty server book at `location`. The
  // file stays as it is. The job throws DataError with a Persian sentence (a server book
  // holding rows, an unreachable server, a failed copy); on any failure nothing stays on the
  // server. A progress callback that throws stops it the same way and its exception passes on.
  Job moveFileToServer(const QString& sqlitePath, const QString& location) const;

  // The same for the server book at `location` written into the file `sqlitePath`, replacing
  // it (the caller has asked). The tills go on working on the server. On failure the file at
  // `sqlitePath` is untouched.
  Job saveServerToFile(const QString& location, const QString& sqlitePath) const;

  // "رونوشت ردیف‌ها", "ساخت نمایه‌ها", "وارسی".
  static QString stageName(data::TransferStep::Stage stage);
  // The stage and the table at work: "رونوشت ردیف‌ها: products".
  static QString stepText(const data::TransferStep& step);
  // How far the stage is, 0 to 100; -1 while its size is not known.
  static int percent(const data::TransferStep& step);

 private:
  void requireManager() const;

  const AuthProvider& _auth;
};

}  // namespace kalvora::state
