// Hands finished PDF bytes to the printer (through Qt's print dialog) or to a file the user picks.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace kalvora::ui {

// What is printed is the very PDF that is saved: Poppler draws its pages onto the printer.
// Screens take a PrintService so tests can replace the dialogs.
class PrintService {
 public:
  virtual ~PrintService() = default;

  // Opens the print dialog, with the paper of the document's first page proposed, and prints
  // the chosen pages under a progress dialog that keeps the window answering. False when the
  // user cancels. Throws print::PrintError when the bytes are
  // no readable PDF or the printer cannot be started.
  virtual bool print(QWidget* parent, const QByteArray& pdf);

  // Offers `suggestedName` in a save dialog (in the documents folder unless a path is given)
  // and writes the bytes there. The path written, or nothing when the user cancels. Throws
  // print::PrintError when writing fails.
  virtual std::optional<QString> saveAs(QWidget* parent, const QByteArray& pdf, const QString& suggestedName);

  // Steps done out of all, reported as pages are drawn (a step is a strip of a page).
  using Progress = std::function<void(int done, int total)>;

  // Pages are rasterised at the printer's resolution up to this: text stays sharp and a job of
  // a few pages stays a few megabytes rather than tens.
  static constexpr double kMaxRenderDpi = 300;

  // Draws pages `fromPage`..`toPage` (from 1; 0 means first or last) of `pdf` onto a printer
  // that is set up and not yet painting. Each page keeps its size on paper and is shrunk only
  // when the paper is smaller. Throws print::PrintError as print() does.
  static void paintPages(const QByteArray& pdf, QPrinter& printer, int fromPage = 0, int toPage = 0,
                         const Progress& progress = {});
};

}  // namespace kalvora::ui
