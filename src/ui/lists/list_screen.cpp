/*
 * Builds a list screen from its config: filters on top, then the table with its busy and empty
 * pages, a totals line and action buttons. A change of period, chip or search text runs
 * applyFilter, which gathers the controls into one ListFilter for the model; the model's reloaded
 * signal then updates page, buttons and totals. Clicks and keys on a row lead to the functions in
 * the config. Reading starts only when _start runs from the event loop. Printing reads its rows
 * afresh from the source and leaves preview and output to listfiles.
 */
#include "ui/lists/list_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/pdf_output.h"
#include "state/csv_exchange.h"
#include "ui/lists/icon_cell_delegate.h"
#include "ui/lists/list_file_actions.h"
#include "ui/theme.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/first_field_focus.h"

Q_LOGGING_CATEGORY(lcListScreen, "kalvora.lists")

namespace kalvora::ui {

// The returned function keeps its own copy of the column name, so it can sit in a config long
// after this call.
std::function<QString(const data::SqlRow&)> sumLine(const QString& column) {
  return [column](const data::SqlRow& totals) {
    return QStringLiteral("جمع کل: ") + core::formatRial(totals.doubleValue(column));
  };
}

ListScreen::ListScreen(std::unique_ptr<state::ListSource> source, std::vector<ListColumn> columns,
                       ListScreenConfig config, QWidget* parent)
    : QWidget(parent),
      _source(std::move(source)),
      _config(std::move(config)),
      _reportsFolder(state::defaultReportsFolder()) {
  // From here on only _config may be read: the `config` parameter has been moved from, and so is
  // `columns` after the next lines, which is why the widths below come from _model->columns().
  setObjectName(_config.objectName);
  setLayoutDirection(Qt::RightToLeft);
  _model = new SqlListModel(*_source, std::move(columns), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _frame = new ScreenFrame(_config.title, this);
  outer->addWidget(_frame);
  addBackButton(_frame, this, [this] { emit backRequested(); });

  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 12, 16, 12);
  body->setSpacing(10);
  _frame->body()->addLayout(body);

  // The period bar, the chips, the search field and the totals line exist only if the config asks
  // for them, so code that uses them must check first, as currentFilter does.
  if (_config.periodFilter) {
    _period = new PeriodFilterBar(_config.periodTexts, this);
    connect(_period, &PeriodFilterBar::changed, this, &ListScreen::applyFilter);
    body->addWidget(_period);
  }
  if (!_config.kinds.empty()) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    // No QButtonGroup: Tab stops only once in a group of buttons, and each chip should be a
    // stop of its own. The chosen chip is kept the only checked one here.
    for (std::size_t i = 0; i < _config.kinds.size(); ++i) {
      auto* chip = new QPushButton(_config.kinds[i].label, this);
      chip->setObjectName(_config.kinds[i].objectName);
      chip->setCheckable(true);
      chip->setProperty("variant", "chip");
      // A checkable button toggles itself when clicked, so a click on the chosen chip would leave
      // none checked; the loop sets it again. With three chips, a click on the second gives false,
      // true, false.
      connect(chip, &QPushButton::clicked, this, [this, id = int(i)] {
        _kindChosen = id;
        for (int k = 0; k < _kinds.size(); ++k) _kinds[k]->setChecked(k == id);
        applyFilter();
      });
      _kinds << chip;
      row->addWidget(chip);
    }
    // setChecked does not emit clicked, so this marks the first chip without running the filter.
    _kinds.front()->setChecked(true);
    row->addStretch(1);
    body->addLayout(row);
  }
  if (!_config.searchPlaceholder.isEmpty()) {
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("searchField"));
    _search->setPlaceholderText(_config.searchPlaceholder);
    _search->setAccessibleName(_config.searchPlaceholder);
    _search->addAction(makeIcon(IconKind::Search), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    body->addWidget(_search);
    connect(_search, &QLineEdit::textChanged, this, &ListScreen::applyFilter);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { _search->setFocus(Qt::ShortcutFocusReason); });
    focusFirstFieldOnEntry(this, _search);
    _search->installEventFilter(this);
  }

  _stack = new QStackedWidget(this);
  auto* busyPage = new QWidget(_stack);
  auto* busyLayout = new QVBoxLayout(busyPage);
  auto* busy = new BusyIndicator(40, theme::primary(), 3.0, busyPage);
  busy->setObjectName(QStringLiteral("listBusy"));
  busyLayout->addWidget(busy, 0, Qt::AlignCenter);
  // The busy page must be added first: _updateState picks it by index 0, the other two pages by
  // their widgets.
  _stack->addWidget(busyPage);

  _view = new QTableView(_stack);
  _view->setObjectName(_config.tableObjectName);
  _view->setModel(_model);
  listfiles::styleListView(_view);
  // One delegate serves the icon columns. A view does not take ownership of its delegates, so the
  // parent given here is what deletes it.
  auto* icons = new IconCellDelegate(_view);
  QHeaderView* header = _view->horizontalHeader();
  const auto& cols = _model->columns();
  for (int c = 0; c < int(cols.size()); ++c) {
    if (cols[std::size_t(c)].width > 0) {
      header->setSectionResizeMode(c, QHeaderView::Fixed);
      _view->setColumnWidth(c, cols[std::size_t(c)].width);
    } else {
      header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
  }
  for (const auto& [column, action] : _config.cellActions) _view->setItemDelegateForColumn(column, icons);
  // A negative column means the list has no delete icon; rows can still be deleted with the Delete
  // key.
  if (_config.deletion && _config.deletion->column >= 0) _view->setItemDelegateForColumn(_config.deletion->column, icons);
  _view->installEventFilter(this);
  _stack->addWidget(_view);
  if (!_search) focusFirstFieldOnEntry(this, _view);

  _empty = new QLabel(_config.emptyText, _stack);
  _empty->setObjectName(QStringLiteral("emptyText"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setProperty("role", "emptyText");
  _stack->addWidget(_empty);
  body->addWidget(_stack, 1);

  if (_config.totalsText) {
    _totals = new QLabel(this);
    _totals->setObjectName(QStringLiteral("totalsLine"));
    _totals->setProperty("role", "totals");
    _totals->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    body->addWidget(_totals);
  }

  if (!_config.actions.empty()) {
    auto* bar = new QHBoxLayout();
    bar->setSpacing(10);
    if (_config.actionsAtEnd) bar->addStretch(1);
    for (const ListAction& a : _config.actions) {
      const QColor iconColor = a.style == ListAction::Outlined ? theme::primaryDark() : QColor(Qt::white);
      auto* b = new QPushButton(makeIcon(a.icon, iconColor), a.text, this);
      b->setObjectName(a.objectName);
      if (a.style == ListAction::Outlined) b->setProperty("variant", "outlined");
      if (a.style == ListAction::Danger) b->setProperty("variant", "danger");
      if (!a.shortcut.isEmpty()) {
        b->setToolTip(a.text + QStringLiteral(" (") + a.shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        auto* sc = new QShortcut(a.shortcut, this);
        // The shortcut goes through the button's click(), so it does nothing while the button is
        // disabled.
        connect(sc, &QShortcut::activated, b, &QPushButton::click);
      }
      connect(b, &QPushButton::clicked, this, a.run);
      bar->addWidget(b);
      _buttons.emplace_back(b, a.needsSelection);
    }
    if (!_config.actionsAtEnd) bar->addStretch(1);
    body->addLayout(bar);
  }

  connect(_view, &QTableView::clicked, this, &ListScreen::_onClicked);
  connect(_view, &QTableView::doubleClicked, this, &ListScreen::_onDoubleClicked);
  // Must come after setModel, which gives the view a new selection model; a connection to an
  // earlier one would miss the changes.
  connect(_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListScreen::_updateState);
  connect(_model, &SqlListModel::reloaded, this, [this] {
    _updateState();
    _updateTotals();
  });
  // Changed cells can alter the sums but neither the number of rows nor the selection, so the
  // totals alone are read again.
  connect(_model, &QAbstractItemModel::dataChanged, this, [this] { _updateTotals(); });
  connect(_model, &SqlListModel::refreshFailed, this, [this](const QString& message) {
    Toast::show(this, QStringLiteral("فهرست به‌روز نشد: ") + message);
  });
  // Run once before the first read, so the actions that need a selection start out disabled.
  _updateState();
  // Read after the screen has been shown once, so the busy circle paints first.
  QTimer::singleShot(0, this, &ListScreen::_start);
}

ListScreen::~ListScreen() = default;

// Puts together what the controls show now, which may differ from _model->filter(), the filter
// last given to the model. Parts without a control keep the defaults of ListFilter.
state::ListFilter ListScreen::currentFilter() const {
  state::ListFilter filter;
  if (_search) filter.search = _search->text();
  if (!_kinds.isEmpty()) {
    const ListKind& kind = _config.kinds[std::size_t(kindIndex())];
    filter.where = kind.where;
    filter.whereArgs = kind.args;
  }
  if (_period) {
    const core::Period p = _period->period();
    filter.fromSeconds = p.from.toSecsSinceEpoch();
    filter.toSeconds = p.to.toSecsSinceEpoch();
  }
  return filter;
}

void ListScreen::_start() {
  _started = true;
  applyFilter();
}

void ListScreen::applyFilter() {
  // Changes made to the controls before _start are not lost: _start calls this again and reads
  // with whatever they hold by then.
  if (!_started) return;
  try {
    _model->setFilter(currentFilter());
  } catch (const data::DataError& e) {
    qCWarning(lcListScreen) << "List read error:" << e.what();
    Toast::show(this, _config.readErrorPrefix + e.text());
  }
}

int ListScreen::kindIndex() const { return _kindChosen; }

std::optional<data::SqlRow> ListScreen::selectedRow() const {
  const QModelIndexList rows = _view->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return _model->rowAt(rows.first().row());
}

// Asks the source for the rows under the model's filter instead of collecting them from the model.
// A DataError is left to the caller; printAndSave catches it.
std::vector<data::SqlRow> ListScreen::shownRows() const { return _source->all(_model->filter()); }

void ListScreen::_updateState() {
  // The loaded check comes first, because a model that has not read yet must show the busy circle
  // and not the text for an empty list.
  if (!_model->loaded()) _stack->setCurrentIndex(0);
  else _stack->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _view);
  const bool selected = _view->selectionModel()->hasSelection();
  for (auto& [button, needsSelection] : _buttons)
    if (needsSelection) button->setEnabled(selected);
}

void ListScreen::_updateTotals() {
  // Before the first load there is no applied filter to sum under.
  if (!_totals || !_model->loaded()) return;
  try {
    const auto totals = _source->totals(_model->filter());
    // A source that gives no totals clears the line. If reading them fails, the old text stays and
    // the error is only logged, with no toast.
    _totals->setText(totals ? _config.totalsText(*totals) : QString());
  } catch (const data::DataError& e) {
    qCWarning(lcListScreen) << "List totals error:" << e.what();
  }
}

bool ListScreen::eventFilter(QObject* watched, QEvent* event) {
  // Down from the search field goes on to the rows it found.
  if (watched == _search && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && _model->rowCount() > 0) {
    // A row that was current before stays so; only a table without one starts at the first row.
    _view->setFocus(Qt::TabFocusReason);
    if (!_view->currentIndex().isValid()) _view->setCurrentIndex(_model->index(0, 0));
    return true;
  }
  if (watched == _view && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = _view->currentIndex();
    // _open stands last because it acts: it runs only for Enter on a valid row. If it returns
    // false, the key goes on to the table's own handling.
    if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && _open(current))
      return true;
    if (current.isValid() && key->key() == Qt::Key_Delete && _config.deletion) {
      // The key is consumed even if the row cannot be had, so the table never sees Delete while
      // the list has a deletion.
      if (const auto row = _model->rowAt(current.row())) deleteRow(*row);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ListScreen::keyPressEvent(QKeyEvent* event) {
  // The back button's shortcut handles Escape in an active window; this covers the rest.
  if (event->key() == Qt::Key_Escape) {
    emit backRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ListScreen::_onClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const auto row = _model->rowAt(index.row());
  if (!row) return;
  // The order decides: a cell's own action comes before the deletion column, and onActivate gets
  // the clicks on the remaining columns.
  if (auto it = _config.cellActions.find(index.column()); it != _config.cellActions.end()) {
    it->second(*row);
  } else if (_config.deletion && index.column() == _config.deletion->column) {
    deleteRow(*row);
  } else if (_config.onActivate) {
    _config.onActivate(*row);
  }
}

void ListScreen::_onDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The first click of the pair already ran a cell's own action, or opened the row.
  if (_config.cellActions.count(index.column()) > 0) return;
  if (_config.deletion && index.column() == _config.deletion->column) return;
  if (_config.onActivate) return;
  // Reached only by lists without onActivate, so here a double click can do no more than press the
  // button named by openAction.
  _open(index);
}

// Opens a row by onActivate or, failing that, by the button whose object name is openAction. True
// means the row was handled, which also holds when that button is disabled; false means there was
// nothing to open it with.
bool ListScreen::_open(const QModelIndex& index) {
  const auto row = _model->rowAt(index.row());
  if (!row) return false;
  if (_config.onActivate) {
    _config.onActivate(*row);
    return true;
  }
  if (_config.openAction.isEmpty()) return false;
  for (auto& [button, needsSelection] : _buttons) {
    if (button->objectName() != _config.openAction) continue;
    // Not QTableView::selectRow: right to left it picks the column at the viewport's edge,
    // which is none, and selects nothing.
    _view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting the row above emits selectionChanged, and _updateState has enabled the button by
    // now; clicked before that, a button that needs a selection would ignore the call.
    button->click();  // a disabled action stays closed
    return true;
  }
  return false;
}

void ListScreen::deleteRow(const data::SqlRow& row) {
  if (!_config.deletion) return;
  const ListDeletion& d = *_config.deletion;
  // The removal runs only after a yes; any other answer leaves the row alone.
  if (!askYesNo(this, {d.title, d.question(row), d.yesText, d.noText, true})) return;
  try {
    // The function comes from the config, so the handler takes any std::exception, not just
    // DataError. The done message is skipped when it throws.
    d.remove(row);
    if (!d.doneMessage.isEmpty()) Toast::show(this, d.doneMessage);
  } catch (const std::exception& e) {
    qCWarning(lcListScreen) << "List delete error:" << e.what();
    Toast::show(this, d.errorPrefix + QString::fromUtf8(e.what()));
  }
}

void ListScreen::printAndSave() {
  if (!_config.printing) return;
  const ListPrinting& p = *_config.printing;
  ListPrintable printable;
  try {
    std::vector<data::SqlRow> rows;
    // With followsSearch the printout matches the model's filter. Otherwise the filter is taken
    // from the controls and its search text dropped: with a search typed in for one month, that
    // month's rows are printed whether they match the text or not.
    if (p.followsSearch) {
      rows = shownRows();
    } else {
      state::ListFilter filter = currentFilter();
      filter.search.clear();
      rows = _source->all(filter);
    }
    // prepare is promised at least one row, so an empty list must end here.
    if (rows.empty()) {
      Toast::show(this, p.nothingToPrint);
      return;
    }
    printable = p.prepare(rows);
  } catch (const data::DataError& e) {
    qCWarning(lcListScreen) << "List print read error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در ذخیره PDF: ") + e.text());
    return;
  }
  ListPreviewDialog::Content content;
  content.title = p.previewTitle;
  content.headers = printable.headers;
  content.fixedWidths = p.fixedWidths;
  // The rows can be moved out because a document made by listPrintable works from its own shared
  // entries, not from these texts.
  content.rows = std::move(printable.rows);
  content.totals = printable.totals;
  content.alignedRightColumn = p.alignedRightColumn;
  content.boldColumn = p.boldColumn;
  listfiles::ListPrintout printout;
  // Rendering waits for the user's choice, so closing the preview renders nothing. The lambda
  // refers to the local `printable`, which lives long enough because previewAndPrint finishes its
  // work before returning.
  printout.build = [&printable](bool a5) {
    return documents::renderPdf(printable.document(a5 ? print::PageFormat::a5() : print::PageFormat::a4()));
  };
  printout.shareName = p.filePrefix + QStringLiteral(".pdf");
  printout.copyPrefix = p.filePrefix + QLatin1Char('_');
  printout.reportsFolder = _reportsFolder;
  // The printer is dereferenced here, so a config with printing must have set it; its default is
  // null.
  listfiles::previewAndPrint(this, *p.printer, content, printout);
}

}  // namespace kalvora::ui
