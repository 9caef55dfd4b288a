/*
 * Pushes a finished byte stream to a printer, blocking the calling thread until the bytes are
 * handed over or time runs out. Both senders follow one pattern: a clock is started, a loop writes
 * what the other side accepts, and each wait gets only the time still left. The result is empty on
 * success and a Persian sentence on failure. Success means the socket or the device took the
 * bytes, not that paper came out.
 */
#include "devices/printer_link.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>


namespace kalvora::devices {

namespace {

// Wraps the text in a left-to-right isolate (U+2066 to U+2069), so an address or a path keeps its
// order inside a right-to-left Persian sentence.
QString ltrText(const QString& s) { return QChar(0x2066) + s + QChar(0x2069); }

QString notAnswered(const QString& where) {
  return QStringLiteral("چاپگر رسید (%1) پاسخ نداد. اتصال و روشن بودن چاپگر را بررسی کنید.").arg(ltrText(where));
}

}  // namespace

std::optional<QString> sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes, int timeoutMs) {
  const QString where = host + QLatin1Char(':') + QString::number(port);
  QTcpSocket socket;
  QElapsedTimer clock;
  // Started before connecting, so a slow connection leaves less time for the writing.
  clock.start();
  socket.connectToHost(host, port);
  if (!socket.waitForConnected(timeoutMs)) return notAnswered(where) + QStringLiteral(" (") + ltrText(socket.errorString()) + QLatin1Char(')');
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const qint64 n = socket.write(bytes.constData() + sent, bytes.size() - sent);
    if (n < 0) return notAnswered(where) + QStringLiteral(" (") + ltrText(socket.errorString()) + QLatin1Char(')');
    sent += n;
    // write only puts the bytes in the socket's buffer. No event loop is needed to send them,
    // because waitForBytesWritten does the work here, and the next write waits until the buffer is
    // empty.
    while (socket.bytesToWrite() > 0) {
      // With 4000 ms allowed and 3900 spent, the next wait is at most 100 ms.
      const qint64 left = timeoutMs - clock.elapsed();
      if (left <= 0 || !socket.waitForBytesWritten(int(left)))
        return notAnswered(where) + QStringLiteral(" (") + ltrText(socket.errorString()) + QLatin1Char(')');
    }
  }
  socket.disconnectFromHost();
  // The socket may already be closed by now, and then there is nothing to wait for. The wait is at
  // least 1 ms, since a negative time would mean waiting without end. Its outcome is not checked,
  // as the bytes have already left the buffer.
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
  return std::nullopt;
}

std::optional<QString> sendToDevicePrinter(const QString& device, const QByteArray& bytes, int timeoutMs) {
  // Opened without waiting: a printer that is off must not hold the worker past its time.
  const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return QStringLiteral("چاپگر رسید در %1 باز نشد (%2). اتصال چاپگر را بررسی کنید.")
        .arg(ltrText(device), ltrText(QString::fromLocal8Bit(std::strerror(errno))));
  }
  QElapsedTimer clock;
  clock.start();
  qsizetype sent = 0;
  std::optional<QString> failure;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
    if (n > 0) {
      sent += n;
      continue;
    }
    // A full device (EAGAIN) or an interrupted call (EINTR) is no failure; those fall through to
    // the poll below and the write is tried again.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      failure = notAnswered(device) + QStringLiteral(" (") + ltrText(QString::fromLocal8Bit(std::strerror(errno))) + QLatin1Char(')');
      break;
    }
    const qint64 left = timeoutMs - clock.elapsed();
    pollfd p{fd, POLLOUT, 0};
    // poll gives 0 when the time is up and a negative number on an error; both end the job.
    if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) {
      failure = notAnswered(device);
      // Leaves the loop instead of returning, so the descriptor is closed on this path too.
      break;
    }
  }
  ::close(fd);
  return failure;
}

}  // namespace kalvora::devices
