// The Persian text of the exception being handled, whatever layer threw it; call it only
// inside a catch block.
#pragma once

#include <QString>

namespace kalvora::ui {

QString currentErrorText();

}  // namespace kalvora::ui
