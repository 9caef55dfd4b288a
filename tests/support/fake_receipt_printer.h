// A receipt printer on the network for tests: a local listener that keeps the bytes of each
// connection as one job. It answers only while the test's event loop turns (QTest::qWaitFor).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class FakeReceiptPrinter : public QObject {
 public:
  FakeReceiptPrinter() {
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        auto* bytes = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes] { *bytes += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, bytes] {
          *bytes += socket->readAll();
          jobs.append(*bytes);
          delete bytes;
          socket->deleteLater();
        });
      }
    });
  }

  bool listening() const { return _server.isListening(); }
  quint16 port() const { return _server.serverPort(); }

  // One entry per connection closed: the whole stream the printer was sent.
  QList<QByteArray> jobs;

 private:
  QTcpServer _server;
};

// A port on this computer where nothing listens: the connection is refused at once.
inline quint16 refusingPrinterPort() {
  QTcpServer gone;
  gone.listen(QHostAddress::LocalHost, 0);
  return gone.serverPort();
}
