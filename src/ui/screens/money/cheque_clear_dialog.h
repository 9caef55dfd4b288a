// ChequeClearDialog: confirms that a pending cheque was cleared and offers the cashbox its money
// went into (received) or came out of (given), or none.
#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

#include "data/records.h"
#include "ui/forms/service_form_dialog.h"

class QComboBox;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

// How the cheque questions name a cheque: "چک دریافتی شماره ۷۷۸۸ به مبلغ ۸۰۰ ریال".
QString chequeDescription(const data::Cheque& cheque);

class ChequeClearDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  // Reads the cashboxes (throws data::DataError when it cannot).
  ChequeClearDialog(data::AppDatabase& db, const data::Cheque& cheque, QWidget* parent = nullptr);

  // The chosen box, none for "بدون واریز به صندوق" / "بدون برداشت از صندوق".
  std::optional<qint64> chosenCashbox() const;
  // The question naming the cheque's number and amount.
  static QString questionText(const data::Cheque& cheque);
  // The moment written as the clearing date (tests).
  void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

 protected:
  bool _validate() override { return true; }
  state::Refusal _perform() override;

 private:
  data::AppDatabase& _db;
  qint64 _chequeId;
  QComboBox* _cashbox;
  std::function<QDateTime()> _now;
};

}  // namespace kalvora::ui
