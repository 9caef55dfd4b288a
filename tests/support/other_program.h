// Another program holding the books so that this one may not even read them: a write
// transaction in exclusive locking mode. (Under the write-ahead log an ordinary write
// transaction of another program leaves readers free.) The lock goes when this does.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <QString>
#include <memory>

class OtherProgramLock {
 public:
  explicit OtherProgramLock(const QString& path)
      : _db(std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE)) {
    _db->exec("PRAGMA locking_mode = EXCLUSIVE");
    _db->exec("BEGIN EXCLUSIVE");
  }
  void release() { _db.reset(); }

 private:
  std::unique_ptr<SQLite::Database> _db;
};
