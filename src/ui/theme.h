// The look of every screen: the Vazirmatn faces, right-to-left layout, fa_IR and one
// Material-like style sheet derived from the seed colour.
#pragma once

#include <QColor>
#include <QString>

class QApplication;

namespace kalvora::ui {

inline const QColor kSeedColor(0x21, 0x96, 0xF3);
inline constexpr const char* kFontFamily = "Vazirmatn";

// The palette: every colour a widget needs by name, so no widget carries its own.
namespace theme {
inline QColor primary() { return kSeedColor; }
inline QColor primaryDark() { return QColor(0x19, 0x76, 0xD2); }
inline QColor danger() { return QColor(0xD3, 0x2F, 0x2F); }
inline QColor success() { return QColor(0x2E, 0x7D, 0x32); }  // money in, a balance not below zero
inline QColor warning() { return QColor(0xF5, 0x7C, 0x00); }  // amber: stock at or under the low-stock threshold
inline QColor text() { return QColor(0x1A, 0x1C, 0x1E); }
inline QColor icon() { return QColor(0x54, 0x6E, 0x7A); }
inline QColor muted() { return QColor(0x60, 0x7D, 0x8B); }
inline QColor surface() { return QColor(0xFF, 0xFF, 0xFF); }
inline QColor background() { return QColor(0xF4, 0xF8, 0xFC); }
inline QColor border() { return QColor(0xE0, 0xE6, 0xEC); }
}  // namespace theme

// Loads the embedded faces into Qt; false when a face could not be loaded.
bool loadApplicationFonts();
QString styleSheet();
// Enter presses the focused button (installed once by applyTheme).
void installKeyboardHabits(QApplication& app);
// Fonts, direction, locale, translations and style sheet for the whole application.
void applyTheme(QApplication& app);

}  // namespace kalvora::ui
