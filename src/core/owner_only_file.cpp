#include "core/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QtGlobal>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kalvora::core {

int createOwnerOnly(const QString& path) {
#ifdef Q_OS_WIN
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return 0;
  return QFileInfo::exists(path) ? EEXIST : EACCES;
#else
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return errno;
  // The umask may have taken bits away from the mode asked for (never added): set it outright.
  int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(name.constData());
  return error;
#endif
}

int restrictToOwner(const QString& path) {
#ifdef Q_OS_WIN
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ? 0 : EACCES;
#else
  return ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
#endif
}

int makeFolders(const QString& path) {
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_WIN
  if (QDir().mkpath(clean)) return 0;
  return QFileInfo::exists(clean) ? ENOTDIR : EACCES;
#else
  // One level at a time, so the error is the one of the level that could not be made.
  const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    const QByteArray name = QFile::encodeName(at);
    if (::mkdir(name.constData(), 0777) == 0) continue;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(name.constData(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return ENOTDIR;
    }
    // A folder we may not create in may still exist beneath a parent we cannot list.
    if ((error == EACCES || error == EPERM || error == EROFS) && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
      continue;
    return error;
  }
  return 0;
#endif
}

}  // namespace kalvora::core
