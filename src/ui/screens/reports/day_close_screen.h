// DayCloseScreen: one day's close — the figures of a picked day, the cash counted in a box
// against its expected balance, the X report (any time, unnumbered) and the Z close (numbered,
// with a copy kept in the reports folder).
#pragma once

#include <functional>

#include <QDate>
#include <QWidget>

#include <optional>

#include "documents/day_close_document.h"
#include "reports/day_close.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QTableWidget;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class PrintService;

class DayCloseScreen : public QWidget {
  Q_OBJECT
 public:
  // The Z numbers run in `settings`, per database file.
  DayCloseScreen(data::AppDatabase& db, PrintService& printer, QSettings& settings, QWidget* parent = nullptr);

  // Where each Z report's PDF copy is kept (the reports folder by default).
  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }

  // The roll layout goes straight to the counter's receipt printer (its content `printableMm`
  // wide) when printed, instead of through the print dialog.
  void setRollPrinter(double printableMm, std::function<bool(const print::Document&)> send) {
    _rollPrintableMm = printableMm;
    _sendRoll = std::move(send);
  }

  QDate day() const { return _day; }
  void setDay(const QDate& day);
  const std::optional<reports::DayCloseFigures>& figures() const { return _figures; }

  // "گزارش X": the figures as they stand, printed or saved; nothing is numbered or kept.
  void printX();
  // "بستن روز": asks, then builds the Z report under the next number, keeps its copy, records
  // the number and offers print or save. Returns the number taken, or nothing.
  std::optional<int> closeDay();

 signals:
  void backRequested();

 private:
  void _reload();
  void _pickDay();
  void _showCount();
  // On the paper chosen on the screen: A4, A5 or the 80 mm roll.
  QByteArray _buildPdf(const std::optional<int>& zNumber) const;
  print::Document _buildDocument(const std::optional<int>& zNumber, print::PageFormat format) const;
  // Sends the roll layout to the receipt printer, when the roll is chosen and one is set.
  std::function<void()> _directRoll(const std::optional<int>& zNumber);
  print::PageFormat _paperFormat() const;
  // As tall as its rows, as wide as its card.
  void _fitCashboxTable();
  std::optional<documents::CountedCash> _counted() const;

  data::AppDatabase& _db;
  PrintService& _printer;
  QSettings& _settings;
  QString _reportsFolder;
  double _rollPrintableMm = 0;
  std::function<bool(const print::Document&)> _sendRoll;
  QDate _day;
  std::optional<reports::DayCloseFigures> _figures;

  QPushButton* _dayButton;
  QComboBox* _paperCombo;
  QLabel* _closedLabel;
  QWidget* _sections;
  QGridLayout* _sectionGrid;
  QTableWidget* _cashboxTable;
  QComboBox* _cashboxCombo;
  QLineEdit* _countedField;
  QLabel* _expectedLabel;
  QLabel* _differenceLabel;
};

}  // namespace kalvora::ui
