// Writing finished documents to disk: folders created as needed, bytes flushed before return.
#pragma once

#include <QByteArray>
#include <QString>

namespace kalvora::print {

// Writes `bytes` to `path`, replacing an existing file and creating missing folders with their
// parents; the file is its owner's only (mode 0600). Throws PrintError naming the path and the
// reason when anything fails.
void writeFile(const QString& path, const QByteArray& bytes);

// Creates `path` and its missing parents; throws PrintError when that is impossible.
void ensureFolder(const QString& path);

}  // namespace kalvora::print
