/*
 * Prepares the parties list for printing: it turns each party into a row of text cells, adds up
 * the opening balances and leaves paging and mirroring to ListReport. Headers, cells, totals and
 * widths all follow the same seven-column reading order, so they have to change together.
 */
#include "documents/party_list_document.h"

#include "core/number_utils.h"
#include "documents/list_report.h"
#include "state/party_provider.h"

namespace kalvora::documents {

using data::Party;

namespace {

// Used for single parties only; the totals go straight to formatRial, so a sum of 0 is not shown
// as a dash.
QString priceOrDash(double value) { return value == 0 ? QStringLiteral("-") : core::formatRial(value); }
QString digitsOrDash(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? core::toPersianDigits(*text) : QStringLiteral("-");
}

}  // namespace

QStringList PartyListDocument::headers() {
  return {QStringLiteral("ردیف"),   QStringLiteral("کد"),     QStringLiteral("نام طرف حساب"), QStringLiteral("نوع"),
          QStringLiteral("موبایل"), QStringLiteral("بدهکار"), QStringLiteral("بستانکار")};
}

QStringList PartyListDocument::rowCells(const Party& p, int position) {
  return {core::toPersianDigits(QString::number(position)),
          digitsOrDash(p.code),
          p.name,
          state::PartyProvider::kindLabel(p.type),
          digitsOrDash(p.mobile),
          priceOrDash(p.openingDebit),
          priceOrDash(p.openingCredit)};
}

// The label goes in the third cell, under the names, and the sums in the last two.
QStringList PartyListDocument::totalsCells(const std::vector<Party>& parties, const QString& label) {
  double debit = 0, credit = 0;
  for (const Party& p : parties) {
    debit += p.openingDebit;
    credit += p.openingCredit;
  }
  return {QString(), QString(), label, QString(), QString(), core::formatRial(debit), core::formatRial(credit)};
}

print::Document PartyListDocument::build(const std::vector<Party>& parties, print::PageFormat format) {
  using print::TableColumn;
  ListReport report;
  report.title = QStringLiteral("لیست طرف\u200cحساب\u200cها");
  report.headers = headers();
  report.columns = {TableColumn::fixed(32), TableColumn::fixed(60), TableColumn::flex(3), TableColumn::flex(2),
                    TableColumn::flex(2),   TableColumn::flex(2),   TableColumn::flex(2)};
  report.rows.reserve(parties.size());
  // Positions come from the index in the whole list, so with 30 rows a page the second page starts
  // at 31.
  for (std::size_t i = 0; i < parties.size(); ++i) report.rows.push_back(rowCells(parties[i], int(i) + 1));
  report.totals = totalsCells(parties, QStringLiteral("جمع کل"));
  // Indexes count from 0 in reading order: 2 is the name, 1 and 4 are the code and the mobile
  // number. ListReport mirrors them itself, turning 2 of 7 columns into 4.
  report.alignedRightColumn = 2;
  report.leftToRightColumns = {1, 4};
  report.rowsPerPage = kRowsPerPage;
  return report.build(format);
}

}  // namespace kalvora::documents
