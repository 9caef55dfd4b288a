// Files as older program versions left them, for the upgrade and restore tests.
#pragma once

#include <QString>

// Builds a file as an older program version left it: the tables of that version in their
// shape at the time, with one row each (the manager "owner" with the password "owner").
// Written from the history of the format, not from the upgrade code.
void buildOldFile(const QString& path, int version);
