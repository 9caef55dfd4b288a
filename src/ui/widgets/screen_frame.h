// ScreenFrame: a screen with a title bar on top and its content below, laid out right to left.
#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kalvora::ui {

class ScreenFrame : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenFrame(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  // Actions shown at the far end of the title bar (the left edge in right-to-left layout).
  void addBarWidget(QWidget* widget);
  QVBoxLayout* body() const { return _body; }

 private:
  QLabel* _title;
  QHBoxLayout* _bar;
  QVBoxLayout* _body;
};

}  // namespace kalvora::ui
