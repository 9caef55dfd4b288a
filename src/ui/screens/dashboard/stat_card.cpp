/*
 * Builds a dashboard tile with an icon, a title and a value whose font size follows the width at
 * hand. Setting a value and resizing the tile both end in the same fitting step, which reads the
 * stored text and the label's current width.
 */
#include "ui/screens/dashboard/stat_card.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/icons.h"

namespace kalvora::ui {

namespace {
constexpr qreal kValuePoints = 17.0;
constexpr qreal kSmallestPoints = 8.0;
}  // namespace

StatCard::StatCard(const QString& title, int iconKind, const QColor& accent, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("statCard"));
  setProperty("role", "tile");
  setMinimumHeight(96);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);

  auto* iconBox = new QLabel(this);
  iconBox->setObjectName(QStringLiteral("tileIcon"));
  iconBox->setFixedSize(52, 52);
  iconBox->setAlignment(Qt::AlignCenter);
  QColor tint = accent;
  // An alpha of 36 out of 255 leaves about 14% of the accent colour behind the icon, which is
  // drawn in the full accent.
  tint.setAlpha(36);
  iconBox->setStyleSheet(QStringLiteral("QLabel#tileIcon { background: rgba(%1, %2, %3, %4); border-radius: 12px; border: none; }")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(tint.alpha()));
  // `iconKind` must be the numeric value of an IconKind; it is cast without a range check.
  iconBox->setPixmap(makeIcon(IconKind(iconKind), accent, 28).pixmap(28, 28));
  row->addWidget(iconBox, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  _title = new QLabel(title, this);
  _title->setObjectName(QStringLiteral("tileTitle"));
  _title->setProperty("role", "tileTitle");
  _value = new QLabel(this);
  _value->setObjectName(QStringLiteral("tileValue"));
  _value->setProperty("role", "tileValue");
  // An explicit minimum replaces the one QLabel derives from its text. Without it a long value
  // would keep the tile from narrowing, and the fitting would have nothing to shrink for.
  _value->setMinimumWidth(10);
  texts->addStretch(1);
  texts->addWidget(_title);
  texts->addWidget(_value);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // Shown until the first real value arrives.
  setValue(QStringLiteral("..."));
}

void StatCard::setValue(const QString& text) {
  _valueText = text;
  _value->setText(text);
  _fitValue();
}

QString StatCard::value() const { return _valueText; }
QString StatCard::title() const { return _title->text(); }

void StatCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  _fitValue();
}

// Starts again from kValuePoints on each call, so the text grows back when the tile widens or the
// value gets shorter. It goes down by half points, 17, 16.5 and so on, and stops at 8 even if the
// text is still too wide.
void StatCard::_fitValue() {
  // Scale the bold value down until the whole text fits the width it has.
  QFont f = _value->font();
  f.setBold(true);
  const int room = qMax(10, _value->width());
  qreal points = kValuePoints;
  f.setPointSizeF(points);
  while (points > kSmallestPoints && QFontMetrics(f).horizontalAdvance(_valueText) > room) {
    points -= 0.5;
    f.setPointSizeF(points);
  }
  _value->setFont(f);
}

}  // namespace kalvora::ui
