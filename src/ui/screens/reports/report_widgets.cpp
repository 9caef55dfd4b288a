/*
 * Holds the parts that report screens share: the titled frame, the stacked body, table filling,
 * and the print-or-save step. A screen calls makeReportFrame, places the controls, calls
 * makeReportBody and then adds its own pages after the two made there. Later, askReportAction
 * returns the user's choice and runReportAction acts on it, building the PDF only when one is
 * needed. The functions keep no state between calls; what they create belongs to the Qt parent
 * passed in.
 */
#include "ui/screens/reports/report_widgets.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcReports, "kalvora.ui.reports")

namespace kalvora::ui {

namespace {

// A short report fills the width; a wide one scrolls sideways. The room left for the columns
// is the table's own width less its frame and the vertical scroll bar it may show.
void spreadSpareWidth(QTableView* table) {
  // A view without a model counts as zero columns, and the check on columns below then prevents a
  // division by zero.
  const int columns = table->model() ? table->model()->columnCount() : 0;
  int used = 0;
  for (int c = 0; c < columns; ++c) used += table->columnWidth(c);
  // The scroll bar's width is taken off even while it is hidden, so its appearing later does not
  // push the columns into sideways scrolling.
  const int room = table->width() - 2 * table->frameWidth() - table->verticalScrollBar()->sizeHint().width() - 2;
  const int spare = room - used;
  if (spare > 0 && columns > 0) {
    // Integer division rounds down, so the columns never outgrow the room. With 800 pixels of room
    // and 3 columns using 700, each gets 33 more and 1 pixel stays unused.
    const int each = spare / columns;
    for (int c = 0; c < columns; ++c) table->setColumnWidth(c, table->columnWidth(c) + each);
  }
}

}  // namespace

void setUpReportView(QTableView* table) {
  table->setLayoutDirection(Qt::RightToLeft);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);  // Tab goes on to the next control, not the next cell
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Moves by pixels instead of whole columns, so a column wider than the view can still be read to
  // its end.
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  // Stretching would hand all the spare width to the last column; spreadSpareWidth divides it
  // evenly instead.
  table->horizontalHeader()->setStretchLastSection(false);
  table->setAlternatingRowColors(true);
}

QTableWidget* makeReportTable(const QString& objectName, QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(objectName);
  setUpReportView(table);
  return table;
}

// Measures a limited number of rows per column, which keeps long lists quick to size. In Qt, 0
// measures just the visible rows and -1 measures all of them. A wider cell outside the measured
// rows does not widen its column.
void fitReportColumns(QTableView* view, int measuredRows) {
  view->horizontalHeader()->setResizeContentsPrecision(measuredRows);
  view->resizeColumnsToContents();
  spreadSpareWidth(view);
}

void fillReportTable(QTableWidget* table, const documents::ReportTable& report) {
  // Totals take one extra row at the end: 5 data rows with totals make 6 table rows, and the
  // totals go to row 5. Empty totals add no row.
  const int rows = int(report.rows.size()) + (report.totals.isEmpty() ? 0 : 1);
  // Drops the old cells and headers but keeps the table's size, so both counts are set next. The
  // labels follow the column count because Qt ignores labels beyond it.
  table->clear();
  table->setColumnCount(int(report.headers.size()));
  table->setRowCount(rows);
  table->setHorizontalHeaderLabels(report.headers);
  const auto put = [table](int row, const QStringList& cells, bool bold) {
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (bold) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      // The table takes ownership of the item and deletes it on the next clear.
      table->setItem(row, c, item);
    }
  };
  for (int r = 0; r < int(report.rows.size()); ++r) put(r, report.rows[std::size_t(r)], false);
  if (!report.totals.isEmpty()) put(rows - 1, report.totals, true);
  // Fitting to the contents comes first, since spreadSpareWidth adds to the widths it finds.
  table->resizeColumnsToContents();
  spreadSpareWidth(table);
}

