// Toast: the one message strip at the bottom of the window, gone after a few seconds.
#pragma once

#include <QLabel>

class QTimer;

namespace kalvora::ui {

class Toast : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kShortMs = 4000;     // ordinary messages
  static constexpr int kFilePathMs = 5000;  // messages giving the path of a written file
  static constexpr int kImportMs = 6000;    // CSV import results

  // Shows `text` at the bottom of the window that holds `anyWidget`, replacing an earlier one.
  static Toast* show(QWidget* anyWidget, const QString& text, int msecs = kShortMs);
  // The toast currently shown in that window, if any (for tests).
  static Toast* current(QWidget* anyWidget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit Toast(QWidget* window);
  void place();
  QTimer* _timer;
};

}  // namespace kalvora::ui
