/*
 * Keeps the receipt printer's settings under one group of keys in a QSettings store, turns a paper
 * width into a roll's measures and says why a set of settings cannot be used. read() starts from
 * the struct's defaults and lets the stored values it recognises replace them, so a missing or odd
 * entry is not an error. write() stores the same words that read() compares with, so the two have
 * to change together. Neither of them calls problem(); that check is left to the caller.
 */
#include "devices/receipt_printer_settings.h"

#include <QSettings>

namespace kalvora::devices {

namespace {

const QString kGroup = QStringLiteral("receipt_printer/");

QString key(const char* name) { return kGroup + QLatin1String(name); }

}  // namespace

RollPaper rollPaper(PaperWidth width) {
  if (width == PaperWidth::Mm58) return {58, 48, 384};
  return {80, 72, 576};
}

QString cashCashboxType() { return QStringLiteral("نقد"); }

ReceiptPrinterSettings ReceiptPrinterSettings::read(const QSettings& settings) {
  ReceiptPrinterSettings s;
  const QString connection = settings.value(key("connection")).toString();
  if (connection == QLatin1String("network")) s.connection = PrinterConnection::Network;
  else if (connection == QLatin1String("device")) s.connection = PrinterConnection::Device;
  s.host = settings.value(key("host")).toString().trimmed();
  bool ok = false;
  const uint port = settings.value(key("port"), 9100).toUInt(&ok);
  // The range is checked before the cast, because quint16 would wrap: 70000 would become port
  // 4464. A port out of range leaves the default.
  if (ok && port > 0 && port <= 65535) s.port = quint16(port);
  const QString device = settings.value(key("device")).toString().trimmed();
  // A blank path keeps the default device, so a blank one that was saved comes back as the
  // default.
  if (!device.isEmpty()) s.device = device;
  if (settings.value(key("paper")).toString() == QLatin1String("58")) s.paper = PaperWidth::Mm58;
  s.cut = settings.value(key("cut"), true).toBool();
  s.printAfterSale = settings.value(key("print_after_sale"), true).toBool();
  const QString pin = settings.value(key("drawer_pin"), QStringLiteral("2")).toString();
  // "2" and any unknown word leave the default pin; just "none" means there is no drawer.
  if (pin == QLatin1String("5")) s.drawerPin = escpos::DrawerPin::Pin5;
  else if (pin == QLatin1String("none")) s.drawerPin.reset();
  // An absent key leaves the list unset, while a stored empty text gives an empty list: no cashbox
  // is marked. Unusable and repeated parts are dropped, so "3, 7,3,x,0" gives 3 and 7.
  if (settings.contains(key("drawer_cashboxes"))) {
    QList<qint64> ids;
    for (const QString& part : settings.value(key("drawer_cashboxes")).toString().split(u',', Qt::SkipEmptyParts)) {
      bool okId = false;
      const qint64 id = part.trimmed().toLongLong(&okId);
      if (okId && id > 0 && !ids.contains(id)) ids.append(id);
    }
    s.drawerCashboxes = ids;
  }
  return s;
}

void ReceiptPrinterSettings::write(QSettings& settings) const {
  // Indexed by the enumerator's value, so the words must stand in the order of PrinterConnection.
  static const char* const kConnections[] = {"system", "network", "device"};
  settings.setValue(key("connection"), QLatin1String(kConnections[int(connection)]));
  settings.setValue(key("host"), host.trimmed());
  settings.setValue(key("port"), uint(port));
  settings.setValue(key("device"), device.trimmed());
  settings.setValue(key("paper"), paper == PaperWidth::Mm58 ? QStringLiteral("58") : QStringLiteral("80"));
  settings.setValue(key("cut"), cut);
  settings.setValue(key("print_after_sale"), printAfterSale);
  settings.setValue(key("drawer_pin"), !drawerPin                            ? QStringLiteral("none")
                                       : *drawerPin == escpos::DrawerPin::Pin5 ? QStringLiteral("5")
                                                                               : QStringLiteral("2"));
  if (drawerCashboxes) {
    QStringList ids;
    for (qint64 id : *drawerCashboxes) ids << QString::number(id);
    settings.setValue(key("drawer_cashboxes"), ids.join(u','));
  } else {
    // Without this an earlier list would stay stored and read() would bring it back.
    settings.remove(key("drawer_cashboxes"));
  }
  settings.sync();
}

// Checks just the fields the chosen connection uses: a blank host is no problem for a device file.
std::optional<QString> ReceiptPrinterSettings::problem() const {
  if (connection == PrinterConnection::Network) {
    if (host.trimmed().isEmpty()) return QStringLiteral("نشانی چاپگر رسید را وارد کنید.");
    if (port == 0) return QStringLiteral("درگاه چاپگر رسید درست نیست.");
  }
  if (connection == PrinterConnection::Device && device.trimmed().isEmpty())
    return QStringLiteral("مسیر دستگاه چاپگر رسید را وارد کنید؛ مثلاً /dev/usb/lp0");
  return std::nullopt;
}

}  // namespace kalvora::devices
