// Sending a receipt printer its bytes: a fake network printer (a local listener) receives every
// byte; a printer that refuses, or a device that is not there, is told in Persian.
#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <optional>
#include <thread>

#include "devices/printer_link.h"

using kalvora::devices::sendToDevicePrinter;
using kalvora::devices::sendToNetworkPrinter;

namespace {

QByteArray receiptBytes() {
  QByteArray bytes;
  for (int i = 0; i < 200000; ++i) bytes.append(char(i * 7 % 251));
  return bytes;
}

}  // namespace

TEST(PrinterLink, AFakeNetworkPrinterReceivesEveryByte) {
  QTcpServer printer;
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost, 0));
  const QByteArray bytes = receiptBytes();
  std::optional<QString> failure = QStringLiteral("not run");
  std::thread till([&] { failure = sendToNetworkPrinter(QStringLiteral("127.0.0.1"), printer.serverPort(), bytes); });
  QByteArray received;
  if (printer.waitForNewConnection(10000)) {
    QTcpSocket* socket = printer.nextPendingConnection();
    while (socket->state() == QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
      if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(10000)) break;
      received += socket->readAll();
    }
  }
  till.join();
  EXPECT_EQ(failure, std::nullopt) << failure.value_or(QString()).toStdString();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(PrinterLink, APrinterThatRefusesOrADeviceThatIsNotThereIsToldInPersian) {
  quint16 closedPort = 0;
  {
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    closedPort = gone.serverPort();
  }
  const std::optional<QString> refused = sendToNetworkPrinter(QStringLiteral("127.0.0.1"), closedPort, "x", 2000);
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(refused->startsWith(QStringLiteral("چاپگر رسید"))) << refused->toStdString();
  EXPECT_TRUE(refused->contains(QStringLiteral("پاسخ نداد"))) << refused->toStdString();

  QTemporaryDir dir;
  const std::optional<QString> missing = sendToDevicePrinter(dir.filePath(QStringLiteral("lp9")), "x", 2000);
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->contains(QStringLiteral("باز نشد"))) << missing->toStdString();

  // A file standing for the device takes the bytes as they are.
  const QString device = dir.filePath(QStringLiteral("lp0"));
  QFile(device).open(QIODevice::WriteOnly);
  const QByteArray bytes = receiptBytes();
  EXPECT_EQ(sendToDevicePrinter(device, bytes), std::nullopt);
  QFile written(device);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll() == bytes);
}
