// The store name the money lists' printouts carry; the column makers are the list framework's.
#pragma once

#include <QString>

#include "ui/lists/list_columns.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui::money {

using ui::amountColumn;
using ui::iconColumn;
using ui::positionColumn;
using ui::RowText;
using ui::textColumn;

// The store's name for a printout's head; empty when there is none or it cannot be read.
QString storeName(data::AppDatabase& db);

}  // namespace kalvora::ui::money
