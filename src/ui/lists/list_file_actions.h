// The file actions the products and parties lists share: print and save of the PDF list, CSV export and CSV import with progress.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "state/csv_exchange.h"
#include "ui/lists/list_preview_dialog.h"

class QIODevice;
class QWidget;
class QTableView;

namespace kalvora::ui {

class PrintService;
class ScreenFrame;

namespace listfiles {

// Builds the PDF (the wait cursor shows meanwhile) and hands it to the print dialog; a failure
// shows "خطا در چاپ: " and the error.
void printPdf(QWidget* screen, PrintService& printer, const std::function<QByteArray()>& build);

// Builds the PDF, offers it under `shareName`, writes a copy into `reportsFolder` as
// `copyPrefix` + stamp + ".pdf" and tells its path and "فایل PDF (A4) آماده شد." in one
// message (5 s; `formatName` A4 or A5). A failing copy is only logged; a failure of building or offering
// shows "خطا در ذخیره PDF: " and the error.
void savePdf(QWidget* screen, PrintService& printer, const std::function<QByteArray()>& build, const QString& shareName,
             const QString& copyPrefix, const QString& formatName, const QString& reportsFolder);

// Writes the CSV bytes into `reportsFolder` as `filePrefix` + stamp + ".csv" and tells the
// path (5 s); a failure shows "خطا در خروجی CSV: " and the error. The written path, or empty.
QString exportCsv(QWidget* screen, const std::function<QByteArray()>& build, const QString& filePrefix,
                  const QString& reportsFolder);

struct ListPrintout {
  std::function<QByteArray(bool a5)> build;  // the PDF of the list on A4 or A5
  QString shareName;                         // e.g. "products_list.pdf"
  QString copyPrefix;                        // e.g. "products_list_"
  QString reportsFolder;
};

// Shows the preview of `content` and runs the choice: print or save on A4 or A5.
void previewAndPrint(QWidget* screen, PrintService& printer, const ListPreviewDialog::Content& content,
                     const ListPrintout& printout);

using Importer = std::function<state::CsvImportResult(QIODevice& file, const state::CsvProgress&)>;

// Opens the file at `path` (a file too big is refused) and hands it to `importer`, which reads
// it as it imports, with a progress dialog by bytes read from the first byte on; shows
// `summary` of the result for 6 s or "خطا در وارد کردن CSV: " and the error.
void importCsv(QWidget* screen, const QString& path, const Importer& importer,
               const std::function<QString(const state::CsvImportResult&)>& summary);

// The look of a list: thin lines between rows, a grey header, the scroll bar always shown.
void styleListView(QTableView* view);

}  // namespace listfiles
}  // namespace kalvora::ui
