// Resource paths of the embedded application assets.
#pragma once

namespace kalvora::assets {
inline constexpr const char* kRegularFont = ":/assets/fonts/Vazirmatn-Regular.ttf";
inline constexpr const char* kBoldFont = ":/assets/fonts/Vazirmatn-Bold.ttf";
inline constexpr const char* kDevLogo = ":/assets/images/dev_logo.png";
// Referenced by consumers so the linker keeps the resource object of this library.
void ensureLinked();
}  // namespace kalvora::assets
