// StatCard: one figure tile of the home screen: a tinted icon square, a small grey title and
// the value in bold, shrunk to fit the tile.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace kalvora::ui {

class StatCard : public QFrame {
  Q_OBJECT
 public:
  StatCard(const QString& title, int iconKind, const QColor& accent, QWidget* parent = nullptr);

  void setValue(const QString& text);
  QString value() const;
  QString title() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _fitValue();

  QLabel* _title;
  QLabel* _value;
  QString _valueText;
};

}  // namespace kalvora::ui
