// What the report screens share: the table that shows a report's texts, the print-or-save
// question, and running the chosen action with its messages.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "documents/report_documents.h"

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace kalvora::ui {

class PrintService;
class ScreenFrame;

// A report screen's frame on `screen` (right to left, filling it) with its title and back
// button, and the row of controls under the title.
struct ReportFrame {
  ScreenFrame* frame = nullptr;
  QWidget* controls = nullptr;
  QHBoxLayout* row = nullptr;
};
ReportFrame makeReportFrame(QWidget* screen, const QString& title, const std::function<void()>& back);

// A report's body under the controls: page 0 a centred message (bodyMessage), page 1 the busy
// circle; the screen adds its own pages after them.
struct ReportBody {
  QStackedWidget* pages = nullptr;
  QLabel* message = nullptr;
};
ReportBody makeReportBody(ScreenFrame* frame);

// A read-only table that scrolls both ways, right to left, its last totals row in bold.
QTableWidget* makeReportTable(const QString& objectName, QWidget* parent);
void fillReportTable(QTableWidget* table, const documents::ReportTable& report);
// The same look on a view of a model of its own (a long report read as it is drawn).
void setUpReportView(QTableView* view);
// Sizes the columns to their contents (the rows measured are those QTableView measures, at
// most `measuredRows` of them) and spreads the width left over among them, as fillReportTable does.
void fitReportColumns(QTableView* view, int measuredRows);

enum class ReportAction { Save, Print, Close };

// The right-to-left question with "ذخیره PDF " + paper (saveButton), "چاپ " + paper (printButton)
// and "بستن" (closeButton); closing the window counts as "بستن".
ReportAction askReportAction(QWidget* parent, const QString& title, const QString& text,
                             const QString& paper = QStringLiteral("A4"));

// Runs the chosen action on the PDF that `build` makes: print through the print dialog, or save
// under `fileName`. A failure is logged and shown as "خطا در چاپ PDF: " or "خطا در ساخت/ذخیره PDF: "
// followed by its text.
void runReportAction(QWidget* screen, PrintService& printer, ReportAction action,
                     const std::function<QByteArray()>& build, const QString& fileName);

}  // namespace kalvora::ui
