// Sending a receipt printer its bytes: over the network (a raw port, 9100 by default) or into a
// device file (a USB printer, /dev/usb/lp0). Both wait, so they run off the window's thread; a
// printer that does not answer in time is told in Persian and nothing waits for it any longer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kalvora::devices {

inline constexpr quint16 kRawPrintPort = 9100;
inline constexpr int kPrinterTimeoutMs = 4000;

// Nothing when every byte reached the printer; otherwise the Persian reason.
std::optional<QString> sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes,
                                            int timeoutMs = kPrinterTimeoutMs);
std::optional<QString> sendToDevicePrinter(const QString& device, const QByteArray& bytes,
                                           int timeoutMs = kPrinterTimeoutMs);

}  // namespace kalvora::devices
