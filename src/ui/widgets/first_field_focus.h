// Gives the focus a screen receives (when it is pushed, or shown again) to its first field.
#pragma once

class QWidget;

namespace kalvora::ui {

// Unlike a focus proxy, the screen stays out of the Tab chain: with a proxy, Tab would stop at
// the screen itself and jump to the proxy, skipping every control laid out before that field.
void focusFirstFieldOnEntry(QWidget* screen, QWidget* firstField);

}  // namespace kalvora::ui
