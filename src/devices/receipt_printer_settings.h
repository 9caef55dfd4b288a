// How this computer's receipt printer is reached and what it does after a sale. Each counter has
// its own printer, so this lives in the computer's own settings, not in the books.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "devices/escpos.h"

class QSettings;

namespace kalvora::devices {

enum class PrinterConnection {
  System,   // the system's printers through the print dialog, as any document
  Network,  // a raw port on the network (9100)
  Device,   // a device file: a USB printer (/dev/usb/lp0)
};

enum class PaperWidth { Mm80, Mm58 };

// A roll and what a receipt printer prints across it: 576 dots on 72 mm of an 80 mm roll, 384
// on 48 mm of a 58 mm one (203 dots to the inch).
struct RollPaper {
  double rollMm = 80;
  double printableMm = 72;
  int dots = 576;
};
RollPaper rollPaper(PaperWidth width);

struct ReceiptPrinterSettings {
  PrinterConnection connection = PrinterConnection::System;
  QString host;
  quint16 port = 9100;
  QString device = QStringLiteral("/dev/usb/lp0");
  PaperWidth paper = PaperWidth::Mm80;
  bool cut = true;
  bool printAfterSale = true;
  // The drawer's pin; none: no drawer on this printer.
  std::optional<escpos::DrawerPin> drawerPin = escpos::DrawerPin::Pin2;
  // The cashboxes whose money goes into this counter's drawer; none: those whose type is the
  // cashbox editor's "cash" suggestion.
  std::optional<QList<qint64>> drawerCashboxes;

  // The printer takes its bytes from the program (network or device), not the print dialog.
  bool sendsDirectly() const { return connection != PrinterConnection::System; }

  // What is stored, with the defaults above for anything absent or unreadable.
  static ReceiptPrinterSettings read(const QSettings& settings);
  void write(QSettings& settings) const;

  // Why these settings cannot be used (a blank host or device), in Persian; none when sound.
  std::optional<QString> problem() const;

  bool operator==(const ReceiptPrinterSettings&) const = default;
};

// The type the cashbox editor suggests for cash: cashboxes of this type are the drawer's unless
// the manager marks others.
QString cashCashboxType();

}  // namespace kalvora::devices
