// DbPathSetupScreen: asks once where the books should live: a folder for a new file, an
// existing file, or a server book shared by several tills.
#pragma once

#include <QWidget>
#include <functional>

#include "data/book_location.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kalvora::ui {
class BusyIndicator;
}

namespace kalvora::app {

class DbPathSetupScreen : public QWidget {
  Q_OBJECT
 public:
  using FolderCallback = std::function<void(const QString& folder)>;
  using FolderSource = std::function<QString(QWidget* parent)>;

  // `onFolder` and `onFile` may throw; the text is shown under the explanation. Without
  // `onFile` no existing books file is offered.
  DbPathSetupScreen(FolderCallback onFolder, FolderCallback onFile, QWidget* parent = nullptr);
  DbPathSetupScreen(FolderCallback onFolder, QWidget* parent = nullptr)
      : DbPathSetupScreen(std::move(onFolder), {}, parent) {}

  // Platform pickers, replaceable by tests.
  void setFolderPicker(FolderSource picker) { _pickFolder = std::move(picker); }
  void setFilePicker(FolderSource picker) { _pickFile = std::move(picker); }
  void setDocumentsFolder(FolderSource source) { _documentsFolder = std::move(source); }
  // Offers "دفتر روی سرور": the server book form, filled from `initial`, whose confirmed
  // location goes to `onServer` (which may throw, as the others).
  void offerServerBook(FolderCallback onServer, const data::ServerBookAddress& initial = {});
  // The server book form, replaceable by tests: a location, or empty when cancelled.
  void setServerBookSource(FolderSource source) { _askServerBook = std::move(source); }

  void setError(const QString& text);
  QString errorText() const;
  bool isBusy() const { return _busy; }

 private:
  void _chooseFolder();
  void _useDefaultFolder();
  void _chooseFile();
  void _chooseServerBook();
  void _setBusy(bool busy);
  void _obtain(const FolderSource& source, const FolderCallback& use, const QString& errorPrefix,
               const QString& cancelText);

  FolderCallback _onFolder;
  FolderCallback _onFile;
  FolderSource _pickFolder;
  FolderSource _pickFile;
  FolderSource _documentsFolder;
  FolderCallback _onServer;
  FolderSource _askServerBook;
  data::ServerBookAddress _serverInitial;
  QVBoxLayout* _column;
  bool _busy = false;
  QLabel* _error;
  QPushButton* _chooseButton;
  QPushButton* _defaultButton;
  QPushButton* _fileButton = nullptr;
  QPushButton* _serverButton = nullptr;
  ui::BusyIndicator* _busyIndicator;
};

}  // namespace kalvora::app
