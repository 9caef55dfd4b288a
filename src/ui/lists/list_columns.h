// Column makers every list shares: the position, a centred or right-aligned text, an amount in
// a colour, an icon that acts.
#pragma once

#include <QColor>
#include <functional>

#include "ui/icons.h"
#include "ui/lists/sql_list_model.h"

namespace kalvora::ui {

using RowText = std::function<QString(const data::SqlRow&)>;

// A value that reads left to right inside the right-to-left row (codes, mobiles with spaces):
// "0912 000 1111" keeps its groups in order.
QString leftToRight(const QString& text);

// "ردیف": the position from 1 in Persian digits.
ListColumn positionColumn(int width = 50);
// A centred text; `rightAligned` for names and notes, which read from the right edge.
ListColumn textColumn(const QString& title, RowText text, int width = 0, bool rightAligned = false);
// A centred amount drawn bold in the colour `color` gives for the row.
ListColumn amountColumn(const QString& title, RowText text, std::function<QColor(const data::SqlRow&)> color,
                        int width = 0);
// An icon that a click acts on (set as a cell action or the deletion column).
ListColumn iconColumn(IconKind kind, const QColor& color, const QString& tip, int width = 44);

}  // namespace kalvora::ui
