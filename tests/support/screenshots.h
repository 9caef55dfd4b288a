// Saves a picture of a widget when KALVORA_SCREENSHOT_DIR is set, for looking at screens.
#pragma once

#include <QDir>
#include <QWidget>

inline void saveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || !widget) return;
  QDir().mkpath(dir);
  widget->grab().save(QDir(dir).filePath(name + ".png"));
}
