// PartyEditScreen: the form that creates a party or changes one, with the next free code, F2 and Escape, and the saved confirmation.
#pragma once

#include "ui/forms/form_screen.h"

#include <QWidget>

#include <optional>

#include "data/records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kalvora::state {
class PartyProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FieldForm;

class PartyEditScreen : public FormScreen {
  Q_OBJECT
 public:
  // Without a party it creates one (its code field proposes the next free code); with one it
  // edits that row.
  PartyEditScreen(state::PartyProvider& parties, std::optional<data::Party> party, QWidget* parent = nullptr);

  // The row this editor writes: the edited party's, or the new one's once it has been saved.
  std::optional<qint64> partyId() const { return _id; }

 signals:
  void saved(qint64 partyId);

 protected:
  void save() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _runSave();
  bool _validate();
  void _showSavedDialog();
  void _updateTexts();

  state::PartyProvider& _parties;
  std::optional<qint64> _id;
  QWidget* _content;
  FieldForm* _form;
  QLineEdit* _code;
  QLineEdit* _name;
  QComboBox* _kind;
  QLineEdit* _phone;
  QLineEdit* _mobile;
  QPlainTextEdit* _address;
  QLineEdit* _nationalCode;
  QLineEdit* _debit;
  QLineEdit* _credit;
  QPlainTextEdit* _note;
  QPushButton* _saveButton;
  class ScreenFrame* _frame;
};

}  // namespace kalvora::ui
