// FieldRow and FieldRowWidget: one row of a form — its caption, its field, an optional hint and
// the red line that says what is wrong with it.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/forms/number_field.h"

class QLabel;

namespace kalvora::ui {

enum class FieldKind {
  Line,    // a line edit
  Amount,  // a whole-Rial amount
  Number,  // a number of `FieldRow::number`'s kind
  Text,    // two lines of right-to-left text (addresses, notes)
  Combo,   // a drop-down
  Check,   // a check box; the caption is its own text, and it sits at the foot of its line
  Date,    // a button showing a day, which opens the day picker
  Custom,  // the caller's widget (`FieldRow::widget`)
};

// What a form row is: the form builds its widgets from it.
struct FieldRow {
  QString caption{};  // empty: the row has no caption line
  QString name{};     // the field's object name
  FieldKind kind = FieldKind::Line;
  QWidget* widget = nullptr;  // the field of a Custom row
  QString hint{};               // a muted line under the field
  QString errorName{};          // the error line's object name; empty: `name` + "Error"
  QString group{};              // the rows of one group are laid out together (one card)
  QString cellName{};           // the object name of the row's own widget, when something looks for it
  bool beside = false;        // on the previous row's line instead of a line of its own
  bool gapBefore = false;     // free room of one share before the row (pushes it to the far end)
  bool gapAfter = false;      // free room of one share after the row (keeps a place empty)
  bool captionBeside = false;  // the caption stands before the field instead of above it
  int stretch = 1;            // the row's share of its line; a line of no shares keeps its rows narrow
  int width = 0;              // a fixed width for the row; 0: it takes its share
  bool hidden = false;        // not built at all (a field this use of the form does without)
  bool password = false;      // a line edit that hides what is typed
  bool first = false;         // the field focused when the form opens; none marked: the first row
  bool tabStop = true;        // false: the field (not its trailing button) stays out of the Tab chain
  bool clearErrorOnEdit = false;  // typing in the field takes its error line away
  NumberKind number = NumberKind::Rial;
  QIcon icon{};                  // an icon at the start of a line edit
  QWidget* trailing = nullptr;  // a button after the field, on its line (a folder picker)
  // The message for the row's error line, or an empty text when the field is fine.
  std::function<QString(QWidget* field)> check{};
};

class FieldRowWidget : public QWidget {
  Q_OBJECT
 public:
  FieldRowWidget(const FieldRow& row, QWidget* parent = nullptr);

  // The row this widget was built from.
  const FieldRow& description() const { return _row; }
  QWidget* field() const { return _field; }
  QLabel* caption() const { return _caption; }
  QLabel* hint() const { return _hint; }
  // Shows `message` under the field, or hides the line for an empty text; true when it is empty.
  bool setError(const QString& message);
  QString error() const;
  // Runs the row's check, if it has one, into its error line; true when the field is fine.
  bool validate();

 private:
  QWidget* _makeField();

  FieldRow _row;
  QWidget* _field = nullptr;
  QLabel* _caption = nullptr;
  QLabel* _hint = nullptr;
  QLabel* _error = nullptr;
};

}  // namespace kalvora::ui
