/*
 * Each picker sets up a QFileDialog with its own start folder and file mode, then hands it to
 * `run`, which shows it and reduces the answer to one path.
 */
#include "ui/widgets/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace kalvora::ui {

namespace {

QString standardFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location);
  // A standard location can have a path without existing on disk; the home folder then takes its
  // place.
  return QDir(folder).exists() ? folder : QDir::homePath();
}

// Runs `dialog` and gives the first chosen path, or empty.
QString run(QFileDialog& dialog) {
  dialog.setLayoutDirection(Qt::RightToLeft);
  // Qt's own dialog (used wherever the desktop gives none) starts with a narrow name column.
  for (QTreeView* tree : dialog.findChildren<QTreeView*>()) {
    tree->header()->setMinimumSectionSize(80);
    tree->header()->resizeSection(0, 320);
  }
  dialog.resize(900, 560);
  // The second test guards constFirst, which must not be called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString pickOpenFile(QWidget* parent, const QString& title, const QString& filter,
                     QStandardPaths::StandardLocation start) {
  QFileDialog dialog(parent, title, standardFolder(start), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  return run(dialog);
}

QString pickFolder(QWidget* parent, const QString& title, QStandardPaths::StandardLocation start) {
  QFileDialog dialog(parent, title, standardFolder(start));
  dialog.setFileMode(QFileDialog::Directory);
  // Qt applies this option only in Directory mode, set just above.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return run(dialog);
}

QString pickSaveFile(QWidget* parent, const QString& title, const QString& proposal, const QString& filter,
                     const QString& folder) {
  const QString base = folder.isEmpty() ? standardFolder(QStandardPaths::DocumentsLocation) : folder;
  // The path ends in a file name, so the dialog opens in `base` with `proposal` already filled in.
  QFileDialog dialog(parent, title, QDir(base).filePath(proposal), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Accepts a name that does not exist yet, which ExistingFile would refuse.
  dialog.setFileMode(QFileDialog::AnyFile);
  return run(dialog);
}

}  // namespace kalvora::ui
