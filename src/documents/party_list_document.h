// PartyListDocument: the cells of the printed parties list ("لیست طرف‌حساب‌ها") and its PDF pages.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

class PartyListDocument {
 public:
  static constexpr int kRowsPerPage = 30;

  // In reading order: "ردیف", "کد", "نام طرف حساب", "نوع", "موبایل", "بدهکار", "بستانکار".
  static QStringList headers();
  // One party's cells, `position` counting from 1: code and mobile in Persian digits or "-",
  // the kind's label, balances by formatRial or "-" when 0.
  static QStringList rowCells(const data::Party& party, int position);
  // `label` under the name; the sums of opening debits and opening credits.
  static QStringList totalsCells(const std::vector<data::Party>& parties, const QString& label);

  // The pages: 30 parties a page, positions counting on across pages, the totals row
  // ("جمع کل") after the last party.
  static print::Document build(const std::vector<data::Party>& parties, print::PageFormat format);
};

}  // namespace kalvora::documents
