#include "asset_paths.h"

namespace kalvora::assets {
void ensureLinked() {}
}  // namespace kalvora::assets
