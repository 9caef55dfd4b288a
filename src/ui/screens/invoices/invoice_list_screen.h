// InvoiceListScreen: the stored invoices of one kind (sale, sale return, purchase, purchase return) as a list screen — period, search, delete through the ledger, edit and the printed list where the kind offers them.
#pragma once

#include <memory>
#include <optional>

#include "documents/invoice_list_document.h"
#include "ledger/invoice_kind.h"
#include "ui/lists/list_screen.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class PrintService;

class InvoiceListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Number, Date, Party, Amount, Discount, Tax, Paid, Remaining, ColumnCount };

  InvoiceListScreen(data::AppDatabase& db, PrintService& printer, ledger::InvoiceKind kind, QWidget* parent = nullptr);
  ~InvoiceListScreen() override;

  ledger::InvoiceKind kind() const { return _kind; }
  // The kind's stored type text.
  const QString& type() const { return _type; }
  std::optional<documents::InvoiceListRow> invoiceAt(int row) const;

 signals:
  // "ویرایش فاکتور" on the selected invoice.
  void editRequested(qint64 invoiceId);

 private:
  static ListScreenConfig _config(InvoiceListScreen* self, data::AppDatabase& db, PrintService& printer,
                                  ledger::InvoiceKind kind);
  void _remove(qint64 invoiceId);

  data::AppDatabase& _db;
  ledger::InvoiceKind _kind;
  QString _type;
};

}  // namespace kalvora::ui
