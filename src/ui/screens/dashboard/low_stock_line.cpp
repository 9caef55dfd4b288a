/*
 * Shows the low stock count on a button and, when clicked, asks for the matching product list. A
 * threshold change goes to the LowStockCount first, and the text is rewritten only when that
 * object reports changed.
 */
#include "ui/screens/dashboard/low_stock_line.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "reports/low_stock.h"
#include "state/low_stock_threshold.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace kalvora::ui {

LowStockLine::LowStockLine(data::AppDatabase& db, state::LowStockThreshold& threshold, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("lowStockLine"));
  setProperty("role", "panel");
  _count = new reports::LowStockCount(db, threshold.value(), this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 10, 20, 10);
  _button = new QPushButton(this);
  _button->setObjectName(QStringLiteral("lowStockButton"));
  _button->setProperty("variant", "outlined");
  _button->setIcon(makeIcon(IconKind::Box, theme::warning(), 18));
  _button->setCursor(Qt::PointingHandCursor);
  layout->addWidget(_button);
  layout->addStretch(1);
  // The threshold comes from _count at the click, so the list is asked for with the limit the
  // counter holds, not the one from construction.
  connect(_button, &QPushButton::clicked, this, [this] { emit listRequested(_count->threshold()); });
  connect(&threshold, &state::LowStockThreshold::changed, _count, &reports::LowStockCount::setThreshold);
  connect(_count, &reports::LowStockCount::changed, this, &LowStockLine::_show);
  // Fills the button at once, since it was created without a text and the connection above acts
  // only on later changes.
  _show();
}

void LowStockLine::_show() { _button->setText(reports::LowStockCount::lineText(_count->count())); }

}  // namespace kalvora::ui
