// BottomRotatingAdBanner: the document rules, and fetches from a small local HTTP server.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "ui/widgets/bottom_rotating_ad_banner.h"

using kalvora::ui::AdBanner;
using kalvora::ui::AdConfig;
using kalvora::ui::AdConfigError;
using kalvora::ui::BottomRotatingAdBanner;
using R = QNetworkInformation::Reachability;

namespace {

// Answers every request with one fixed status and body; `silent` accepts and never answers.
class TinyHttpServer : public QTcpServer {
 public:
  int status = 200;
  QByteArray body;
  bool silent = false;
  int requests = 0;

  TinyHttpServer() {
    // Port 0 lets the system choose a free port, so tests do not collide; url() reads the chosen
    // one back.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so they are taken until none is
      // left.
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // A blank line ends the headers of an HTTP request. A silent server returns here too, so
          // it leaves the socket open and does not count the request.
          if (!s->readAll().contains("\r\n\r\n") || silent) return;
          ++requests;
          s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          // Closes only after the written bytes have been sent, so the answer is not cut short.
          s->disconnectFromHost();
        });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/banner_config.json").arg(serverPort())); }
};

struct LogCapture {
  // Static because Qt takes a plain function as its handler, which cannot reach an instance. Use
  // one capture at a time, since each new one clears the lines.
  static inline QStringList lines;
  QtMessageHandler previous;
  LogCapture() {
    lines.clear();
    // While a capture lives, messages go to the list alone; the earlier handler is kept and put
    // back by the destructor.
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines << m; });
  }
  ~LogCapture() { qInstallMessageHandler(previous); }
  static bool has(const QString& part) {
    for (const QString& l : lines)
      if (l.contains(part)) return true;
    return false;
  }
};

// The banner inside a shown window, as on the dashboard.
std::unique_ptr<BottomRotatingAdBanner> banner(const QUrl& url, int timeoutMs = 3000) {
  // One window, made on the first call and shared by the later ones. It must be shown, or the
  // banner would report itself hidden whatever its state.
  static QWidget* window = [] {
    auto* w = new QWidget;
    w->resize(900, 200);
    w->show();
    return w;
  }();
  BottomRotatingAdBanner::Options o;
  o.configUrl = url;
  o.timeoutMs = timeoutMs;
  // The machine's own network state is left out, so the tests decide it through setReachability().
  o.systemConnectivity = false;
  auto b = std::make_unique<BottomRotatingAdBanner>(o, window);
  b->setGeometry(0, 0, 900, 80);
  return b;
}

}  // namespace

