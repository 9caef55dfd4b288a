// StatementPages: one party's statement read a page at a time. Opening it reads the balances,
// the totals and the number of rows per day in SQL (no row is read); a page is then read from
// the days it covers alone, its balances running on from the day sums before it. The rows, their
// order and their balances are those of accountStatement.
#pragma once

#include <vector>

#include "reports/customer_account_report.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

struct StatementSummary {
  double opening = 0;
  double closing = 0;
  double debit = 0;   // the rows' debits summed
  double credit = 0;  // and their credits
  int rows = 0;
};

class StatementPages {
 public:
  // Reads the summary and the rows per day. Throws data::DataError when the party does not
  // exist or a read fails.
  StatementPages(data::AppDatabase& db, qint64 partyId, const DateRange& range);

  qint64 partyId() const { return _partyId; }
  const DateRange& range() const { return _range; }
  const StatementSummary& summary() const { return _summary; }

  // Rows [offset, offset + limit) of the statement, fewer at its end, none outside it. The
  // books must not have changed since the summary was read. Throws data::DataError.
  std::vector<StatementRow> page(int offset, int limit) const;

 private:
  // The rows dated within one day (days counted from the epoch, "date" / 86400).
  struct Day {
    qint64 day = 0;
    int rows = 0;
    double effect = 0;
  };

  data::AppDatabase& _db;
  qint64 _partyId;
  DateRange _range;
  StatementSummary _summary;
  std::vector<Day> _days;
  std::vector<int> _rowsBefore;        // rows in the days before each day, and all of them last
  std::vector<double> _balanceBefore;  // the balance on the eve of each day
};

// The SQL StatementPages runs (for the benchmarks' raw floor): the rows per day, what moved the
// balance after the range, and a page. Bound as StatementPages binds them.
QString statementPerDaySql();
QString statementAfterSql();
QString statementPageSql();

// The text a statement row of an invoice starts with, by its stored type: "فاکتور فروش شماره ",
// ..., "فاکتور شماره " for an unknown type; the invoice's number follows.
QString statementInvoicePrefix(const QString& type);

}  // namespace kalvora::reports
