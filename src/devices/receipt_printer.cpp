/*
 * Decides what the receipt printer is sent and when, and reports the outcome in Persian through
 * the finished signal. Each request builds its document and picture on the caller's thread, where
 * the database is read, and then _send hands only finished bytes to a one-thread pool. A true
 * result means the job was queued, not printed; the outcome follows later through the event loop.
 * Settings, fonts and the last receipt's id are kept in the object and are not touched by the
 * worker.
 */
#include "devices/receipt_printer.h"

#include <QSettings>

#include <algorithm>

#include "core/clock.h"
#include "devices/printer_link.h"
#include "devices/receipt_picture.h"
#include "documents/invoice_document.h"
#include "documents/invoice_receipt_document.h"
#include "documents/pdf_output.h"
#include "documents/printer_test_page.h"
#include "ledger/invoice_kind.h"
#include "ledger/ledger_reads.h"
#include "ledger/sale_posting.h"
#include "print/print_error.h"
#include "state/auth_provider.h"
#include "state/store_info_provider.h"

namespace kalvora::devices {

ReceiptPrinter::ReceiptPrinter(data::AppDatabase& db, QSettings& settings, std::shared_ptr<const print::PdfFonts> fonts,
                               QObject* parent)
    : QObject(parent), _db(db), _store(settings), _fonts(std::move(fonts)),
      _settings(ReceiptPrinterSettings::read(settings)) {
  _pool.setMaxThreadCount(1);  // one job after another, in the order they were sent
}

// Waits for the queued jobs as well as the running one, because each worker posts its result to
// this object and must not outlive it.
ReceiptPrinter::~ReceiptPrinter() { _pool.waitForDone(); }

// Checks come first, so a refused change leaves both the settings in use and the stored ones as
// they were.
std::optional<QString> ReceiptPrinter::change(const ReceiptPrinterSettings& settings, const state::AuthProvider& auth) {
  if (!auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند چاپگر رسید را تنظیم کند.");
  if (const std::optional<QString> problem = settings.problem()) return problem;
  _settings = settings;
  // A choice equal to the default is stored as no choice, so the drawer keeps following cashboxes
  // that later become cash ones. Marked {3, 1} against cash-typed {1, 3} is equal once both are
  // sorted, and the choice is dropped. Any other choice stays fixed, even an empty one while
  // cash-typed boxes exist.
  if (_settings.drawerCashboxes) {
    std::vector<qint64> marked(_settings.drawerCashboxes->begin(), _settings.drawerCashboxes->end());
    std::vector<qint64> cashTyped = cashTypedCashboxes();
    std::sort(marked.begin(), marked.end());
    std::sort(cashTyped.begin(), cashTyped.end());
    if (marked == cashTyped) _settings.drawerCashboxes.reset();
  }
  _settings.write(_store);
  return std::nullopt;
}

std::vector<data::Cashbox> ReceiptPrinter::cashboxes() const { return ledger::allCashboxes(_db); }

std::vector<qint64> ReceiptPrinter::cashTypedCashboxes() const {
  std::vector<qint64> ids;
  for (const data::Cashbox& box : cashboxes()) {
    if (box.type && box.type->trimmed() == cashCashboxType()) ids.push_back(box.id);
  }
  return ids;
}

// An explicit choice wins, even when it is empty; without one, the cash-typed boxes are looked up
// afresh on each call.
std::vector<qint64> ReceiptPrinter::drawerCashboxes() const {
  if (_settings.drawerCashboxes) return {_settings.drawerCashboxes->begin(), _settings.drawerCashboxes->end()};
  return cashTypedCashboxes();
}

// Built from the stored invoice, so a reprint shows the invoice and the store details as they are
// in the database at that moment.
print::Document ReceiptPrinter::receiptDocument(qint64 invoiceId) const {
  const ledger::StoredInvoice stored = ledger::loadInvoice(_db, invoiceId);
  const documents::InvoicePrintout printout = documents::InvoicePrintout::fromStored(
      stored, documents::InvoiceDocument::defaultTitle(stored.invoice.type));
  const std::optional<data::StoreInfo> store = state::StoreInfoProvider::readFirst(_db);
  const RollPaper paper = rollPaper(_settings.paper);
  return documents::InvoiceReceiptDocument::build(printout, store, documents::InvoiceDocument::readLogo(store),
                                                  paper.rollMm, paper.printableMm);
}

// Returns false without a signal when there is nothing to do: no direct printer, not a sale, or
// neither a receipt nor a drawer wanted. When preparing fails it also returns false, but finished
// then carries the reason.
bool ReceiptPrinter::afterSale(qint64 invoiceId) {
  if (!_settings.sendsDirectly()) return false;
  escpos::Job job;
  job.cut = _settings.cut;
  bool receipt = false;
  try {
    const std::optional<data::Invoice> sale = _db.selectSingleOrNull<data::Invoice>(data::eq("id", invoiceId));
    if (!sale || ledger::invoiceKindOf(sale->type) != ledger::InvoiceKind::Sale) return false;
    if (_settings.drawerPin) {
      const std::vector<qint64> drawer = drawerCashboxes();
      // The drawer opens when at least one payment of the sale went into a drawer cashbox. Several
      // matching payments still give one pulse, since the job holds a single pin.
      for (const ledger::SaleMoneyIn& in : ledger::saleMoneyIn(_db, invoiceId)) {
        if (std::find(drawer.begin(), drawer.end(), in.cashboxId) != drawer.end()) job.drawer = _settings.drawerPin;
      }
    }
    if (_settings.printAfterSale) {
      job.picture = _picture(receiptDocument(invoiceId));
      receipt = true;
    }
  } catch (const std::exception& e) {
    // The exception stops here so that a printing problem does not reach the caller as a failed
    // sale; the message says the invoice is saved.
    return _refuse(QStringLiteral("رسید آماده نشد: %1؛ فاکتور ذخیره شده است.").arg(QString::fromUtf8(e.what())));
  }
  if (!receipt && !job.drawer) return false;
  if (receipt) {
    // Remembered before sending, so a receipt lost to a printer that was off can still be
    // reprinted.
    _lastReceipt = invoiceId;
  } else {  // the drawer alone: no paper moves
    // The picture is empty as well, so encode writes only the reset and the pulse.
    job.cut = false;
    job.feedLines = 0;
  }
  return _send(std::move(job), receipt ? QStringLiteral("رسید چاپ شد.") : QStringLiteral("کشوی پول باز شد."),
               QStringLiteral("فاکتور ذخیره شده است، اما "));
}

bool ReceiptPrinter::reprintLast() {
  // Without a direct printer this check is passed over and _printAsked refuses with its own
  // message, before the lambda reads _lastReceipt.
  if (_settings.sendsDirectly() && !_lastReceipt)
    return _refuse(QStringLiteral("هنوز رسیدی در این نوبت چاپ نشده است."));
  return _printAsked([&] { return receiptDocument(*_lastReceipt); }, QStringLiteral("رسید آماده نشد: %1"),
                     QStringLiteral("رسید دوباره چاپ شد."));
}

bool ReceiptPrinter::printTestPage() {
  return _printAsked(
      [&] {
        const RollPaper paper = rollPaper(_settings.paper);
        return documents::printerTestPage(state::StoreInfoProvider::storeNameFor(_db), core::now(), paper.rollMm,
                                          paper.printableMm);
      },
      QStringLiteral("صفحه‌ی آزمایشی آماده نشد: %1"), QStringLiteral("صفحه‌ی آزمایشی چاپ شد."));
}

bool ReceiptPrinter::printRoll(const print::Document& document) {
  return _printAsked([&] { return document; }, QStringLiteral("گزارش آماده نشد: %1"),
                     QStringLiteral("گزارش با چاپگر رسید چاپ شد."));
}

// Shared path of the prints a user asks for. Unlike afterSale, it answers every refusal with a
// message, and it never opens the drawer. The builder runs only after the settings check and
// inside the try, so what it throws ends up in notReady, whose %1 takes the reason.
bool ReceiptPrinter::_printAsked(const std::function<print::Document()>& build, const QString& notReady,
                                 const QString& doneText) {
  if (!_settings.sendsDirectly()) return _refuse(QStringLiteral("چاپگر رسید تنظیم نشده است."));
  escpos::Job job;
  job.cut = _settings.cut;
  try {
    job.picture = _picture(build());
  } catch (const std::exception& e) {
    return _refuse(notReady.arg(QString::fromUtf8(e.what())));
  }
  return _send(std::move(job), doneText, {});
}

escpos::Raster ReceiptPrinter::_picture(const print::Document& document) {
  // Loaded on first use and kept for later prints. A failure leaves _fonts empty, so the next
  // print tries again.
  if (!_fonts) _fonts = documents::documentFonts();  // throws when the fonts cannot be loaded
  return rollPicture(document, *_fonts, rollPaper(_settings.paper));
}

bool ReceiptPrinter::_refuse(const QString& message) {
  // Queued, so the caller gets its false before finished is emitted, the same order as for a job
  // that was sent.
  QMetaObject::invokeMethod(this, [this, message] { emit finished(false, message); }, Qt::QueuedConnection);
  return false;
}

bool ReceiptPrinter::_send(escpos::Job job, const QString& doneText, const QString& failurePrefix) {
  const QByteArray bytes = escpos::encode(job);
  // The worker gets its own copy, so a change of settings while jobs wait neither redirects them
  // nor races with the worker.
  const ReceiptPrinterSettings target = _settings;
  // Raised here and lowered in the queued result below, which runs in this object's thread. Call
  // _send from that same thread, as the counter has no lock.
  ++_pending;
  _pool.start([this, bytes, target, doneText, failurePrefix] {
    // Runs on the pool's thread and may block until the link's timeout; jobs behind it wait their
    // turn.
    const std::optional<QString> failure =
        target.connection == PrinterConnection::Network ? sendToNetworkPrinter(target.host, target.port, bytes)
                                                        : sendToDevicePrinter(target.device, bytes);
    // Brings the result back to this object's thread, where the signal can be emitted and the
    // counter changed. The worker itself touches no member.
    QMetaObject::invokeMethod(
        this,
        [this, failure, doneText, failurePrefix] {
          --_pending;
          if (failure) emit finished(false, failurePrefix + *failure);
          else emit finished(true, doneText);
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace kalvora::devices