// Gives the screen its outer layout, so the screen must not have one already. The controls and
// their row are returned unplaced: the caller fills the row and adds the controls to the frame's
// body.
ReportFrame makeReportFrame(QWidget* screen, const QString& title, const std::function<void()>& back) {
  screen->setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  ReportFrame f;
  f.frame = new ScreenFrame(title, screen);
  outer->addWidget(f.frame);
  addBackButton(f.frame, screen, back);
  f.controls = new QWidget(f.frame);
  f.row = new QHBoxLayout(f.controls);
  f.row->setContentsMargins(16, 12, 16, 4);
  f.row->setSpacing(8);
  return f;
}

// Page 0 is the message and page 1 the busy indicator; callers rely on this order and add their
// own pages from index 2. The stack itself still has to be added to the frame's body by the
// caller.
ReportBody makeReportBody(ScreenFrame* frame) {
  ReportBody b;
  b.pages = new QStackedWidget(frame);
  b.message = new QLabel(b.pages);
  b.message->setObjectName(QStringLiteral("bodyMessage"));
  b.message->setAlignment(Qt::AlignCenter);
  b.message->setWordWrap(true);
  b.message->setProperty("role", "emptyText");
  b.pages->addWidget(b.message);
  auto* busyPage = new QWidget(b.pages);
  (new QVBoxLayout(busyPage))->addWidget(new BusyIndicator(48), 0, Qt::AlignCenter);
  b.pages->addWidget(busyPage);
  return b;
}

ReportAction askReportAction(QWidget* parent, const QString& title, const QString& text, const QString& paper) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("reportActionDialog"));
  dialog.setWindowTitle(title);
  dialog.setLayoutDirection(Qt::RightToLeft);
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QLabel(title, &dialog);
  heading->setProperty("role", "dialogTitle");
  layout->addWidget(heading);
  auto* body = new QLabel(text, &dialog);
  body->setWordWrap(true);
  layout->addWidget(body);
  auto* buttons = new QHBoxLayout;
  // Stays Close unless a button sets it, so dismissing the dialog with Escape or its window button
  // counts as closing.
  ReportAction chosen = ReportAction::Close;
  const auto add = [&](const QString& name, const QString& label, ReportAction action, const char* variant) {
    auto* b = new QPushButton(label, &dialog);
    b->setObjectName(name);
    if (variant) b->setProperty("variant", variant);
    QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &chosen, action] {
      chosen = action;
      dialog.accept();
    });
    buttons->addWidget(b);
  };
  add(QStringLiteral("saveButton"), QStringLiteral("ذخیره PDF ") + paper, ReportAction::Save, nullptr);
  add(QStringLiteral("printButton"), QStringLiteral("چاپ ") + paper, ReportAction::Print, "outlined");
  buttons->addStretch();
  add(QStringLiteral("closeButton"), QStringLiteral("بستن"), ReportAction::Close, "text");
  layout->addLayout(buttons);
  // Blocks until the dialog ends, which is why the button handlers may refer to the local variable
  // chosen.
  dialog.exec();
  return chosen;
}

// Runs build at once, on the calling thread, and reports a std::exception from building, printing
// or saving as a toast on the screen and a log line.
void runReportAction(QWidget* screen, PrintService& printer, ReportAction action, const std::function<QByteArray()>& build,
                     const QString& fileName) {
  if (action == ReportAction::Close) return;
  const bool printing = action == ReportAction::Print;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray pdf;
    // Override cursors stack in Qt, so the wait cursor must be popped on failure too, or it would
    // stay on for the whole application. The rethrow leaves the message to the outer handler.
    try {
      pdf = build();
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    // Restored before printing or saving, so the wait cursor covers just the build and not what
    // the user does next.
    QApplication::restoreOverrideCursor();
    if (printing) {
      printer.print(screen, pdf);
    } else if (const std::optional<QString> path = printer.saveAs(screen, pdf, fileName)) {
      // Shown when saveAs returns a path; without one, nothing is reported.
      Toast::show(screen, QStringLiteral("فایل PDF (A4) ذخیره شد: ") + *path, Toast::kFilePathMs);
    }
  } catch (const std::exception& e) {
    qCWarning(lcReports).noquote() << (printing ? "Print error: " : "Save PDF error: ") << e.what();
    Toast::show(screen, (printing ? QStringLiteral("خطا در چاپ PDF: ") : QStringLiteral("خطا در ساخت/ذخیره PDF: ")) +
                            QString::fromStdString(e.what()));
  }
}

}  // namespace kalvora::ui
