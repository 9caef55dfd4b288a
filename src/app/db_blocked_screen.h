// DbBlockedScreen: says why the database cannot be opened now (in use by another program or
// another Kalvora, or a server that does not answer) and offers to try again or to close; a
// busy file is never offered to be replaced by another.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kalvora::app {

class DbBlockedScreen : public QWidget {
  Q_OBJECT
 public:
  // Without `onRetry` only the close button is offered; with `onElsewhere`, also the choice of
  // another place for the books.
  DbBlockedScreen(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr,
                  std::function<void()> onElsewhere = {});

  QString message() const;

 private:
  QLabel* _message;
};

}  // namespace kalvora::app
