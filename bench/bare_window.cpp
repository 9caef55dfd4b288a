// The floor for start-up: a bare Qt Widgets window built like Kalvora's, closed once shown.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("Kalvora")));
  window.showMaximized();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
