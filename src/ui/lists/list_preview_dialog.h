// ListPreviewDialog: the table of a list about to be printed or saved, with the A4/A5 save and print buttons.
#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

namespace kalvora::ui {

class ListPreviewDialog : public QDialog {
  Q_OBJECT
 public:
  // What the user chose; every choice but Close has closed the dialog already.
  enum Action { Close = 0, SaveA4, SaveA5, PrintA4, PrintA5 };

  struct Content {
    QString title;
    QStringList headers;           // reading order
    std::vector<int> fixedWidths;  // per column: a width in pixels, or minus a flex share in tenths
    std::vector<QStringList> rows;
    QStringList totals;
    int alignedRightColumn = -1;
    int boldColumn = -1;  // bold in every row
  };

  ListPreviewDialog(const Content& content, QWidget* parent = nullptr);

  // Shows the dialog modally and returns the choice.
  Action choose();
  Action action() const { return _action; }

 private:
  void _finish(Action action);
  Action _action = Close;
};

}  // namespace kalvora::ui
