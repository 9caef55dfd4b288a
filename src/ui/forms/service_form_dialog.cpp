/*
 * Runs the save cycle of a modal form. A press passes the subclass's _validate, raises the busy
 * state, and one event-loop turn later the call runs, either as _perform on the window's thread or
 * as the job from _offThreadWork on a one-thread pool. Both ways turn a thrown std::exception into
 * a refusal text and end in _finish, which shows a refusal and stays open, or accepts the dialog.
 * While _busy is set, a second save and reject() do nothing.
 */
#include "ui/forms/service_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/busy_indicator.h"

Q_LOGGING_CATEGORY(lcUserDialogs, "kalvora.users")

namespace kalvora::ui {

ServiceFormDialog::ServiceFormDialog(const QString& title, const QString& objectName, const char* logPrefix,
                                     QWidget* parent)
    : QDialog(parent), _logPrefix(logPrefix), _saveText(QStringLiteral("ذخیره")) {
  // One call at a time, as the buttons allow.
  _worker.setMaxThreadCount(1);
  setObjectName(objectName);
  setWindowTitle(title);
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  // The dialog grows with its content: a refusal message never squashes a field or a button.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(8);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setProperty("role", "dialogTitle");
  layout->addWidget(heading);
  _form = new QVBoxLayout();
  _form->setSpacing(8);
  layout->addLayout(_form);

  _error = new QLabel(this);
  _error->setObjectName(QStringLiteral("errorText"));
  _error->setWordWrap(true);
  _error->setVisible(false);
  layout->addWidget(_error);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  _cancel = new QPushButton(QStringLiteral("انصراف"), this);
  _cancel->setObjectName(QStringLiteral("cancelButton"));
  _cancel->setProperty("variant", "text");
  _saveButton = new QPushButton(QStringLiteral("ذخیره"), this);
  _saveButton->setObjectName(QStringLiteral("saveButton"));
  _saveButton->setMinimumWidth(100);
  auto* busyLayout = new QHBoxLayout(_saveButton);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  _saveBusy = new BusyIndicator(18, Qt::white, 2.0, _saveButton);
  _saveBusy->setVisible(false);
  busyLayout->addWidget(_saveBusy, 0, Qt::AlignCenter);
  buttons->addWidget(_cancel);
  buttons->addWidget(_saveButton);
  layout->addLayout(buttons);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_saveButton, &QPushButton::clicked, this, &ServiceFormDialog::_save);
  _saveButton->setDefault(true);
}

// A call still running on the worker holds only its own copies; its answer, posted to this
// dialog, is dropped with it.
ServiceFormDialog::~ServiceFormDialog() { _worker.waitForDone(); }

void ServiceFormDialog::reject() {
  if (_busy) return;
  QDialog::reject();
}

// isVisible() is false while the dialog itself is hidden, so the result is then empty even if the
// label holds text.
QString ServiceFormDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void ServiceFormDialog::_save() {
  if (_busy || !_validate()) return;
  _setBusy(true);
  _setError({});
  // Let the busy state paint before the call runs.
  QTimer::singleShot(0, this, &ServiceFormDialog::_run);
}

void ServiceFormDialog::_run() {
  // An empty function tests false and selects _perform below. The job is built here, on the
  // window's thread, where fields may be read; its body must not touch widgets.
  if (Work work = _offThreadWork()) {
    _runOffThread(std::move(work), [this](const state::Refusal& refusal) { _finish(refusal); });
    return;
  }
  // _perform is virtual and may outlast the dialog, for instance if it spins an event loop; self
  // then turns null and no member is touched afterwards.
  QPointer<ServiceFormDialog> self(this);
  state::Refusal refusal;
  try {
    refusal = _perform();
  } catch (const std::exception& e) {
    qCWarning(lcUserDialogs) << _logPrefix << e.what();
    refusal = QString::fromUtf8(e.what());
  }
  if (!self) return;
  _finish(refusal);
}

void ServiceFormDialog::_finish(const state::Refusal& refusal) {
  _setBusy(false);
  if (refusal) {
    _setError(*refusal);
    return;
  }
  accept();
}

void ServiceFormDialog::_runOffThread(Work work, std::function<void(const state::Refusal&)> done) {
  // Already set when coming from _save, but needed when a subclass calls this directly.
  // _busyChanged can therefore be told the same state twice in a row, here and again in _finish.
  _setBusy(true);
  _worker.start([this, work = std::move(work), done = std::move(done), prefix = _logPrefix] {
    state::Refusal refusal;
    try {
      refusal = work();
    } catch (const std::exception& e) {
      qCWarning(lcUserDialogs) << prefix << e.what();
      refusal = QString::fromUtf8(e.what());
    }
    // Widgets belong to the window's thread, so the answer is queued there. Using this from the
    // worker relies on the destructor waiting for the pool.
    QMetaObject::invokeMethod(
        this,
        [this, refusal, done] {
          _setBusy(false);
          done(refusal);
        },
        Qt::QueuedConnection);
  });
}

void ServiceFormDialog::_setBusy(bool busy) {
  _busy = busy;
  _saveButton->setEnabled(!busy);
  _cancel->setEnabled(!busy);
  _saveButton->setText(busy ? QString() : _saveText);
  _saveBusy->setVisible(busy);
  _busyChanged(busy);
}

void ServiceFormDialog::_setSaveText(const QString& text) {
  // While busy the caption is just stored; _setBusy(false) puts it on the button.
  _saveText = text;
  if (!_busy) _saveButton->setText(text);
}

void ServiceFormDialog::_setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
  // Refits the dialog once the message has appeared, changed or gone.
  adjustSize();
}

}  // namespace kalvora::ui
