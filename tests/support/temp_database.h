// TempDatabase: a fresh folder (and database file path) per test, removed afterwards.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TempDatabase {
 public:
  TempDatabase();
  QString dir() const { return _dir.path(); }
  QString path() const { return _dir.filePath("kalvora.sqlite"); }

 private:
  QTemporaryDir _dir;
};
