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
  // Used by the start-up benchmark: leave as soon as the first real screen is on show, with
  // status 3 when it is not the login (the books did not open).
  if (qEnvironmentVariableIsSet("KALVORA_EXIT_WHEN_SHOWN")) {
    QObject::connect(
        &window, &kalvora::app::MyApp::startFinished, &app,
        [&window] { QApplication::exit(window.rootScreen() && window.rootScreen()->showsLogin() ? 0 : 3); },
        Qt::QueuedConnection);
  }
  // Shown first: the database is checked and opened while the window shows its busy state.
  window.showMaximized();
  window.start();
  QTimer::singleShot(0, &window, [&window] {
    window.raise();
    window.activateWindow();
  });
  return app.exec();
}
