// makeCard: the raised white card with rounded corners that holds a screen's form.
#pragma once

class QFrame;
class QString;
class QVBoxLayout;
class QWidget;

namespace kalvora::ui {

QFrame* makeCard(QWidget* parent);
// A card with a bold heading; `body` receives its layout, the heading already in it.
QFrame* makeTitledCard(const QString& title, QWidget* parent, QVBoxLayout** body);

}  // namespace kalvora::ui
