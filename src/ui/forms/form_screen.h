// FormScreen: the one form screen every editor is configured from — title bar and back (button
// and Escape), F2 to save, the busy state of its save button, the confirmation question,
// errors at the bottom, and the first field focused when the form opens.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "ui/widgets/confirm_dialog.h"

class QPushButton;
class QVBoxLayout;

namespace kalvora::ui {

class BusyIndicator;
class ScreenFrame;

class FormScreen : public QWidget {
  Q_OBJECT
 public:
  FormScreen(const QString& objectName, const QString& title, QWidget* parent = nullptr);

  ScreenFrame* frame() const { return _frame; }
  bool isBusy() const { return _busy; }
  // Escape and the back button: a form holding unsaved work asks first, staying by default.
  void requestBack();
  // Whether the form may go (asked when it holds unsaved work): also before the window closes.
  bool mayLeave();

 signals:
  // Escape, the back button, and the close after a successful save.
  void backRequested();

 protected:
  // What F2 and the save button do; not called while busy.
  virtual void save() = 0;
  // The question asked before leaving, when there is something to lose; none: leave at once.
  virtual std::optional<Question> leaveQuestion() const { return std::nullopt; }

  // The save button, named "saveButton", with its busy circle and the F2 tooltip.
  QPushButton* makeSaveButton(const QString& text, QWidget* parent);
  // While busy the save button is disabled and shows its circle.
  void setBusy(bool busy);
  // The field that has the focus when the form opens.
  void setFirstField(QWidget* field) { _firstField = field; }
  // The message strip at the bottom of the window.
  void showMessage(const QString& text);
  bool confirm(const Question& question) { return askYesNo(this, question); }

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _trySave();

  ScreenFrame* _frame;
  QPushButton* _saveButton = nullptr;
  BusyIndicator* _saveBusy = nullptr;
  QPointer<QWidget> _firstField;
  QString _savedText;
  bool _busy = false;
  bool _focused = false;
};

}  // namespace kalvora::ui
