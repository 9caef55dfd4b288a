// IconCellDelegate: paints a cell's icon centred, for the picture and delete columns of the lists.
#pragma once

#include <QStyledItemDelegate>

namespace kalvora::ui {

class IconCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kalvora::ui
