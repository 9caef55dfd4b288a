/*
 * Writes files with writeFile into temporary folders and looks at what is on disk afterwards:
 * content, stray files and permissions. The failing cases must throw a PrintError that names the
 * path and leave what was there alone.
 */
#include "print/pdf_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "print/print_error.h"

namespace kalvora::print {
namespace {

// A file that cannot be opened reads as empty, so compare with content that is not empty.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PdfFilesTest, WritesIntoNewNestedFoldersAndReplacesAnOlderFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("گزارش‌ها/۱۴۰۳/فاکتور_علی.pdf"));
  writeFile(path, QByteArray("%PDF-first"));
  EXPECT_EQ(contentOf(path), QByteArray("%PDF-first"));
  // The second content is shorter than the first, so old bytes left at the end would show.
  writeFile(path, QByteArray("%PDF-2"));
  EXPECT_EQ(contentOf(path), QByteArray("%PDF-2"));
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);  // no leftovers
}

TEST(PdfFilesTest, SavedDocumentsAreTheOwnersOnlyWhateverTheUmask) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("فاکتور.pdf"));
  auto mode = [&] {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  // With a umask of 0 nothing is masked off, so 0600 can only come from writeFile. The umask
  // belongs to the whole process and is put back before the checks.
  const mode_t before = ::umask(0);
  writeFile(path, QByteArray("%PDF-new"));
  const int made = mode();
  ::chmod(QFile::encodeName(path).constData(), 0666);  // an older file anyone could read
  writeFile(path, QByteArray("%PDF-again"));
  ::umask(before);
  EXPECT_EQ(made, 0600);
  EXPECT_EQ(mode(), 0600);
}

TEST(PdfFilesTest, FailuresNameThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plainFile = dir.filePath(QStringLiteral("not-a-folder"));
  writeFile(plainFile, "x");
  const QString existingFolder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkpath(existingFolder));

  // One path has a plain file where its folder should be; the other is itself a folder.
  for (const QString& path : {plainFile + QStringLiteral("/inside.pdf"), existingFolder}) {
    try {
      writeFile(path, "x");
      ADD_FAILURE() << "wrote " << path.toStdString();
    } catch (const PrintError& error) {
      EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(QFileInfo(path).absolutePath())) ||
                  error.message().contains(QDir::toNativeSeparators(path)))
          << error.what();
    }
  }
  EXPECT_EQ(contentOf(plainFile), QByteArray("x"));
}

}  // namespace
}  // namespace kalvora::print
