// Keys as a keyboard sends them (to the focused widget of the active window) and answers to
// the modal questions a screen asks, for the screen tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace kalvora::test {

// The window the keys go to when no window is active (a closed dialog hands the activation
// back, as a window manager does).
inline QWidget*& keyWindow() {
  static QWidget* window = nullptr;
  return window;
}

inline void press(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (!QApplication::activeWindow() && keyWindow()) {
    keyWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyWindow()));
  }
  QWidget* target = QApplication::focusWidget();
  ASSERT_TRUE(target);
  QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
}

inline void type(const QString& text) {
  for (const QChar c : text) {
    const Qt::Key key = c.isDigit() && c.unicode() < 128 ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown;
    press(key, QString(c));
  }
}

inline void enter() { press(Qt::Key_Return); }

struct SeenDialog {
  QString title;
  QString text;
};

// Answers the next modal dialogs one after the other, pressing the named buttons (or, for the
// name "Enter", the Return key on the dialog as it opened). It polls without blocking, so a
// dialog's own loop can end before the next one opens.
inline void answerDialogs(QStringList buttons, std::vector<SeenDialog>* seen, int tries = 500) {
  QTimer::singleShot(10, [buttons, seen, tries]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->property("answered").toBool()) {
      if (tries > 0) answerDialogs(buttons, seen, tries - 1);
      else ADD_FAILURE() << "no dialog for " << buttons.front().toStdString();
      return;
    }
    SeenDialog s{modal->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) s.text = box->text();
    if (auto* label = modal->findChild<QLabel*>("questionText")) s.text = label->text();
    seen->push_back(s);
    modal->setProperty("answered", true);
    if (buttons.front() == QLatin1String("Enter")) {
      QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
      QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Return, QString(), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Return, QString(), Qt::NoModifier);
    } else {
      auto* button = modal->findChild<QPushButton*>(buttons.front());
      ASSERT_TRUE(button) << buttons.front().toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    }
    buttons.pop_front();
    if (!buttons.isEmpty()) answerDialogs(buttons, seen);
  });
}

}  // namespace kalvora::test
