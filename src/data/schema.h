// The schema: creation of the twelve tables in their fixed order and the upgrade steps that
// bring an older file to the current version.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kalvora::data::schema {

// Runs one statement of the schema work; given by the database so the same connection is used.
using Exec = std::function<void(const QString& sql)>;
using HasColumn = std::function<bool(const QString& table, const QString& column)>;

// CREATE TABLE statements of the twelve tables in creation order.
QStringList createStatements();
// The statements that bring a file at version `from` (1..12) to the current version.
void upgrade(int from, const Exec& exec, const HasColumn& hasColumn);
void createAll(const Exec& exec);
// The CREATE TABLE statements of a file this program made at `version` (1..current), as the
// upgrade steps tell it: today's tables without those a later step creates, each without the
// columns a later step adds. Opened, such a file is upgraded like any older book.
QStringList createStatementsAt(int version);
// Indexes that only speed up reads, created with IF NOT EXISTS at every opening.
QStringList readIndexStatements();

}  // namespace kalvora::data::schema
