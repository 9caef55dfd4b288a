// BottomRotatingAdBanner: the strip along the bottom of the home screen that shows the
// advertisements of a fetched configuration one after another while the machine is online.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkInformation>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kalvora::ui {

// One advertisement of the configuration document.
struct AdBanner {
  QString imageUrl;
  QString targetUrl;
  bool active = true;
  bool operator==(const AdBanner&) const = default;
  // Throws AdConfigError when a key holds a value of the wrong type.
  static AdBanner fromJson(const QJsonValue& value);
};

class AdConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a configuration document says: the rotation period and the active banners.
struct AdConfig {
  int rotationSeconds = 10;
  std::vector<AdBanner> banners;
  // Reads `body`; a rotation that is not a number of at least one whole second keeps
  // `currentRotation`. Throws AdConfigError for a document of the wrong shape.
  static AdConfig parse(const QByteArray& body, int currentRotation);
};

class BottomRotatingAdBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 80;
  static constexpr int kMaxImageWidth = 700;

  struct Options {
    QUrl configUrl;                 // empty: the build setting
    int timeoutMs = 10000;          // for the configuration request
    bool systemConnectivity = true; // follow the platform's connectivity service
  };
  // Hands a link to the platform; false when nothing could open it.
  using UrlLauncher = std::function<bool(const QUrl&)>;

  explicit BottomRotatingAdBanner(QWidget* parent = nullptr);
  BottomRotatingAdBanner(const Options& options, QWidget* parent = nullptr);
  ~BottomRotatingAdBanner() override;

  void setUrlLauncher(UrlLauncher launcher) { _launch = std::move(launcher); }

  // The platform's connectivity report; the system watcher calls this, and tests do.
  void setReachability(QNetworkInformation::Reachability reachability);
  static bool isOnline(QNetworkInformation::Reachability reachability);

  bool online() const { return _online; }
  bool isLoading() const { return _loading; }
  const std::vector<AdBanner>& banners() const { return _banners; }
  int currentIndex() const { return _index; }
  int rotationSeconds() const { return _rotationSeconds; }
  bool isRotating() const;
  int configRequests() const { return _configRequests; }
  bool hasImage(int index) const { return !_images.value(index).isNull(); }

  // What one rotation tick does: the next banner, wrapping after the last.
  void advance();
  // Opens the target of the banner shown (what a click on the image does).
  void openCurrent();

 signals:
  // A configuration request ended, successfully or not.
  void configFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _initConnectivity();
  void _loadConfig();
  void _onConfigReply(QNetworkReply* reply);
  void _loadImages();
  void _restartTimer();
  void _openUrl(const QString& url);
  void _updateVisibility();
  QRect _imageRect() const;

  Options _options;
  QNetworkAccessManager* _network;
  QTimer* _timer;
  UrlLauncher _launch;
  bool _online = false;
  bool _loading = false;
  std::vector<AdBanner> _banners;
  QHash<int, QPixmap> _images;
  int _index = 0;
  int _rotationSeconds = 10;
  int _configRequests = 0;
  int _generation = 0;  // images of an older configuration are dropped when they arrive
};

}  // namespace kalvora::ui
