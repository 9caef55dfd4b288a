#include "print/pdf_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "core/owner_only_file.h"
#include "print/print_error.h"

namespace kalvora::print {

void ensureFolder(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return;
  if (info.exists()) {
    throw PrintError(QStringLiteral("%1: exists and is not a folder").arg(QDir::toNativeSeparators(path)));
  }
  if (!QDir().mkpath(path)) {
    throw PrintError(QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(path)));
  }
}

void writeFile(const QString& path, const QByteArray& bytes) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  ensureFolder(QFileInfo(absolute).absolutePath());

  // QSaveFile writes beside the target and renames on commit, so a failed write never leaves
  // half a document under the final name; commit() flushes and syncs before the rename.
  QSaveFile file(absolute);
  const auto fail = [&](const QString& reason) {
    file.cancelWriting();
    return PrintError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(absolute), reason));
  };
  if (!file.open(QIODevice::WriteOnly)) throw fail(file.errorString());
  // Documents name customers and amounts: readable by their owner only, whatever the umask or
  // the mode of a file they replace. Set before a byte is written.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) throw fail(file.errorString());
  if (file.write(bytes) != bytes.size()) throw fail(file.errorString());
  if (!file.commit()) {
    throw PrintError(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(absolute), file.errorString()));
  }
  core::restrictToOwner(absolute);
}

}  // namespace kalvora::print
