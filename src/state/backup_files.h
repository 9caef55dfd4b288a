// The file work every backup shares, whatever the books' engine: reading a picked file only
// when it is a regular file, and writing a backup beside its target, flushed, then renamed
// over it in one step.
#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace kalvora::state {

// A file opened for reading only when it is a regular file: a FIFO would block the opening
// or the reading for ever, and a device may do anything when it is opened.
class RegularFile {
 public:
  // Nothing when there is no file at `path`; throws BackupError(`notRegular`) for anything
  // but a regular file (also behind a symbolic link), "not read" when it cannot be opened.
  static std::unique_ptr<RegularFile> open(const QString& path, const QString& notRegular);

  qint64 size() const { return _size; }
  QByteArray head(qint64 n);

  // Writes exactly size() bytes into a new owner-only file `target`: what was checked is what
  // is copied, even if the file grows meanwhile.
  void copyTo(const QString& target);

 private:
  RegularFile() = default;
  QFile _file;
  qint64 _size = 0;
};

// Throws BackupError when the temporary folder has less than `bytes` free.
void refuseWithoutTemporaryRoom(qint64 bytes);

// Flushes `file` to the disk. Throws BackupError naming `what` did not happen.
void syncFile(const QString& file, const QString& what);
// Puts `from` in the place of `to` in one step: a crash leaves either the old file or the new.
void renameOver(const QString& from, const QString& to, const QString& what);
// Makes a rename in the folder of `file` survive a power cut.
void syncFolderOf(const QString& file);
// A name in `folder` not taken yet, `name` or `name` with _2, _3, ... before its extension:
// an earlier safety copy of the same minute is never replaced.
QString freeName(const QString& folder, const QString& name);

}  // namespace kalvora::state
