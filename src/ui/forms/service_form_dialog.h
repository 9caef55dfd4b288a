// ServiceFormDialog: a modal form whose "ذخیره" calls a service that may refuse; shows the
// refusal in red, keeps both buttons disabled and a busy ring while the call runs.
#pragma once

#include <QDialog>

#include "state/auth_provider.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kalvora::ui {

class BusyIndicator;

class ServiceFormDialog : public QDialog {
  Q_OBJECT
 public:
  bool isBusy() const { return _busy; }
  QString errorText() const;

 protected:
  // `logPrefix` starts the English debug line written when the service call throws.
  ServiceFormDialog(const QString& title, const QString& objectName, const char* logPrefix, QWidget* parent);

  // The form's own fields go here, above the error text and the buttons.
  QVBoxLayout* form() const { return _form; }
  // Checks the fields when "ذخیره" is pressed; false leaves the dialog as it is.
  virtual bool _validate() = 0;
  // The service call: nothing on success (the dialog closes), a Persian sentence on refusal.
  virtual state::Refusal _perform() = 0;
  void _setError(const QString& text);

 private:
  void _save();
  void _run();
  void _setBusy(bool busy);

  const char* _logPrefix;
  bool _busy = false;
  QVBoxLayout* _form;
  QLabel* _error;
  QPushButton* _cancel;
  QPushButton* _saveButton;
  BusyIndicator* _saveBusy;
};

}  // namespace kalvora::ui
