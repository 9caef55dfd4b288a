// LabelDialog: barcode labels of chosen products — the layout (A4 sheet or label printer), copies of each and the sheet's margins — with the first page as it prints, printed or saved as PDF.
#pragma once

#include <QDialog>

#include <vector>

#include "data/records.h"
#include "documents/label_document.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kalvora::ui {

class PrintService;

class LabelDialog : public QDialog {
  Q_OBJECT
 public:
  LabelDialog(std::vector<data::Product> products, PrintService& printer, QWidget* parent = nullptr);

  // Where the saved PDF's copy goes (the list's reports folder).
  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }

  const std::vector<data::Product>& products() const { return _products; }
  // The choices as they stand.
  documents::LabelLayout layout() const;
  int copies() const;
  void setCopies(int copies);
  // What prints and what is saved: every product `copies` times on the chosen layout.
  print::Document document() const;

  // "چاپ" and "ذخیره PDF"; a failure is told at the bottom of the window.
  void printLabels();
  void saveLabels();

 private:
  void _refresh();

  std::vector<data::Product> _products;
  PrintService& _printer;
  QString _reportsFolder;
  QComboBox* _layout;
  QSpinBox* _copies;
  QSpinBox* _sideMargin;
  QSpinBox* _topMargin;
  QLabel* _summary;
  QLabel* _note;
  QLabel* _preview;
};

}  // namespace kalvora::ui
