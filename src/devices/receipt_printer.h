// The counter's receipt printer and cash drawer: after a sale it prints the receipt and opens the
// drawer as this computer's settings say, prints the test page, the last receipt again and the
// day close's roll. Pictures are drawn on the window's thread; the bytes go to the printer on a
// thread of their own, one job after another, and the answer comes back as a signal. Printing
// never touches the books: a printer that fails leaves every saved document as it is.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/records.h"
#include "devices/escpos.h"
#include "devices/receipt_printer_settings.h"
#include "print/document.h"

class QSettings;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::print {
class PdfFonts;
}
namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::devices {

class ReceiptPrinter : public QObject {
  Q_OBJECT
 public:
  // `settings` is this computer's; both it and `db` outlive the printer. Without `fonts` the
  // documents' fonts are loaded at the first picture, not at start-up.
  ReceiptPrinter(data::AppDatabase& db, QSettings& settings, std::shared_ptr<const print::PdfFonts> fonts,
                 QObject* parent = nullptr);
  // Waits for the job on its way (each is bounded by the printer's time limit).
  ~ReceiptPrinter() override;

  const ReceiptPrinterSettings& settings() const { return _settings; }
  // Only a manager may; anyone else, or settings that cannot be used, get the Persian reason and
  // nothing changes. Marked drawer cashboxes that are exactly the cash-typed ones are kept as
  // "the cash-typed ones", so a cash box added later opens the drawer too.
  std::optional<QString> change(const ReceiptPrinterSettings& settings, const state::AuthProvider& auth);

  // The cashboxes whose money opens the drawer: the marked ones, or by default every cashbox
  // whose type is the "cash" suggestion. Throws data::DataError.
  std::vector<qint64> drawerCashboxes() const;
  // Every cashbox, for the manager to mark. Throws data::DataError.
  std::vector<data::Cashbox> cashboxes() const;

  // After a sale is saved (not edited): its receipt when the settings print after a sale, and
  // the drawer's pulse when money went into a drawer cashbox. Nothing with the system printer,
  // for any other invoice kind, or when there is nothing to do. True when a job was sent off.
  bool afterSale(qint64 invoiceId);
  // The last receipt printed here, again (no drawer). False, with `finished` telling why, when
  // there is none or the printer is the system's.
  bool reprintLast();
  // The store's name, every digit and every Persian letter, then the cut.
  bool printTestPage();
  // A roll document (the day close), as the printer's picture.
  bool printRoll(const print::Document& document);

  // The invoice the reprint key prints; none before the first receipt.
  std::optional<qint64> lastReceipt() const { return _lastReceipt; }
  // Jobs sent off and not yet answered.
  int pending() const { return _pending; }

  // The receipt of a stored sale (or sale return) on this printer's roll.
  print::Document receiptDocument(qint64 invoiceId) const;

 signals:
  // Once for every job sent off, on the window's thread: `message` is the Persian answer.
  void finished(bool ok, const QString& message);

 private:
  std::vector<qint64> cashTypedCashboxes() const;
  bool _refuse(const QString& message);
  bool _send(escpos::Job job, const QString& doneText, const QString& failurePrefix);
  escpos::Raster _picture(const print::Document& document);
  // A print someone asked for: the picture of what `build` gives, or `notReady` (with the
  // reason for %1) when it cannot be drawn.
  bool _printAsked(const std::function<print::Document()>& build, const QString& notReady, const QString& doneText);

  data::AppDatabase& _db;
  QSettings& _store;
  std::shared_ptr<const print::PdfFonts> _fonts;
  ReceiptPrinterSettings _settings;
  std::optional<qint64> _lastReceipt;
  int _pending = 0;
  QThreadPool _pool;
};

}  // namespace kalvora::devices
