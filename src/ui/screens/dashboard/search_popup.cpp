/*
 * Runs the dashboard's live search and shows its matches in a list under the search field. Each
 * text change empties the list and the stored hits together, runs the search and fills both again,
 * so a row can point to its hit by index. An event filter on the field turns key presses into
 * moves and choices while the list is visible, and one on the host places the popup again after a
 * resize. Choosing a row, by Enter or by click, hides the popup, clears the field and emits the
 * hit.
 */
#include "ui/screens/dashboard/search_popup.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/invoice_kind.h"
#include "ui/icons.h"
#include "ui/theme.h"

Q_LOGGING_CATEGORY(lcSearch, "kalvora.dashboard.search")

namespace kalvora::ui {

namespace {

constexpr int kHitRole = Qt::UserRole;  // index into the hits; -1 on headings and notes
constexpr int kMinWidth = 420;
constexpr int kMaxHeight = 420;

// A type the ledger does not recognise is shown as "سایر" instead of failing, so a row is still
// listed for it. The switch has no default; the last return serves a value outside the four kinds.
QString invoiceKindText(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  if (!kind) return QStringLiteral("سایر");
  switch (*kind) {
    case ledger::InvoiceKind::Sale: return QStringLiteral("فاکتور فروش");
    case ledger::InvoiceKind::SaleReturn: return QStringLiteral("برگشت از فروش");
    case ledger::InvoiceKind::Purchase: return QStringLiteral("فاکتور خرید");
    case ledger::InvoiceKind::PurchaseReturn: return QStringLiteral("برگشت از خرید");
  }
  return QStringLiteral("سایر");
}

}  // namespace

// `host` must be an ancestor of `field`, since _place maps the field's corner into the host's
// coordinates with mapTo.
SearchPopup::SearchPopup(data::AppDatabase& db, QLineEdit* field, QWidget* host)
    : QFrame(host), _db(db), _field(field), _host(host) {
  setObjectName(QStringLiteral("searchPopup"));
  setProperty("role", "panel");
  setLayoutDirection(Qt::RightToLeft);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  _list = new QListWidget(this);
  _list->setObjectName(QStringLiteral("searchResults"));
  // The field keeps the focus, so typing goes on while the list is open.
  _list->setFocusPolicy(Qt::NoFocus);
  _list->setFrameShape(QFrame::NoFrame);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setIconSize(QSize(16, 16));
  layout->addWidget(_list);
  // Hidden from the start: a child made before its parent is shown would otherwise appear along
  // with it, as an empty box.
  hide();

  connect(_field, &QLineEdit::textChanged, this, &SearchPopup::_search);
  connect(_list, &QListWidget::itemClicked, this, &SearchPopup::_choose);
  _fieldObject = field;
  _field->installEventFilter(this);
  _host->installEventFilter(this);
}

QString SearchPopup::invoiceText(const reports::SearchHit& hit) {
  QString text = invoiceKindText(hit.invoiceType) + QLatin1Char(' ') + core::toPersianDigits(QString::number(hit.id));
  // Title and date are each left out together with their dash when empty or invalid, so the text
  // never ends in a bare separator.
  if (!hit.title.isEmpty()) text += QStringLiteral(" — ") + hit.title;
  if (hit.date.isValid()) text += QStringLiteral(" — ") + core::formatJalali(hit.date);
  return text;
}

void SearchPopup::_search(const QString& text) {
  // Rows hold positions in _hits, so the two are emptied together; a row left from the last search
  // would point to the wrong hit.
  _list->clear();
  _hits.clear();
  if (text.trimmed().isEmpty()) {
    hide();
    return;
  }
  reports::SearchResults found;
  try {
    found = reports::globalSearch(_db, text);
  } catch (const std::exception& e) {
    qCWarning(lcSearch) << "Search failed:" << e.what();
    // The failure is shown as a heading row, which cannot be chosen, and _hits stays empty, so
    // Enter does nothing.
    _addHeading(QStringLiteral("جستجو انجام نشد: ") + QString::fromUtf8(e.what()));
    _place();
    return;
  }
  if (found.empty()) {
    _addHeading(QStringLiteral("موردی یافت نشد."));
  } else {
    if (!found.products.empty()) _addHeading(productsHeading());
    for (const auto& h : found.products)
      _addHit(h, h.title, h.code.isEmpty() ? QString() : QStringLiteral("کد ") + core::toPersianDigits(h.code));
    if (!found.parties.empty()) _addHeading(partiesHeading());
    for (const auto& h : found.parties) {
      QStringList detail;
      if (!h.mobile.isEmpty()) detail << core::toPersianDigits(h.mobile);
      if (!h.code.isEmpty()) detail << QStringLiteral("کد ") + core::toPersianDigits(h.code);
      _addHit(h, h.title, detail.join(QStringLiteral("، ")));
    }
    if (!found.invoices.empty()) _addHeading(invoicesHeading());
    for (const auto& h : found.invoices) _addHit(h, invoiceText(h), QString());
    _move(1);  // the first match is chosen by Enter at once
  }
  _place();
}

void SearchPopup::_addHeading(const QString& text) {
  auto* item = new QListWidgetItem(text, _list);
  item->setSizeHint(QSize(0, 26));
  // The icon is picked by comparing texts, so the "nothing found" and failure rows, which also
  // come through here, get none.
  if (text == productsHeading()) item->setIcon(makeIcon(IconKind::Box, theme::muted(), 16));
  if (text == partiesHeading()) item->setIcon(makeIcon(IconKind::People, theme::muted(), 16));
  if (text == invoicesHeading()) item->setIcon(makeIcon(IconKind::Receipt, theme::muted(), 16));
  item->setFlags(Qt::NoItemFlags);
  item->setData(kHitRole, -1);
  QFont f = _list->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 0.9);
  item->setFont(f);
  item->setForeground(theme::muted());
}

