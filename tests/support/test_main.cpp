// Shared entry of every test program: a QApplication on the offscreen platform, so widget
// tests and live queries (which need an event loop) run without a display.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setOrganizationName("KalvoraTests");
  QApplication::setApplicationName("kalvora-tests");
  QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
