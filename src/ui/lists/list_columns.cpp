/*
 * Makes columns out of a title, a function that answers the model's roles for a row, and a width.
 * The functions hold their own copies of what they capture, so a column does not depend on the
 * caller's variables. A role they don't handle gets an empty QVariant, which leaves the view its
 * default. ListScreen stretches a column whose width is 0.
 */
#include "ui/lists/list_columns.h"

#include <QFont>

#include "core/number_utils.h"

namespace kalvora::ui {

// U+2066 opens a left-to-right isolate and U+2069 ends it; without the second mark the isolate
// would run on to the end of the paragraph.
QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

ListColumn positionColumn(int width) {
  return {QStringLiteral("ردیف"),
          [](const data::SqlRow&, int position, int role) -> QVariant {
            if (role == Qt::DisplayRole) return core::toPersianDigits(QString::number(position + 1));
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            return {};
          },
          width};
}

ListColumn textColumn(const QString& title, RowText text, int width, bool rightAligned) {
  return {title,
          [text = std::move(text), rightAligned](const data::SqlRow& row, int, int role) -> QVariant {
            if (role == Qt::DisplayRole) return text(row);
            // Names and notes may be cut with an ellipsis in the cell, so the tooltip gives them
            // whole.
            if (role == Qt::ToolTipRole && rightAligned) return text(row);
            // AlignAbsolute keeps the text at the physical right edge; without it Qt mirrors
            // AlignRight to the left in a right-to-left layout.
            if (role == Qt::TextAlignmentRole)
              return rightAligned ? int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter) : int(Qt::AlignCenter);
            return {};
          },
          width};
}

ListColumn amountColumn(const QString& title, RowText text, std::function<QColor(const data::SqlRow&)> color,
                        int width) {
  return {title,
          [text = std::move(text), color = std::move(color)](const data::SqlRow& row, int, int role) -> QVariant {
            if (role == Qt::DisplayRole) return text(row);
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            if (role == Qt::ForegroundRole) return color(row);
            if (role == Qt::FontRole) {
              QFont bold;
              bold.setBold(true);
              return bold;
            }
            return {};
          },
          width};
}

ListColumn iconColumn(IconKind kind, const QColor& color, const QString& tip, int width) {
  return {QString(),
          [kind, color, tip](const data::SqlRow&, int, int role) -> QVariant {
            if (role == Qt::DecorationRole) return makeIcon(kind, color);
            if (role == Qt::ToolTipRole) return tip;
            return {};
          },
          width};
}

}  // namespace kalvora::ui
