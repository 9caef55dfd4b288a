// ChequeEditDialog: the details of a pending cheque — due date, bank, branch, number, owner and
// note; a blank field keeps the stored value.
#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

#include "data/records.h"
#include "ui/forms/service_form_dialog.h"

class QPushButton;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class FormField;

class ChequeEditDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  ChequeEditDialog(data::AppDatabase& db, const data::Cheque& cheque, const QString& title, QWidget* parent = nullptr);

  QDateTime dueDate() const { return _due; }
  // Replaces the day picker (tests): gets the shown day, gives the picked one or nothing.
  void setDayPicker(std::function<std::optional<QDateTime>(QWidget*, const QDateTime&)> picker) {
    _pick = std::move(picker);
  }

 protected:
  bool _validate() override { return true; }
  state::Refusal _perform() override;

 private:
  void _pickDueDate();

  data::AppDatabase& _db;
  qint64 _chequeId;
  QDateTime _due;
  QPushButton* _dueButton;
  FormField* _bank;
  FormField* _branch;
  FormField* _number;
  FormField* _owner;
  FormField* _note;
  std::function<std::optional<QDateTime>(QWidget*, const QDateTime&)> _pick;
};

}  // namespace kalvora::ui
