// ServiceFormDialog: a modal form whose "ذخیره" calls a service that may refuse; shows the
// refusal in red, keeps both buttons disabled and a busy ring while the call runs — on a worker
// thread for a call that may take seconds.
#pragma once

#include <QDialog>
#include <QThreadPool>
#include <functional>

#include "state/auth_provider.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kalvora::ui {

class BusyIndicator;

class ServiceFormDialog : public QDialog {
  Q_OBJECT
 public:
  ~ServiceFormDialog() override;

  bool isBusy() const { return _busy; }
  QString errorText() const;
  // Escape and the window's close are not taken while the call runs.
  void reject() override;

 protected:
  using Work = std::function<state::Refusal()>;

  // `logPrefix` starts the English debug line written when the service call throws.
  ServiceFormDialog(const QString& title, const QString& objectName, const char* logPrefix, QWidget* parent);

  // The form's own fields go here, above the error text and the buttons.
  QVBoxLayout* form() const { return _form; }
  // Checks the fields when "ذخیره" is pressed; false leaves the dialog as it is.
  virtual bool _validate() = 0;
  // The service call: nothing on success (the dialog closes), a Persian sentence on refusal.
  virtual state::Refusal _perform() { return std::nullopt; }
  // For a call that may take seconds (a server to reach): the call, with what it needs read
  // from the fields here, to run on a worker thread while the window stays alive. None: the
  // dialog calls _perform on the window's thread.
  virtual Work _offThreadWork() { return {}; }
  // Runs `work` on the worker, busy meanwhile, then hands its answer to `done` here; a throw is
  // logged and its text handed on as the refusal.
  void _runOffThread(Work work, std::function<void(const state::Refusal&)> done);
  // Told when the busy state changes, for the form's own buttons.
  virtual void _busyChanged(bool busy) { Q_UNUSED(busy); }
  void _setError(const QString& text);
  // The caption of the save button ("ذخیره" unless set).
  void _setSaveText(const QString& text);

 private:
  void _save();
  void _run();
  void _finish(const state::Refusal& refusal);
  void _setBusy(bool busy);

  const char* _logPrefix;
  QString _saveText;
  QThreadPool _worker;
  bool _busy = false;
  QVBoxLayout* _form;
  QLabel* _error;
  QPushButton* _cancel;
  QPushButton* _saveButton;
  BusyIndicator* _saveBusy;
};

}  // namespace kalvora::ui
