// The server book's archives: which of PostgreSQL's tools is taken.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "state/server_dump.h"

namespace server_dump = kalvora::state::server_dump;

namespace {

void makeTool(const QString& path, bool executable) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
}

TEST(ServerDumpToolTest, TheNewestVersionedToolIsTakenThenTheOneInPath) {
  QTemporaryDir root;
  makeTool(root.filePath("9.6/bin/pg_dump"), true);
  makeTool(root.filePath("13/bin/pg_dump"), true);
  makeTool(root.filePath("16/bin/pg_dump"), false);  // not runnable
  makeTool(root.filePath("latest/bin/pg_dump"), true);  // not a version
  ASSERT_TRUE(QDir().mkpath(root.filePath("15/bin")));  // no pg_dump in it
  // 13 is newer than 9.6, though it sorts before it as text.
  EXPECT_EQ(server_dump::findTool("pg_dump", root.path()), QDir(root.path()).absoluteFilePath("13/bin/pg_dump"));
  QTemporaryDir empty;
  EXPECT_EQ(server_dump::findTool("sh", empty.path()), QStandardPaths::findExecutable("sh"));
  EXPECT_TRUE(server_dump::findTool("no_such_tool_here", empty.path()).isEmpty());
}

}  // namespace
