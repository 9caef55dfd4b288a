// askYesNo: the one right-to-left yes/no question; closing it any other way counts as no.
#pragma once

#include <QString>

class QWidget;

namespace kalvora::ui {

struct Question {
  QString title;
  QString text;
  QString yesText = QStringLiteral("بله");
  QString noText = QStringLiteral("خیر");
  bool yesIsDestructive = false;  // shown in red
  // Enter answers yes. Only for questions that destroy nothing (a save); elsewhere Enter keeps
  // the safe answer.
  bool yesIsDefault = false;
};

// Buttons are named "yesButton" and "noButton" for tests.
bool askYesNo(QWidget* parent, const Question& question);

}  // namespace kalvora::ui
