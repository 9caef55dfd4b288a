// Files only their owner may read or write: the books, their backups and safety copies hold
// password hashes and the shop's accounts, and exported documents hold customers' names. The
// mode is set explicitly, so a permissive umask changes nothing. The answers are the operating
// system's error numbers (0 for success), so a failure can be told by its cause.
#pragma once

#include <QString>

namespace kalvora::core {

// Creates `path` as a new empty file (failing with EEXIST when something is there) with mode 0600.
int createOwnerOnly(const QString& path);
// Gives an existing file mode 0600.
int restrictToOwner(const QString& path);
// Creates the folder `path` and its missing parents; 0 when it is (or already was) a folder.
int makeFolders(const QString& path);

}  // namespace kalvora::core
