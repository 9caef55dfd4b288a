/*
 * Fetches a JSON list of banners once a network is reachable, downloads their pictures and shows
 * one at a time in a strip of fixed height. A change of reachability starts the request, its reply
 * replaces the banner list, and the picture replies then fill `_images` by position in that list.
 * A timer moves `_index`, which painting and clicking both read, so the link opened belongs to the
 * banner whose turn it is. The strip takes up no height while it is offline or has no banners.
 */
#include "ui/widgets/bottom_rotating_ad_banner.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/build_settings.h"

Q_LOGGING_CATEGORY(lcBanner, "kalvora.banner")

namespace kalvora::ui {

namespace {

// Only web addresses leave the program: a link or picture address from the downloaded
// document must never open a local file or start another program.
bool isWebAddress(const QUrl& url) {
  // The host test also turns away an address such as "https:", which has a scheme but names no
  // server.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A missing key and an explicit null both read as empty text; any other value that is not a
// string, such as `"imageUrl": 5`, throws.
QString readText(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isString()) throw AdConfigError(std::string("\"") + key + "\" is not a string");
  return v.toString();
}

}  // namespace

AdBanner AdBanner::fromJson(const QJsonValue& value) {
  if (!value.isObject()) throw AdConfigError("a banner is not an object");
  const QJsonObject o = value.toObject();
  AdBanner banner;
  banner.imageUrl = readText(o, "imageUrl");
  banner.targetUrl = readText(o, "targetUrl");
  const QJsonValue active = o.value(QLatin1String("active"));
  // Without the key, or with null, the member's default of true stands, so a banner is left out
  // only when the document says false.
  if (!active.isUndefined() && !active.isNull()) {
    if (!active.isBool()) throw AdConfigError("\"active\" is not a boolean");
    banner.active = active.toBool();
  }
  return banner;
}

AdConfig AdConfig::parse(const QByteArray& body, int currentRotation) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError) throw AdConfigError(error.errorString().toStdString());
  if (!doc.isObject()) throw AdConfigError("the document is not a JSON object");
  const QJsonObject root = doc.object();
  AdConfig config;
  // Set before the document's own value is looked at, so each later return without a usable
  // rotation keeps the running one.
  config.rotationSeconds = currentRotation;
  const QJsonValue rotation = root.value(QLatin1String("rotationSeconds"));
  if (rotation.isDouble()) {
    // For example 7.9 gives 7, 0.5 changes nothing, and 5000000 becomes 2147483, whose 2147483000
    // ms still fits a 32-bit int.
    const double seconds = rotation.toDouble();
    // Whole seconds; kept within what a timer can count in milliseconds.
    if (seconds > 0 && std::floor(seconds) >= 1) config.rotationSeconds = int(std::min(std::floor(seconds), 2147483.0));
  }
  const QJsonValue banners = root.value(QLatin1String("banners"));
  if (banners.isUndefined() || banners.isNull()) return config;
  if (!banners.isArray()) throw AdConfigError("\"banners\" is not an array");
  for (const QJsonValue& item : banners.toArray()) {
    // The type checks come before the active test, so one malformed banner rejects the document
    // even when it is marked inactive.
    AdBanner banner = AdBanner::fromJson(item);
    if (banner.active) config.banners.push_back(std::move(banner));
  }
  return config;
}

BottomRotatingAdBanner::BottomRotatingAdBanner(QWidget* parent) : BottomRotatingAdBanner(Options{}, parent) {}

BottomRotatingAdBanner::BottomRotatingAdBanner(const Options& options, QWidget* parent)
    : QWidget(parent), _options(options), _network(new QNetworkAccessManager(this)), _timer(new QTimer(this)) {
  setObjectName(QStringLiteral("adBanner"));
  if (_options.configUrl.isEmpty()) _options.configUrl = QUrl(QString::fromUtf8(core::build::kBannerConfigUrl));
  _launch = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  setCursor(Qt::PointingHandCursor);
  connect(_timer, &QTimer::timeout, this, &BottomRotatingAdBanner::advance);
  // Collapses the strip at the start: setReachability returns early while the state stays offline
  // and would leave the height unset.
  _updateVisibility();
  // Comes last because it may start the configuration request at once, which needs the address
  // settled above.
  if (_options.systemConnectivity) _initConnectivity();
}

BottomRotatingAdBanner::~BottomRotatingAdBanner() = default;

void BottomRotatingAdBanner::_initConnectivity() {
  // Without a backend `_online` stays false, so the strip stays hidden and nothing is fetched
  // unless setReachability is called directly.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) ||
      !QNetworkInformation::instance()) {
    qCWarning(lcBanner).noquote() << "checkConnectivity error: no connectivity service is available";
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  connect(info, &QNetworkInformation::reachabilityChanged, this, &BottomRotatingAdBanner::setReachability);
  // The signal tells only of later changes, so the present state has to be read once here.
  setReachability(info->reachability());
}

bool BottomRotatingAdBanner::isOnline(QNetworkInformation::Reachability reachability) {
  using R = QNetworkInformation::Reachability;
  // Any network at all counts, as for a connectivity report that is not "none".
  return reachability == R::Local || reachability == R::Site || reachability == R::Online;
}

void BottomRotatingAdBanner::setReachability(QNetworkInformation::Reachability reachability) {
  const bool now = isOnline(reachability);
  // Reports that mean the same, such as Site followed by Online, end here and start no second
  // fetch.
  if (now == _online) return;
  _online = now;
  _updateVisibility();
  // Going offline keeps the banners, so coming back shows them without a request. After a failed
  // or empty configuration the list is still empty, and the next return online asks again.
  if (_online && _banners.empty()) _loadConfig();
}

