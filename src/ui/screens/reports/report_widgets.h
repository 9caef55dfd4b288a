// What the report screens share: the table that shows a report's texts, the print-or-save
// question, and running the chosen action with its messages.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "documents/report_documents.h"

class QTableWidget;
class QWidget;

namespace kalvora::ui {

class PrintService;

// A read-only table that scrolls both ways, right to left, its last totals row in bold.
QTableWidget* makeReportTable(const QString& objectName, QWidget* parent);
void fillReportTable(QTableWidget* table, const documents::ReportTable& report);

enum class ReportAction { Save, Print, Close };

// The right-to-left question with "ذخیره PDF A4" (saveA4Button), "چاپ A4" (printA4Button) and
// "بستن" (closeButton); closing the window counts as "بستن".
ReportAction askReportAction(QWidget* parent, const QString& title, const QString& text);

// Runs the chosen action on the PDF that `build` makes: print through the print dialog, or save
// under `fileName`. A failure is logged and shown as "خطا در چاپ PDF: " or "خطا در ساخت/ذخیره PDF: "
// followed by its text.
void runReportAction(QWidget* screen, PrintService& printer, ReportAction action,
                     const std::function<QByteArray()>& build, const QString& fileName);

}  // namespace kalvora::ui
