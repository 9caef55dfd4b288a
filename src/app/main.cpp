// Kalvora's entry: the application object, the theme and the main window, maximised.
#include <QApplication>
#include <QSettings>
#include <QTimer>

#include "app/my_app.h"
#include "ui/theme.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Kalvora"));
  QApplication::setApplicationName(QStringLiteral("Kalvora"));
  QApplication::setApplicationVersion(QStringLiteral("2.4.0"));
  kalvora::ui::applyTheme(app);

  QSettings settings;
  kalvora::app::MyApp window(settings, kalvora::app::AppConfig::fromEnvironment());
  window.start();
  window.showMaximized();
  QTimer::singleShot(0, &window, [&window] {
    window.raise();
    window.activateWindow();
    // Used by the start-up benchmark: leave as soon as the first screen is on show.
    if (qEnvironmentVariableIsSet("KALVORA_EXIT_WHEN_SHOWN")) QApplication::quit();
  });
  return app.exec();
}
