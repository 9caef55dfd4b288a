// InvoiceListScreen: the stored invoices of one kind (sale, sale return, purchase, purchase return) as a list screen — period, search, delete through the ledger, edit and the printed list where the kind offers them.
#pragma once

#include <memory>
#include <optional>

#include "documents/invoice_list_document.h"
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

  // `type` is the stored invoice kind: "sale", "sale_return", "purchase" or "purchase_return".
  InvoiceListScreen(data::AppDatabase& db, PrintService& printer, const QString& type, QWidget* parent = nullptr);
  ~InvoiceListScreen() override;

  const QString& type() const { return _type; }
  std::optional<documents::InvoiceListRow> invoiceAt(int row) const;

 signals:
  // "ویرایش فاکتور" on the selected invoice.
  void editRequested(qint64 invoiceId);

 private:
  static ListScreenConfig _config(InvoiceListScreen* self, data::AppDatabase& db, PrintService& printer,
                                  const QString& type);
  void _remove(qint64 invoiceId);

  data::AppDatabase& _db;
  QString _type;
};

}  // namespace kalvora::ui
