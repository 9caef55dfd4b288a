#include "ledger/cheque_posting.h"

#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

void ChequePosting::edit(qint64 chequeId, const ChequeEdit& edit) {
  checkDate(edit.dueDate);
  std::optional<data::Cheque> cheque = _db.selectSingleOrNull<data::Cheque>(eq("id", chequeId));
  if (!cheque) throw PostingError(QStringLiteral("چک یافت نشد."));
  if (cheque->status != QLatin1String("pending"))
    throw PostingError(QStringLiteral("فقط چک‌های \"در جریان\" قابل ویرایش هستند."));

  data::ChequesCompanion c;
  c.dueDate = edit.dueDate;
  if (auto v = trimmedOrNull(edit.bankName)) c.bankName = v;
  if (auto v = trimmedOrNull(edit.branchName)) c.branchName = v;
  if (auto v = trimmedOrNull(edit.chequeNumber)) c.chequeNumber = v;
  if (auto v = trimmedOrNull(edit.accountOwner)) c.accountOwner = v;
  if (auto v = trimmedOrNull(edit.note)) c.note = v;
  _db.transaction([&] { _db.update(eq("id", chequeId), c); });
}

void ChequePosting::remove(qint64 chequeId) {
  _db.transaction([&] { _db.remove<data::Cheque>(eq("id", chequeId)); });
}

}  // namespace kalvora::ledger