void BottomRotatingAdBanner::_loadConfig() {
  // Lets one configuration request run at a time, even if the network drops and returns meanwhile;
  // _onConfigReply clears the flag.
  if (_loading) return;
  _loading = true;
  ++_configRequests;
  QNetworkRequest request(_options.configUrl);
  request.setTransferTimeout(_options.timeoutMs);
  QNetworkReply* reply = _network->get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { _onConfigReply(reply); });
}

void BottomRotatingAdBanner::_onConfigReply(QNetworkReply* reply) {
  // The reply is still emitting its signal here, so its deletion waits for the event loop.
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Tested before the error so that an HTTP failure is logged by its number. A request that got no
  // HTTP response has no status and falls through to the error text.
  if (status.isValid() && status.toInt() != 200) {
    qCWarning(lcBanner).noquote() << "Ad config http status: " + QString::number(status.toInt());
  } else if (reply->error() != QNetworkReply::NoError) {
    qCWarning(lcBanner).noquote() << "Error loading ad config: " + reply->errorString() + QStringLiteral("\n") +
                                         QStringLiteral("(network request to %1)").arg(_options.configUrl.toString());
  } else {
    try {
      // Parsed into a local first: if it throws, the banners, pictures and rotation in use stay as
      // they were.
      AdConfig config = AdConfig::parse(reply->readAll(), _rotationSeconds);
      _rotationSeconds = config.rotationSeconds;
      _banners = std::move(config.banners);
      _index = 0;
      // Must be raised before _loadImages captures it. Positions are reused by the new list, so a
      // late reply could otherwise put an old picture under a new banner.
      ++_generation;
      _images.clear();
      _loadImages();
      _updateVisibility();
      update();
      _restartTimer();
    } catch (const AdConfigError& e) {
      qCWarning(lcBanner).noquote() << "Error loading ad config: " + QString::fromUtf8(e.what()) +
                                           QStringLiteral("\n(while reading the configuration document)");
    }
  }
  // Cleared before the signal, so a slot already sees isLoading() as false.
  _loading = false;
  emit configFinished();
}

void BottomRotatingAdBanner::_loadImages() {
  for (int i = 0; i < int(_banners.size()); ++i) {
    const QUrl url(_banners[size_t(i)].imageUrl);
    if (!isWebAddress(url)) continue;  // an empty or non-web address draws nothing
    QNetworkReply* reply = _network->get(QNetworkRequest(url));
    // `i` and `generation` are copied because the reply arrives long after the loop has ended. A
    // failed download leaves no entry, and that banner's turn shows only the grey background.
    connect(reply, &QNetworkReply::finished, this, [this, reply, i, generation = _generation] {
      reply->deleteLater();
      if (generation != _generation || reply->error() != QNetworkReply::NoError) return;
      QPixmap picture;
      if (picture.loadFromData(reply->readAll())) {
        _images.insert(i, picture);
        update();
      }
    });
  }
}

bool BottomRotatingAdBanner::isRotating() const { return _timer->isActive(); }

void BottomRotatingAdBanner::_restartTimer() {
  _timer->stop();
  // With one banner there is nothing to rotate to, so the timer stays stopped.
  if (_banners.size() < 2) return;
  _timer->start(_rotationSeconds * 1000);
}

void BottomRotatingAdBanner::advance() {
  if (_banners.empty()) return;
  // With three banners, index 2 goes to 3 % 3 = 0.
  _index = (_index + 1) % int(_banners.size());
  update();
}

void BottomRotatingAdBanner::openCurrent() {
  if (_banners.empty()) return;
  _openUrl(_banners[size_t(_index)].targetUrl);
}

void BottomRotatingAdBanner::_openUrl(const QString& text) {
  if (text.isEmpty()) return;
  // Strict parsing refuses malformed text, where the default mode would try to repair it.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return;
  if (!isWebAddress(url)) {
    qCWarning(lcBanner).noquote() << "Ignoring ad link that is not a web address: " + url.scheme() + ":";
    return;
  }
  if (!_launch(url)) qCWarning(lcBanner).noquote() << "Error launching url " + text + " : no application opened it";
}

// Depends on both `_online` and `_banners`, so it has to be called after a change to either.
void BottomRotatingAdBanner::_updateVisibility() {
  const bool show = _online && !_banners.empty();
  setFixedHeight(show ? kHeight : 0);
  setVisible(show);
}

QRect BottomRotatingAdBanner::_imageRect() const {
  // In a strip 1000 px wide, w is 700 and the left edge is (1000 - 700) / 2 = 150; a strip
  // narrower than 700 px is filled across.
  const int w = qMin(width(), kMaxImageWidth);
  return QRect((width() - w) / 2, 0, w, kHeight);
}

void BottomRotatingAdBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
  const QPixmap picture = _images.value(_index);
  if (picture.isNull()) return;  // still loading, failed, or no address: nothing drawn
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect box = _imageRect();
  QPainterPath clip;
  clip.addRoundedRect(QRectF(box), 4, 4);
  p.setClipPath(clip);
  // Scales the picture to cover the box and lets the clip cut the excess. A 350×80 picture in a
  // 700×80 box becomes 700×160 and, being centred, loses about 40 px at the top and at the bottom.
  const QSize scaled = picture.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  p.drawPixmap(QRect(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                     scaled.height()),
               picture);
}

void BottomRotatingAdBanner::mouseReleaseEvent(QMouseEvent* event) {
  // The grey margins beside the image area do not open the link.
  if (event->button() == Qt::LeftButton && _imageRect().contains(event->position().toPoint())) openCurrent();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace kalvora::ui
