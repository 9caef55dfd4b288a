// Shared entry of every test program: a QApplication on the offscreen platform, so widget
// tests and live queries (which need an event loop) run without a display, and the program's
// clock set to noon of the day the run started, moving on with real time from there: the
// program and the tests read the same "now", and a run begun just before midnight does not see
// the day change under a test that compares with today.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <gtest/gtest.h>

#include "core/clock.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setOrganizationName("KalvoraTests");
  QApplication::setApplicationName("kalvora-tests");
  QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
  const QDateTime noon(QDate::currentDate(), QTime(12, 0));
  QElapsedTimer running;
  running.start();
  const kalvora::core::ClockOverride clock([noon, running] { return noon.addMSecs(running.elapsed()); });
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
