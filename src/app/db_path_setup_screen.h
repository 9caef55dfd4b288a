// DbPathSetupScreen: asks once where the database file should live.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kalvora::ui {
class BusyIndicator;
}

namespace kalvora::app {

class DbPathSetupScreen : public QWidget {
  Q_OBJECT
 public:
  using FolderCallback = std::function<void(const QString& folder)>;
  using FolderSource = std::function<QString(QWidget* parent)>;

  // `onFolder` may throw; its text is shown under the explanation.
  DbPathSetupScreen(FolderCallback onFolder, QWidget* parent = nullptr);

  // Platform pickers, replaceable by tests.
  void setFolderPicker(FolderSource picker) { _pickFolder = std::move(picker); }
  void setDocumentsFolder(FolderSource source) { _documentsFolder = std::move(source); }

  void setError(const QString& text);
  QString errorText() const;
  bool isBusy() const { return _busy; }

 private:
  void _chooseFolder();
  void _useDefaultFolder();
  void _setBusy(bool busy);
  void _obtainFolder(const FolderSource& source, const QString& errorPrefix, bool emptyIsCancel);

  FolderCallback _onFolder;
  FolderSource _pickFolder;
  FolderSource _documentsFolder;
  bool _busy = false;
  QLabel* _error;
  QPushButton* _chooseButton;
  QPushButton* _defaultButton;
  ui::BusyIndicator* _busyIndicator;
};

}  // namespace kalvora::app
