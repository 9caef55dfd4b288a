#include "ui/lists/list_preview_dialog.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/lists/list_file_actions.h"

namespace kalvora::ui {

namespace {

// The preview's rows as plain texts, the totals row last in bold on a light background.
class PreviewModel : public QAbstractTableModel {
 public:
  explicit PreviewModel(const ListPreviewDialog::Content& content, QObject* parent)
      : QAbstractTableModel(parent), _c(content) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(_c.rows.size()) + (_c.totals.isEmpty() ? 0 : 1);
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(_c.headers.size()); }

  QVariant data(const QModelIndex& index, int role) const override {
    const bool totals = index.row() == int(_c.rows.size());
    const QStringList& row = totals ? _c.totals : _c.rows[std::size_t(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return index.column() < row.size() ? row[index.column()] : QString();
      case Qt::TextAlignmentRole:
        return int(index.column() == _c.alignedRightColumn ? (Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter)
                                                           : Qt::AlignCenter);
      case Qt::FontRole:
        if (totals || index.column() == _c.boldColumn) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      case Qt::BackgroundRole:
        return totals ? QVariant(QColor(0xF1, 0xF4, 0xF7)) : QVariant();
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return _c.headers.value(section);
    return {};
  }

 private:
  ListPreviewDialog::Content _c;
};

// An amount or count as the lists write it: digits with grouping, perhaps signed, perhaps " ریال".
bool isNumber(const QString& cell) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9۰-۹][0-9۰-۹,٬.٫]*( ریال)?$"));
  return number.match(cell).hasMatch();
}

// The width a column needs so that none of its numbers is cut: an elided number reads as
// another number ("…۴۳,۳۰۰,۰۰۰ ریال" for a billion).
int numberWidth(const ListPreviewDialog::Content& content, int column, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics regular(font), strong(bold);
  int widest = 0;
  const auto measure = [&](const QStringList& row, bool isBold) {
    if (column >= row.size() || !isNumber(row[column])) return;
    widest = std::max(widest, (isBold ? strong : regular).horizontalAdvance(row[column]));
  };
  for (const QStringList& row : content.rows) measure(row, column == content.boldColumn);
  measure(content.totals, true);
  return widest;
}

}  // namespace

ListPreviewDialog::ListPreviewDialog(const Content& content, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("listPreviewDialog"));
  setWindowTitle(content.title);
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  resize(900, 500);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(content.title, this);
  title->setObjectName(QStringLiteral("previewTitle"));
  title->setProperty("role", "dialogTitle");
  layout->addWidget(title);

  auto* view = new QTableView(this);
  view->setObjectName(QStringLiteral("previewTable"));
  view->setModel(new PreviewModel(content, view));
  listfiles::styleListView(view);
  // Text that must be cut keeps its beginning: the ellipsis goes at the end of the reading order.
  view->setTextElideMode(Qt::ElideRight);
  view->verticalHeader()->setDefaultSectionSize(32);
  // Numbers are never cut: a column holding them is at least as wide as its widest one (cell
  // padding and focus frame added); names share what is left, and past that the table scrolls.
  view->ensurePolished();  // the style sheet's font is the one that draws the cells
  const int cellMargins = 12 + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
  for (int c = 0; c < int(content.fixedWidths.size()); ++c) {
    const int fixed = content.fixedWidths[std::size_t(c)];
    const int numbers = numberWidth(content, c, view->font());
    const int needed = numbers > 0 ? numbers + cellMargins : 0;
    if (fixed > 0 || needed > 0) {
      view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
      view->setColumnWidth(c, std::max(fixed, needed));
    } else {
      view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    }
  }
  layout->addWidget(view, 1);

  auto* buttons = new QHBoxLayout();
  const std::vector<std::tuple<Action, QString, const char*>> choices{
      {SaveA4, QStringLiteral("ذخیره PDF A4"), "saveA4Button"}, {SaveA5, QStringLiteral("ذخیره PDF A5"), "saveA5Button"},
      {PrintA4, QStringLiteral("چاپ A4"), "printA4Button"},     {PrintA5, QStringLiteral("چاپ A5"), "printA5Button"},
      {Close, QStringLiteral("بستن"), "closeButton"}};
  for (const auto& [action, text, name] : choices) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    if (action == Close) b->setProperty("variant", "text");
    else if (action == PrintA4 || action == PrintA5) b->setProperty("variant", "outlined");
    connect(b, &QPushButton::clicked, this, [this, action = action] { _finish(action); });
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

void ListPreviewDialog::_finish(Action action) {
  _action = action;
  if (action == Close) reject();
  else accept();
}

ListPreviewDialog::Action ListPreviewDialog::choose() {
  _action = Close;
  exec();
  return _action;
}

}  // namespace kalvora::ui
