/*
 * Runs the file jobs of the lists from start to finish and turns a failure into a log line and a
 * toast instead of an exception. The callers supply what differs as functions: one that builds the
 * bytes, one that imports an open file, one that words the result. previewAndPrint sits on top: it
 * shows the preview, then sends the chosen paper size through printPdf or savePdf. Automatic
 * copies and CSV exports get their names from the clock through stampedPath.
 */
#include "ui/lists/list_file_actions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/csv.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "print/pdf_files.h"
#include "print/print_error.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcListFiles, "kalvora.lists")

namespace kalvora::ui::listfiles {

namespace {

// The readable text of whatever a file action threw.
QString errorText(std::exception_ptr error) {
  // Rethrowing brings the stored exception back, so one chain of handlers serves the catch (...)
  // blocks below. The first match wins, so the specific types must stand before std::exception.
  try {
    std::rethrow_exception(error);
  } catch (const core::CsvError& e) {
    return e.message();
  } catch (const state::CsvImportError& e) {
    return e.message();
  } catch (const data::DataError& e) {
    return e.text();
  } catch (const print::PrintError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("خطای ناشناخته");
  }
}

class WaitCursor {
 public:
  // Qt stacks override cursors, so each one set must be restored once; the destructor does that
  // also when the work under it throws.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString stampedPath(const QString& folder, const QString& prefix, const QString& extension) {
  return QDir(folder).filePath(prefix + state::fileStamp(core::now()) + extension);
}

}  // namespace

void printPdf(QWidget* screen, PrintService& printer, const std::function<QByteArray()>& build) {
  try {
    QByteArray pdf;
    {
      // The inner scope ends before the printer is called, so the normal cursor is back when its
      // dialog opens.
      WaitCursor wait;
      pdf = build();
    }
    printer.print(screen, pdf);
  } catch (...) {
    const QString text = errorText(std::current_exception());
    qCWarning(lcListFiles) << "List print error:" << text;
    Toast::show(screen, QStringLiteral("خطا در چاپ: ") + text);
  }
}

void savePdf(QWidget* screen, PrintService& printer, const std::function<QByteArray()>& build, const QString& shareName,
             const QString& copyPrefix, const QString& formatName, const QString& reportsFolder) {
  // If the screen is deleted while saveAs runs, this pointer turns null: the automatic copy is
  // then skipped and the error handler shows nothing on a dead widget.
  QPointer<QWidget> guard(screen);
  try {
    QByteArray pdf;
    {
      WaitCursor wait;
      pdf = build();
    }
    printer.saveAs(screen, pdf, shareName);
    if (!guard) return;
    const QString path = stampedPath(reportsFolder, copyPrefix, QStringLiteral(".pdf"));
    // One message, so the ready line cannot be covered or cut short by the path message.
    const QString ready = QStringLiteral("فایل PDF (%1) آماده شد.").arg(formatName);
    // A try of its own, since the user has already been offered the file: a PrintError from the
    // copy costs only the path in the message. Other exceptions go on to the outer handler.
    try {
      print::writeFile(path, pdf);
      Toast::show(screen,
                  QStringLiteral("فایل در مسیر زیر ذخیره شد:\n") + QDir::toNativeSeparators(path) + QLatin1Char('\n') + ready,
                  Toast::kFilePathMs);
    } catch (const print::PrintError& e) {
      qCWarning(lcListFiles).noquote() << QStringLiteral("خطا در ذخیره خودکار: ") + e.message();
      Toast::show(screen, ready);
    }
  } catch (...) {
    const QString text = errorText(std::current_exception());
    qCWarning(lcListFiles) << "List PDF save error:" << text;
    if (guard) Toast::show(screen, QStringLiteral("خطا در ذخیره PDF: ") + text);
  }
}

QString exportCsv(QWidget* screen, const std::function<QByteArray()>& build, const QString& filePrefix,
                  const QString& reportsFolder) {
  try {
    const QByteArray bytes = build();
    const QString path = stampedPath(reportsFolder, filePrefix, QStringLiteral(".csv"));
    print::writeFile(path, bytes);
    Toast::show(screen, QStringLiteral("فایل CSV در مسیر زیر ذخیره شد:\n") + QDir::toNativeSeparators(path),
                Toast::kFilePathMs);
    return path;
  } catch (...) {
    const QString text = errorText(std::current_exception());
    qCWarning(lcListFiles) << "CSV export error:" << text;
    Toast::show(screen, QStringLiteral("خطا در خروجی CSV: ") + text);
    return {};
  }
}

void importCsv(QWidget* screen, const QString& path, const Importer& importer,
               const std::function<QString(const state::CsvImportResult&)>& summary) {
  constexpr qint64 kProgressFrom = 256 * 1024;  // bytes; smaller files finish before a dialog would show
  // The bar counts thousandths instead of bytes, so a qint64 file size never has to fit the
  // dialog's int range. 512 KiB read of 1 MiB gives 524288 * 1000 / 1048576 = 500.
  constexpr int kSteps = 1000;
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw core::CsvError(QStringLiteral("فایل «%1» باز نشد: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    // Refused before the importer sees a byte, so an oversized file changes nothing; a file of
    // exactly the limit passes. The CsvError reaches the toast the same way as the importer's own
    // errors.
    if (file.size() > core::kMaxCsvFileBytes) {
      throw core::CsvError(QStringLiteral("فایل بزرگ‌تر از %1 مگابایت است.")
                               .arg(core::toPersianDigits(QString::number(core::kMaxCsvFileBytes / (1024 * 1024)))));
    }
    // The dialog is modal, so each step it is moved keeps the window drawn and answering.
    std::unique_ptr<QProgressDialog> progress;
    if (file.size() > kProgressFrom) {
      progress = std::make_unique<QProgressDialog>(QStringLiteral("در حال وارد کردن ردیف‌های فایل CSV…"), QString(), 0,
                                                   kSteps, screen);
      progress->setObjectName(QStringLiteral("importProgress"));
      progress->setWindowTitle(QStringLiteral("ورود از CSV"));
      progress->setLayoutDirection(Qt::RightToLeft);
      progress->setWindowModality(Qt::WindowModal);
      progress->setCancelButton(nullptr);
      progress->setMinimumDuration(0);
      progress->setValue(0);
      progress->show();  // from the first byte, not once Qt has guessed the import is long
    }
    state::CsvImportResult result;
    {
      WaitCursor wait;
      result = importer(file, [&](qint64 done, qint64 total) {
        // A total of 0 would divide by zero, and std::min holds the bar at its end should `done`
        // run past `total`. Small files have no dialog, so the call does nothing for them.
        if (progress && total > 0) progress->setValue(int(std::min<qint64>(kSteps, done * kSteps / total)));
      });
    }
    // Removes the dialog before the toast comes up. If the importer throws, unwinding destroys the
    // dialog and restores the cursor before the handler below runs.
    progress.reset();
    Toast::show(screen, summary(result), Toast::kImportMs);
  } catch (...) {
    const QString text = errorText(std::current_exception());
    qCWarning(lcListFiles) << "CSV import error:" << text;
    Toast::show(screen, QStringLiteral("خطا در وارد کردن CSV: ") + text);
  }
}

void previewAndPrint(QWidget* screen, PrintService& printer, const ListPreviewDialog::Content& content,
                     const ListPrintout& printout) {
  ListPreviewDialog dialog(content, screen);
  // The result is Close also when the dialog is dismissed without a button, so nothing is built
  // then.
  const ListPreviewDialog::Action action = dialog.choose();
  if (action == ListPreviewDialog::Close) return;
  const bool a5 = action == ListPreviewDialog::SaveA5 || action == ListPreviewDialog::PrintA5;
  // Fixes the paper size, so printPdf and savePdf can take a build without arguments. Holding
  // `printout` by reference works because both call it before they return.
  const auto build = [&printout, a5] { return printout.build(a5); };
  if (action == ListPreviewDialog::PrintA4 || action == ListPreviewDialog::PrintA5) {
    printPdf(screen, printer, build);
  } else {
    savePdf(screen, printer, build, printout.shareName, printout.copyPrefix,
            a5 ? QStringLiteral("A5") : QStringLiteral("A4"), printout.reportsFolder);
  }
}

// ListPreviewDialog calls this too and afterwards sets its own elide mode and a row height of 32,
// so other changes made here reach the preview as well.
void styleListView(QTableView* view) {
  view->setShowGrid(false);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the actions under it; the arrows move between rows.
  view->setTabKeyNavigation(false);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideLeft);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(38);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  view->setMouseTracking(true);
}

}  // namespace kalvora::ui::listfiles
