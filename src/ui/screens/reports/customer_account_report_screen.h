// CustomerAccountReportScreen: one party's statement, invoices, receipts, payments or invoice
// lines over a date range, shown as a table and printed or saved as an A4 PDF.
#pragma once

#include <QDate>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/records.h"
#include "reports/customer_account_report.h"
#include "reports/statement_pages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class PartyProvider;
}

namespace kalvora::ui {

class PrintService;
class TypeAheadField;

class CustomerAccountReportScreen : public QWidget {
  Q_OBJECT
 public:
  CustomerAccountReportScreen(state::PartyProvider& parties, PrintService& printer, QWidget* parent = nullptr);

  std::optional<qint64> partyId() const { return _party ? std::optional<qint64>(_party->id) : std::nullopt; }
  bool isBusy() const { return _busy; }
  bool hasResult(reports::AccountReportType type) const {
    return type == reports::AccountReportType::Statement ? _statement != nullptr : _results.count(type) > 0;
  }

 signals:
  void backRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  reports::AccountReportType _type() const;
  void _pickParty(qint64 id);
  void _pickDate(bool from);
  void _run();
  void _printOrSave();
  void _setBusy(bool busy);
  void _showBody();

  data::AppDatabase& _db;
  state::PartyProvider& _parties;
  PrintService& _printer;
  std::vector<data::Party> _candidates;
  std::optional<data::Party> _party;
  std::optional<QDate> _from, _to;
  bool _busy = false;
  // The statement is read a page at a time as it is drawn; the other kinds whole.
  std::shared_ptr<const reports::StatementPages> _statement;
  std::map<reports::AccountReportType, reports::AccountReportResult> _results;

  TypeAheadField* _partyField;
  QComboBox* _typeBox;
  QLineEdit* _fromField;
  QLineEdit* _toField;
  QPushButton* _runButton;
  QPushButton* _printButton;
  QStackedWidget* _body;
  QLabel* _message;
  QLabel* _opening;
  QLabel* _closing;
  QWidget* _balances;
  QLabel* _empty;
  QTableWidget* _table;
  QTableView* _statementTable;
};

}  // namespace kalvora::ui
