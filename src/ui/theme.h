// The look of every screen: the Vazirmatn faces, right-to-left layout, fa_IR and one
// Material-like style sheet derived from the seed colour.
#pragma once

#include <QColor>
#include <QString>

class QApplication;

namespace kalvora::ui {

inline const QColor kSeedColor(0x21, 0x96, 0xF3);
inline constexpr const char* kFontFamily = "Vazirmatn";

// Loads the embedded faces into Qt; false when a face could not be loaded.
bool loadApplicationFonts();
QString styleSheet();
// Fonts, direction, locale, translations and style sheet for the whole application.
void applyTheme(QApplication& app);

}  // namespace kalvora::ui
