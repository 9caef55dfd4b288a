// StoreSettingsScreen: edits the store's particulars, logo and invoice PDF folder.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;

namespace kalvora::state {
class AuthProvider;
class AutoBackup;
class InStoreCodes;
class LowStockThreshold;
class StoreInfoProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FieldForm;

class StoreSettingsScreen : public QWidget {
  Q_OBJECT
 public:
  // The platform pickers, replaceable by tests; an empty text means cancelled.
  using Picker = std::function<QString(QWidget* parent)>;

  // `lowStock` is the threshold its low-stock row shows and changes; `inStoreCodes`, when
  // given, the range of in-store codes its card shows and changes.
  StoreSettingsScreen(state::StoreInfoProvider& provider, state::LowStockThreshold& lowStock, QWidget* parent = nullptr,
                      state::InStoreCodes* inStoreCodes = nullptr);

  void setLogoPicker(Picker picker) { _pickLogoFile = std::move(picker); }
  void setFolderPicker(Picker picker) { _pickFolder = std::move(picker); }
  void setBackupFolderPicker(Picker picker) { _pickBackupFolder = std::move(picker); }

  // Adds the card of the automatic backups (folder and count), kept in the program's settings
  // and changed by the manager only.
  void addAutoBackupCard(state::AutoBackup& autoBackup, const state::AuthProvider& auth);

  // Adds a card of settings that keep their own button (this computer's devices, say) after the
  // cards added before it: `fields`' rows go where a null child stands, else before the children.
  void addSettingsCard(const QString& title, int icon, const QList<QWidget*>& children, const QString& name,
                       FieldForm* fields = nullptr);
  // The widget the cards' own widgets are made in before they are placed.
  QWidget* cardParent() const;

  bool isLoading() const { return _loading; }
  bool isSaving() const { return _saving; }
  std::optional<QString> logoPath() const { return _logoPath; }
  // "none", "missing" or "picture": what the logo preview shows (for tests).
  QString logoPreviewState() const;

 signals:
  void backRequested();

 private:
  void _loadInitial();
  void _pickLogo();
  void _pickInvoicePdfDir();
  void _save();
  void _runSave();
  void _buildLogoPreview();
  QWidget* _buildForm();
  // A card of `children`, and of the rows of `fields`' `group` where a null child stands (else
  // before the children).
  QWidget* _section(const QString& title, int icon, const QList<QWidget*>& children, const QString& name,
                    FieldForm* fields = nullptr, const QString& group = {});
  void _setSaving(bool saving);
  void _saveAutoBackup();

  state::StoreInfoProvider& _provider;
  state::LowStockThreshold& _lowStock;
  state::InStoreCodes* _inStoreCodes;
  Picker _pickLogoFile;
  Picker _pickFolder;
  bool _loading = true;
  bool _saving = false;
  std::optional<QString> _logoPath;

  QStackedWidget* _pages;
  FieldForm* _form = nullptr;
  QLabel* _logoPreview = nullptr;
  QLineEdit* _name = nullptr;
  QLineEdit* _manager = nullptr;
  QPlainTextEdit* _address = nullptr;
  QLineEdit* _phone = nullptr;
  QLineEdit* _mobile = nullptr;
  QLineEdit* _email = nullptr;
  QLineEdit* _pdfDir = nullptr;
  QPushButton* _saveButton = nullptr;
  BusyIndicator* _saveBusy = nullptr;
  QVBoxLayout* _formColumn = nullptr;

  // The automatic backups' card.
  state::AutoBackup* _autoBackup = nullptr;
  const state::AuthProvider* _auth = nullptr;
  Picker _pickBackupFolder;
  QLineEdit* _backupFolder = nullptr;
  QSpinBox* _backupKeep = nullptr;
};

}  // namespace kalvora::ui
