// The file and folder choosers: they open in the user's own folders (Documents, Pictures), not
// the working directory, right to left, with columns wide enough for Persian names.
#pragma once

#include <QStandardPaths>
#include <QString>

class QWidget;

namespace kalvora::ui {

// One existing file; empty when cancelled. `start` is a standard folder to open in.
QString pickOpenFile(QWidget* parent, const QString& title, const QString& filter,
                     QStandardPaths::StandardLocation start = QStandardPaths::DocumentsLocation);
// One existing folder; empty when cancelled.
QString pickFolder(QWidget* parent, const QString& title,
                   QStandardPaths::StandardLocation start = QStandardPaths::DocumentsLocation);
// A file name to write, proposed as `proposal` inside `folder` (Documents when empty); empty when cancelled.
QString pickSaveFile(QWidget* parent, const QString& title, const QString& proposal, const QString& filter,
                     const QString& folder = {});

}  // namespace kalvora::ui
