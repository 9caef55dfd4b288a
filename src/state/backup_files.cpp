/*
 * Low-level file steps for backups, each throwing a BackupError with a Persian text when a needed
 * step fails. RegularFile opens a picked file, fixes its size at that moment and copies just that
 * many bytes. The other functions serve a write beside the target: syncFile flushes the finished
 * copy, renameOver puts it in place, and syncFolderOf then records the rename. That order matters,
 * because a rename before the flush could leave a new name on incomplete data after a power cut.
 */
#include "state/backup_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/number_utils.h"
#include "state/backup_error.h"

namespace kalvora::state {

std::unique_ptr<RegularFile> RegularFile::open(const QString& path, const QString& notRegular) {
  // The constructor is private, so std::make_unique cannot reach it.
  auto f = std::unique_ptr<RegularFile>(new RegularFile);
#ifndef Q_OS_WIN
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // stat follows symbolic links, so the target of a link is judged. The type is checked before
  // opening because opening a device can already have effects.
  if (::stat(native.constData(), &st) != 0) {
    if (errno == ENOENT) return nullptr;
    throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  }
  if (!S_ISREG(st.st_mode)) throw BackupError(notRegular);
  // Non-blocking: should the path have become a FIFO since, the opening still returns.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  // The path may lead to another file since the first check, so the type is asked again of the
  // descriptor that will really be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw BackupError(notRegular);
  }
  // On success QFile owns the descriptor and closes it; on failure it is still ours to close.
  if (!f->_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  }
  // Taken from the open descriptor, this size is the limit copyTo keeps to.
  f->_size = qint64(st.st_size);
#else
  const QFileInfo info(path);
  if (!info.exists()) return nullptr;
  if (!info.isFile()) throw BackupError(notRegular);
  f->_file.setFileName(path);
  if (!f->_file.open(QIODevice::ReadOnly)) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
  f->_size = f->_file.size();
#endif
  return f;
}

QByteArray RegularFile::head(qint64 n) {
  _file.seek(0);
  // Gives fewer than n bytes when the file is shorter. The position moves, so copyTo seeks back to
  // the start itself.
  return _file.read(n);
}

void RegularFile::copyTo(const QString& target) {
  QFile out(target);
  // NewOnly makes an existing target an error instead of overwriting it.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw BackupError(QStringLiteral("فایل بکاپ در پوشه موقت نوشته نشد."));
  _file.seek(0);
  qint64 left = _size;
  QByteArray chunk;
  while (left > 0) {
    // At most 1 MiB is held at a time: a file of 2.5 MiB is read as 1, 1 and 0.5 when the reads
    // come back full.
    chunk = _file.read(std::min<qint64>(left, 1 << 20));
    // Nothing read while bytes are still due means that the file shrank or the read failed; going
    // on would loop for ever.
    if (chunk.isEmpty()) throw BackupError(QStringLiteral("فایل بکاپ خوانده نشد."));
    if (out.write(chunk) != chunk.size()) throw BackupError(QStringLiteral("فایل بکاپ در پوشه موقت نوشته نشد."));
    left -= chunk.size();
  }
  // Writes may still sit in QFile's buffer, and its destructor could not report a failure to the
  // caller.
  if (!out.flush()) throw BackupError(QStringLiteral("فایل بکاپ در پوشه موقت نوشته نشد."));
}

void refuseWithoutTemporaryRoom(qint64 bytes) {
  const QStorageInfo storage(QDir::tempPath());
  if (!storage.isValid() || !storage.isReady()) return;  // nothing known: the copy itself will tell
  if (storage.bytesAvailable() >= bytes) return;
  // Rounds up to whole mebibytes, so the message never names too little: 1048577 bytes gives 2.
  const qint64 mb = (bytes + (1 << 20) - 1) >> 20;
  throw BackupError(QStringLiteral("پوشه موقت برای بررسی این فایل بکاپ فضای خالی کافی ندارد (دست‌کم %1 مگابایت لازم است).")
                        .arg(core::toPersianDigits(QString::number(mb))));
}

void syncFile(const QString& file, const QString& what) {
#ifdef Q_OS_WIN
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) throw BackupError::fromOsError(ENOENT, what);
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())))) throw BackupError::fromOsError(EIO, what);
#else
  // Never created here: a copy that vanished meanwhile must not become an empty backup.
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw BackupError::fromOsError(errno, what);
  // errno is saved before close, which may overwrite it.
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0) throw BackupError::fromOsError(error, what);
#endif
}

void renameOver(const QString& from, const QString& to, const QString& what) {
#ifdef Q_OS_WIN
  const bool ok = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                              reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) throw BackupError::fromOsError(GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO, what);
#else
  // rename replaces the target atomically, but only within one file system, which is why the
  // partial copy has to lie beside its target.
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw BackupError::fromOsError(errno, what);
#endif
}

void syncFolderOf(const QString& file) {
#ifndef Q_OS_WIN
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  // The rename has already taken effect, so a folder that cannot be opened is not reported as a
  // failed backup.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  Q_UNUSED(file);
#endif
}

QString freeName(const QString& folder, const QString& name) {
  const QString base = QFileInfo(name).completeBaseName();
  QString candidate = QDir(folder).filePath(name);
  // Counting starts at 2 because the plain name stands for the first: with a.sqlite and a_2.sqlite
  // taken, the result is a_3.sqlite.
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = QDir(folder).filePath(QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(QFileInfo(name).suffix()));
  return candidate;
}

}  // namespace kalvora::state