void SearchPopup::_addHit(const reports::SearchHit& hit, const QString& text, const QString& detail) {
  auto* item = new QListWidgetItem(detail.isEmpty() ? text : text + QStringLiteral("    ") + detail, _list);
  // The index is taken before the push_back below, so the first hit gets 0. Swapping the two steps
  // would shift each row to the hit after its own.
  item->setData(kHitRole, int(_hits.size()));
  item->setSizeHint(QSize(0, 32));
  item->setForeground(theme::text());
  _hits.push_back(hit);
}

void SearchPopup::_place() {
  if (!_field || _list->count() == 0) {
    hide();
    return;
  }
  const int rows = _list->count();
  int rowsHeight = 0;
  // A heading asks for 26 pixels and a hit for 32, so one heading and two hits make 90, plus the
  // frame and 14 for the layout's margins of 6 above and 6 below. Beyond kMaxHeight the list
  // scrolls.
  for (int i = 0; i < rows; ++i) rowsHeight += std::max(_list->sizeHintForRow(i), 24);
  const int height = std::min(kMaxHeight, rowsHeight + 2 * _list->frameWidth() + 14);
  const int width = std::max(kMinWidth, _field->width());
  // Under the field, its right edge on the field's right edge: the page reads from the right.
  const QPoint fieldRight = _field->mapTo(_host, QPoint(_field->width(), _field->height() + 4));
  // With a host 1000 wide and a 300 wide field ending at 950, the popup is 420 wide and starts at
  // 530. If the field ended at 300, the start would be -120 and is held at 0.
  const int x = std::max(0, std::min(fieldRight.x() - width, _host->width() - width));
  setGeometry(x, fieldRight.y(), width, height);
  show();
  raise();
}

// Steps over headings to the next hit in the given direction. With hits in rows 1, 2 and 4 and a
// heading in row 3, Down from row 2 lands on 4. With no current row it starts at the first row
// going down, or at the last going up.
void SearchPopup::_move(int step) {
  const int count = _list->count();
  int row = _list->currentRow();
  for (int i = 0; i < count; ++i) {
    row = row < 0 ? (step > 0 ? 0 : count - 1) : row + step;
    if (row < 0 || row >= count) return;  // no wrapping: the ends stay where they are
    if (_list->item(row)->data(kHitRole).toInt() >= 0) {
      _list->setCurrentRow(row);
      _list->scrollToItem(_list->item(row));
      return;
    }
  }
}

void SearchPopup::_choose(QListWidgetItem* item) {
  if (!item) return;
  const int index = item->data(kHitRole).toInt();
  if (index < 0 || index >= int(_hits.size())) return;
  // Copied, not referenced: clearing the field below fires textChanged, and _search then empties
  // _hits before the signal is emitted.
  const reports::SearchHit hit = _hits[size_t(index)];
  hide();
  // The field is emptied for the return to the dashboard.
  if (_field) _field->clear();
  emit chosen(hit);
}

bool SearchPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _host) {
    if (event->type() == QEvent::Resize && isVisible()) _place();
    return false;
  }
  if (watched != _fieldObject) return false;
  // The list takes no focus, so a click on a row does not come through here and hide the popup
  // before the row is chosen.
  if (event->type() == QEvent::FocusOut) {
    hide();
  } else if (event->type() == QEvent::FocusIn && !_field->text().trimmed().isEmpty() && !isVisible()) {
    _search(_field->text());
  } else if (event->type() == QEvent::KeyPress && isVisible()) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Down:
        _move(1);
        return true;
      case Qt::Key_Up:
        _move(-1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter is consumed even when no hit is current, as on the "nothing found" row; _choose
        // then just returns.
        _choose(_list->currentItem());
        return true;
      case Qt::Key_Escape:
        hide();
        return true;
      default:
        break;
    }
  }
  // Other keys go on to the field, and so do the arrows, Enter and Escape while the popup is
  // hidden.
  return false;
}

QStringList SearchPopup::rowTexts() const {
  QStringList out;
  for (int i = 0; i < _list->count(); ++i) out << _list->item(i)->text();
  return out;
}

QString SearchPopup::currentText() const {
  const QListWidgetItem* item = _list->currentItem();
  return item ? item->text() : QString();
}

}  // namespace kalvora::ui
