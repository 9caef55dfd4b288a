// ChequeListScreen: the cheques received ("in") or given ("out") as one list screen — period on
// the due date, search, total, the status labels, the edit of a pending cheque, delete, A4 list.
#pragma once

#include <memory>
#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::print {
class PdfFonts;
}

namespace kalvora::ui {

class ChequeEditDialog;
class PrintService;

class ChequeListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Number, Party, Amount, IssueDate, DueDate, Status, Bank, ChequeNumber, Note, ColumnCount };

  // `direction` is "in" (received) or "out" (given).
  ChequeListScreen(data::AppDatabase& db, PrintService& printer, const QString& direction, QWidget* parent = nullptr);
  ~ChequeListScreen() override;

  const QString& direction() const { return _direction; }
  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }
  std::optional<state::ChequeEntry> entryAt(int row) const;

 signals:
  // The edit dialog is about to show (tests fill it in).
  void editDialogOpened(kalvora::ui::ChequeEditDialog* dialog);

 private:
  static ListScreenConfig _config(ChequeListScreen* self, data::AppDatabase& db, const QString& direction);
  void _editSelected();
  void _deleteSelected();
  void _printAndSave();

  data::AppDatabase& _db;
  PrintService& _printer;
  QString _direction;
  QString _reportsFolder;
  std::shared_ptr<const print::PdfFonts> _fonts;
};

}  // namespace kalvora::ui
