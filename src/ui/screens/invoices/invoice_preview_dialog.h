// InvoicePreviewDialog: the invoice's pages as they print, with save (and the automatic copy into the store's invoice folder) and print on A4 or A5.
#pragma once

#include <QDialog>

#include <memory>

#include "documents/invoice_document.h"

class QVBoxLayout;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::print {
class PdfFonts;
}

namespace kalvora::ui {

class PrintService;

class InvoicePreviewDialog : public QDialog {
  Q_OBJECT
 public:
  // `invoice` is what the form (or a stored invoice) prints; the store row is read from `db`.
  InvoicePreviewDialog(data::AppDatabase& db, PrintService& printer, documents::InvoicePrintout invoice,
                       QWidget* parent = nullptr);
  ~InvoicePreviewDialog() override;

  // Shows the stored invoice `invoiceId` (the form just saved, or the one being edited); a
  // failure to read or build it is told at the bottom of `parent`'s window.
  static void showStored(data::AppDatabase& db, PrintService& printer, qint64 invoiceId, QWidget* parent);

  // The invoice's PDF on A4 or A5 with the store row as it is now. Throws on failure.
  QByteArray buildPdf(bool a5);
  // "چاپ A4" / "چاپ A5": the print dialog; a failure is told at the bottom of the window.
  void printInvoice(bool a5);
  // "ذخیره PDF A4" / "ذخیره PDF A5": offered under its name, then copied into the store's
  // invoice folder when one is set. The dialog stays open.
  void savePdf(bool a5);

 private:
  void _showPages();

  data::AppDatabase& _db;
  PrintService& _printer;
  documents::InvoicePrintout _invoice;
  std::shared_ptr<const print::PdfFonts> _fonts;
  QVBoxLayout* _pages;
};

}  // namespace kalvora::ui
