// makeCard: the raised white card with rounded corners that holds a screen's form.
#pragma once

class QFrame;
class QWidget;

namespace kalvora::ui {

QFrame* makeCard(QWidget* parent);

}  // namespace kalvora::ui
