#include "ui/screens/money/money_columns.h"

#include "core/number_utils.h"
#include "data/database_error.h"
#include "state/store_info_provider.h"

namespace kalvora::ui::money {

QString storeName(data::AppDatabase& db) {
  try {
    const auto info = state::StoreInfoProvider::readFirst(db);
    return info ? info->storeName : QString();
  } catch (const data::DataError&) {
    return {};  // the list prints without the store's name rather than not at all
  }
}

}  // namespace kalvora::ui::money
