#include "print/pdf_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "print/print_error.h"

namespace kalvora::print {
namespace {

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
  writeFile(path, QByteArray("%PDF-2"));
  EXPECT_EQ(contentOf(path), QByteArray("%PDF-2"));
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);  // no leftovers
}

TEST(PdfFilesTest, FailuresNameThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plainFile = dir.filePath(QStringLiteral("not-a-folder"));
  writeFile(plainFile, "x");
  const QString existingFolder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkpath(existingFolder));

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
