// ChequeListScreen: the cheques received ("in") or given ("out") as one list screen — period on
// the due date, search, total, the status labels, the edit of a pending cheque, the cheque's
// life (cleared, bounced, cancelled, and back to pending by a manager), delete, A4 list.
#pragma once

#include <memory>
#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class ChequeClearDialog;
class ChequeEditDialog;
class PrintService;

class ChequeListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Number, Party, Amount, IssueDate, DueDate, Status, Bank, ChequeNumber, Note, ColumnCount };

  // `direction` is "in" (received) or "out" (given). `auth` says whether the user is the manager.
  ChequeListScreen(data::AppDatabase& db, state::AuthProvider& auth, PrintService& printer, const QString& direction,
                   QWidget* parent = nullptr);
  ~ChequeListScreen() override;

  const QString& direction() const { return _direction; }
  std::optional<state::ChequeEntry> entryAt(int row) const;
  // Shows the cheques due from `from` to `to` (whole days) under the custom period.
  void showDueRange(const QDate& from, const QDate& to);

 signals:
  // The edit dialog is about to show (tests fill it in).
  void editDialogOpened(kalvora::ui::ChequeEditDialog* dialog);
  // The clearing dialog is about to show (tests choose the cashbox).
  void clearDialogOpened(kalvora::ui::ChequeClearDialog* dialog);

 private:
  static ListScreenConfig _config(ChequeListScreen* self, data::AppDatabase& db, PrintService& printer,
                                  const QString& direction);
  void _editSelected();
  void _deleteSelected();
  void _clearSelected();
  // Bounced or cancelled, after its question.
  void _closeSelected(bool bounced);
  void _reopenSelected();
  // The selected cheque when it is pending; otherwise says why not and gives nothing.
  std::optional<state::ChequeEntry> _pendingSelection();

  data::AppDatabase& _db;
  state::AuthProvider& _auth;
  QString _direction;
};

}  // namespace kalvora::ui
