// The back action of a pushed screen: a button at the start of its title bar and the Escape key.
#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace kalvora::ui {

class ScreenFrame;

// Adds the "بازگشت" button (named "backButton") before the title of `frame` and binds Escape
// anywhere in `screen` to the same action.
QPushButton* addBackButton(ScreenFrame* frame, QWidget* screen, const std::function<void()>& onBack);

}  // namespace kalvora::ui
