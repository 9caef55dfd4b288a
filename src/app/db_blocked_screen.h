// DbBlockedScreen: says why the database cannot be opened now (in use by another program or
// another Kalvora) and offers to try again or to close; never to choose another file.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kalvora::app {

class DbBlockedScreen : public QWidget {
  Q_OBJECT
 public:
  // Without `onRetry` only the close button is offered.
  DbBlockedScreen(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

  QString message() const;

 private:
  QLabel* _message;
};

}  // namespace kalvora::app
