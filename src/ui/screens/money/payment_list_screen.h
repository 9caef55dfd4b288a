// PaymentListScreen: the payment documents ("pay") or the receipts ("receive") as one list
// screen — period on the document date, search, total, delete with all it wrote, A4 list.
#pragma once

#include <memory>
#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::ui {

class PrintService;

class PaymentListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Number, Date, Party, Amount, Note, ColumnCount };

  // `type` is "pay" (payments) or "receive" (receipts).
  PaymentListScreen(data::AppDatabase& db, PrintService& printer, const QString& type, QWidget* parent = nullptr);
  ~PaymentListScreen() override;

  const QString& type() const { return _type; }
  std::optional<state::PaymentEntry> entryAt(int row) const;

 signals:
  // The editor for this stored document.
  void openEditor(qint64 paymentId);

 private:
  static ListScreenConfig _config(PaymentListScreen* self, data::AppDatabase& db, PrintService& printer,
                                  const QString& type);
  // The settlement refusal as a message; true when the document may be changed here.
  bool _mayChange(const data::SqlRow& row);
  void _editSelected();
  void _deleteSelected();

  data::AppDatabase& _db;
  QString _type;
};

}  // namespace kalvora::ui
