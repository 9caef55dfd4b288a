// ListScreen: the one list screen every list is configured from — title bar and back (button and
// Escape), search, kind chips, the period filter, the SQL-backed table read as it scrolls, the
// totals line, delete with its question, the bottom actions and errors at the bottom.
#pragma once

#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "state/list_source.h"
#include "ui/icons.h"
#include "ui/lists/list_printing.h"
#include "ui/lists/period_filter_bar.h"
#include "ui/lists/sql_list_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kalvora::ui {

class ScreenFrame;

struct ListAction {
  enum Style { Primary, Outlined, Danger };
  ListAction(QString text, QString objectName, IconKind icon, std::function<void()> run, Style style = Outlined,
             bool needsSelection = false, QKeySequence shortcut = {})
      : text(std::move(text)),
        objectName(std::move(objectName)),
        icon(icon),
        run(std::move(run)),
        style(style),
        needsSelection(needsSelection),
        shortcut(std::move(shortcut)) {}
  QString text;
  QString objectName;
  IconKind icon = IconKind::Add;
  std::function<void()> run;
  Style style = Outlined;
  bool needsSelection = false;  // enabled only while a row is selected
  QKeySequence shortcut;        // also shown on the tooltip
};

// "چاپ / ذخیره PDF" (Ctrl+P) of a document list. "PDF" stays in Latin letters on every button:
// it is the file's own name, the one the save dialog and the file manager show.
inline ListAction printAction(std::function<void()> run) {
  return {QStringLiteral("چاپ / ذخیره PDF"), QStringLiteral("printButton"), IconKind::Print, std::move(run),
          ListAction::Outlined, false, QKeySequence::Print};
}

// A kind chip: a condition the program wrote, with its bound arguments; empty means every row.
struct ListKind {
  QString label;
  QString objectName;
  QString where;
  data::SqlValues args;
};

struct ListDeletion {
  QString title;
  std::function<QString(const data::SqlRow&)> question;
  std::function<void(const data::SqlRow&)> remove;  // throws with the reason
  QString errorPrefix;                              // e.g. "خطا در حذف کالا: "
  QString yesText = QStringLiteral("بله");
  QString noText = QStringLiteral("خیر");
  QString doneMessage;  // shown after a delete when not empty
  int column = -1;      // a click on this column asks too
};

struct ListScreenConfig {
  QString objectName;
  QString title;
  QString tableObjectName = QStringLiteral("listTable");
  QString searchPlaceholder;  // empty: no search field
  QString emptyText;
  std::vector<ListKind> kinds;
  bool periodFilter = false;
  PeriodFilterBar::Texts periodTexts;
  std::vector<ListAction> actions;
  bool actionsAtEnd = false;  // the bottom buttons at the left end (the row's end) instead of its start
  // Enter on a row, a click or a double click on a cell without its own action.
  std::function<void(const data::SqlRow&)> onActivate;
  // Lists whose rows open only through an action (edit, view): the objectName of that action.
  // Enter on the focused row and a double click select the row and run it.
  QString openAction;
  std::map<int, std::function<void(const data::SqlRow&)>> cellActions;
  std::optional<ListDeletion> deletion;
  // The line under the table from the SQL totals; empty function: no totals line.
  std::function<QString(const data::SqlRow& totals)> totalsText;
  QString readErrorPrefix = QStringLiteral("خطا در خواندن فهرست: ");
  // The printed list behind printAndSave(); none: the list prints nothing.
  std::optional<ListPrinting> printing;
};

// The totals line "جمع کل: " + the Rial sum the totals select as `column`.
std::function<QString(const data::SqlRow&)> sumLine(const QString& column);

class ListScreen : public QWidget {
  Q_OBJECT
 public:
  ListScreen(std::unique_ptr<state::ListSource> source, std::vector<ListColumn> columns, ListScreenConfig config,
             QWidget* parent = nullptr);
  ~ListScreen() override;

  SqlListModel* model() const { return _model; }
  QTableView* view() const { return _view; }
  PeriodFilterBar* periodBar() const { return _period; }
  state::ListSource& source() const { return *_source; }
  ScreenFrame* frame() const { return _frame; }
  // The filter in force: search, chip and period.
  state::ListFilter currentFilter() const;
  std::optional<data::SqlRow> selectedRow() const;
  // The chosen kind chip, 0 (the first) when the list has none.
  int kindIndex() const;
  // Every row the filter shows, in order (printing, export); throws data::DataError.
  std::vector<data::SqlRow> shownRows() const;
  // Asks the deletion question for `row` and deletes on yes.
  void deleteRow(const data::SqlRow& row);
  // Reads the list again under the current filter (a chip or the period changed).
  void applyFilter();
  // The preview of the printed list and the choice made in it: print, or save as PDF on A4 or A5.
  void printAndSave();
  // Where the PDF copies and CSV exports go; "Reports" under the documents folder by default.
  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }
  const QString& reportsFolder() const { return _reportsFolder; }

 signals:
  void backRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _start();
  void _updateState();
  void _onClicked(const QModelIndex& index);
  void _onDoubleClicked(const QModelIndex& index);
  // Opens the row at `index` the way the list's configuration says; false when it has no way.
  bool _open(const QModelIndex& index);
  void _updateTotals();

  std::unique_ptr<state::ListSource> _source;
  ListScreenConfig _config;
  SqlListModel* _model;
  ScreenFrame* _frame;
  QLineEdit* _search = nullptr;
  QList<QPushButton*> _kinds;  // the kind chips, in order
  int _kindChosen = 0;
  PeriodFilterBar* _period = nullptr;
  QStackedWidget* _stack;
  QTableView* _view;
  QLabel* _empty;
  QLabel* _totals = nullptr;
  std::vector<std::pair<QPushButton*, bool>> _buttons;  // button, needs a selection
  bool _started = false;
  QString _reportsFolder;
};

}  // namespace kalvora::ui