TEST(AdConfigTest, DocumentRules) {
  struct Case {
    const char* json;
    // A value that is missing, not a number or below 1 keeps the 10 passed in. Fractions are cut:
    // 2.9 gives 2, while 0.7 gives 0 and so keeps 10.
    int rotation;       // with 10 before
    // Counts active entries, and an entry without "active" is active. Null or absent banners mean
    // none, but one value of a wrong type fails the whole document.
    int banners;        // -1: the document fails
  } cases[] = {
      {R"({"rotationSeconds": 3, "banners": [{"imageUrl": "a"}, {"imageUrl": "b", "active": true}]})", 3, 2},
      {R"({"rotationSeconds": 0, "banners": null})", 10, 0},
      {R"({"rotationSeconds": -4})", 10, 0},
      {R"({"rotationSeconds": "3", "banners": []})", 10, 0},
      {R"({"rotationSeconds": 0.7})", 10, 0},
      {R"({"rotationSeconds": 2.9})", 2, 0},
      {R"({"banners": [{"active": false}, {"targetUrl": "https://x.ir"}]})", 10, 1},
      {R"({"banners": [{"active": "yes"}]})", 10, -1},
      {R"({"banners": [{"imageUrl": 5}]})", 10, -1},
      {R"({"banners": ["https://x.ir/a.png"]})", 10, -1},
      {R"({"banners": {"imageUrl": "a"}})", 10, -1},
      {R"([1, 2])", 10, -1},
      {R"(not json)", 10, -1},
  };
  for (const Case& c : cases) {
    try {
      const AdConfig config = AdConfig::parse(c.json, 10);
      EXPECT_EQ(config.rotationSeconds, c.rotation) << c.json;
      // Also catches a bad document that is accepted, since a size never equals -1.
      EXPECT_EQ(int(config.banners.size()), c.banners) << c.json;
    } catch (const AdConfigError&) {
      // Reached when parsing throws, which is right only for the cases marked -1.
      EXPECT_EQ(c.banners, -1) << c.json;
    }
  }
  const AdConfig config = AdConfig::parse(R"({"banners": [{"targetUrl": "https://x.ir"}]})", 10);
  EXPECT_EQ(config.banners[0], (AdBanner{"", "https://x.ir", true}));
}

TEST(BannerTest, RotatesThroughTheActiveBannersAndOpensOnlyWebLinks) {
  TinyHttpServer server;
  server.body = R"({"rotationSeconds": 3, "banners": [
      {"imageUrl": "", "targetUrl": "https://shop.example/one"},
      {"imageUrl": "", "targetUrl": "file:///etc/passwd"},
      {"imageUrl": "", "targetUrl": ""},
      {"imageUrl": "", "targetUrl": "https://shop.example/off", "active": false}]})";
  auto b = banner(server.url());
  EXPECT_FALSE(b->isVisible());
  // The spy exists before the banner goes online, because going online is what starts the fetch.
  QSignalSpy done(b.get(), &BottomRotatingAdBanner::configFinished);
  b->setReachability(R::Online);
  ASSERT_TRUE(done.wait(3000));
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->height(), 80);
  // Four entries were sent; the inactive one is dropped.
  ASSERT_EQ(b->banners().size(), 3u);
  EXPECT_EQ(b->rotationSeconds(), 3);
  EXPECT_TRUE(b->isRotating());

  QList<QUrl> opened;
  b->setUrlLauncher([&](const QUrl& u) {
    opened << u;
    return true;
  });
  LogCapture log;
  QList<int> order;
  for (int i = 0; i < 4; ++i) {
    order << b->currentIndex();
    // Clicks the middle of the 900 by 80 strip, then moves on by hand rather than waiting for the
    // 3-second rotation.
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(450, 40));
    b->advance();
  }
  EXPECT_EQ(order, QList<int>({0, 1, 2, 0}));
  // Index 0 comes up twice in four steps, so its link opens twice. The file: link is refused and
  // logged, and the empty one opens nothing.
  EXPECT_EQ(opened, QList<QUrl>({QUrl("https://shop.example/one"), QUrl("https://shop.example/one")}));
  EXPECT_TRUE(LogCapture::has("file"));

  // Offline hides the strip at once; back online shows the same banners without a new request.
  b->setReachability(R::Disconnected);
  EXPECT_FALSE(b->isVisible());
  b->setReachability(R::Online);
  EXPECT_TRUE(b->isVisible());
  // The widget's own count and the server's must agree that the document was fetched once.
  EXPECT_EQ(b->configRequests(), 1);
  EXPECT_EQ(server.requests, 1);
}

TEST(BannerTest, OneBannerDoesNotRotate) {
  TinyHttpServer server;
  server.body = R"({"banners": [{"imageUrl": "", "targetUrl": "https://a.ir"}, {"active": false}]})";
  auto b = banner(server.url());
  QSignalSpy done(b.get(), &BottomRotatingAdBanner::configFinished);
  // Local reachability is already enough for the fetch; Online is not required.
  b->setReachability(R::Local);
  ASSERT_TRUE(done.wait(3000));
  EXPECT_EQ(b->banners().size(), 1u);
  EXPECT_FALSE(b->isRotating());
  // The document names no rotation time, so the default of 10 stays.
  EXPECT_EQ(b->rotationSeconds(), 10);
}

TEST(BannerTest, FailuresOnlyLogAndLeaveTheStripHidden) {
  struct Case {
    int status;
    QByteArray body;
    bool silent;
    const char* logPart;
  } cases[] = {
      {404, "missing", false, "Ad config http status: 404"},
      {200, R"({"banners": [{"active": "no"}]})", false, "Error loading ad config: "},
      {200, "", true, "Error loading ad config: "},  // never answers: the time-out ends it
  };
  // Server, capture and banner are new in each pass, so a log line from one case cannot satisfy
  // the next.
  for (const Case& c : cases) {
    TinyHttpServer server;
    server.status = c.status;
    server.body = c.body;
    server.silent = c.silent;
    LogCapture log;
    // The 400 ms limit ends the silent case well before the 5-second wait below runs out.
    auto b = banner(server.url(), 400);
    QSignalSpy done(b.get(), &BottomRotatingAdBanner::configFinished);
    b->setReachability(R::Online);
    // configFinished is emitted after a failure too, so waiting for it works in all three cases.
    ASSERT_TRUE(done.wait(5000)) << c.logPart;
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(b->banners().empty());
    EXPECT_TRUE(LogCapture::has(c.logPart)) << c.logPart << " " << LogCapture::lines.join("|").toStdString();
  }
}
