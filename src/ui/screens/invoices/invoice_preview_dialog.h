// InvoicePreviewDialog: the invoice's pages as they print, with save (and the automatic copy into the store's invoice folder) and print on A4, A5 or, for sales, the 80 mm till roll.
#pragma once

#include <QDialog>

#include <memory>

#include "documents/invoice_document.h"

class QVBoxLayout;

namespace kalvora::data {
class AppDatabase;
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

  // The papers the invoice prints on: the page sizes, and the till roll's receipt (sales and
  // sale returns only).
  enum class Paper { A4, A5, Roll80 };

  // The invoice's PDF on `paper` with the store row as it is now. Throws on failure.
  QByteArray buildPdf(Paper paper);
  // "چاپ A4" / "چاپ A5" / "چاپ ۸۰ میلی‌متری": the print dialog, its paper set to the document's
  // page; a failure is told at the bottom of the window.
  void printInvoice(Paper paper);
  // "ذخیره PDF A4" / ... : offered under its name, then copied into the store's invoice folder
  // when one is set (the receipt under its own name, so it never replaces the invoice's copy).
  // The dialog stays open.
  void savePdf(Paper paper);

 private:
  // Shows the pages of `paper` in the scroll area, replacing those shown.
  void _showPages(Paper paper);

  data::AppDatabase& _db;
  PrintService& _printer;
  documents::InvoicePrintout _invoice;
  QVBoxLayout* _pages;
};

}  // namespace kalvora::ui
