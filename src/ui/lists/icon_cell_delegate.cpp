/*
 * Draws a cell in two passes: the style paints the row's background with icon and text removed,
 * then the icon goes over it in the middle.
 */
#include "ui/lists/icon_cell_delegate.h"

#include <QIcon>
#include <QPainter>

namespace kalvora::ui {

void IconCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.icon = QIcon();
  background.text.clear();
  background.features &= ~QStyleOptionViewItem::HasDecoration;
  QStyledItemDelegate::paint(painter, background, QModelIndex());
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  if (icon.isNull()) return;
  // A 38-pixel row gives min(22, 32) = 22; rows under 28 pixels shrink the icon, keeping 6 pixels
  // of height free.
  const int side = qMin(22, option.rect.height() - 6);
  const QRect target(option.rect.center().x() - side / 2 + 1, option.rect.center().y() - side / 2 + 1, side, side);
  icon.paint(painter, target);
}

}  // namespace kalvora::ui
