/*
 * Filters an in-memory offer list against the field's text and shows the matches in a view under
 * the field. Typing runs _refilter(), which refills the model, then _showList(), which makes and
 * places the view or hides it. The keys stay with the field: keyPressEvent() moves the view's
 * highlight itself, ends in picked or codeEntered, or hands the key on to QLineEdit.
 */
#include "ui/widgets/type_ahead_field.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QMetaMethod>
#include <QScrollBar>

#include "core/number_utils.h"

namespace kalvora::ui {

namespace {

constexpr int kShownRows = 8;

}  // namespace

// The matching offers as rows; only positions are held, so 10,000 products refilter without copies.
class OfferListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void reset(OfferList offers, std::vector<int> rows) {
    beginResetModel();
    _offers = std::move(offers);
    _rows = std::move(rows);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return offer(index.row()).text;
  }
  // Has no bounds check, so row must be below rowCount(). The rows are positions in _offers, which
  // is why reset() replaces both together: with rows {4, 7}, row 1 is the offer at position 7.
  const Offer& offer(int row) const { return (*_offers)[_rows[row]]; }

 private:
  OfferList _offers;
  std::vector<int> _rows;
};

TypeAheadField::TypeAheadField(QWidget* parent) : QLineEdit(parent), _model(new OfferListModel(this)) {
  // textEdited comes from the user's typing and not from setText(), so the text _pickRow() writes
  // does not open the list again.
  connect(this, &QLineEdit::textEdited, this, [this] {
    _refilter();
    _showList();
  });
}

TypeAheadField::~TypeAheadField() { delete _list; }

void TypeAheadField::setOffers(OfferList offers) {
  _offers = std::move(offers);
  _refilter();
}

std::vector<qint64> TypeAheadField::shownOffers() const {
  std::vector<qint64> ids;
  for (int r = 0; r < _model->rowCount(); ++r) ids.push_back(_model->offer(r).id);
  return ids;
}

bool TypeAheadField::offersVisible() const { return _list && _list->isVisible(); }

void TypeAheadField::_refilter() {
  if (!_offers) {
    _model->reset({}, {});
    return;
  }
  _model->reset(_offers, matchOffers(*_offers, text()));
  if (_list && _model->rowCount() > 0) _list->setCurrentIndex(_model->index(0, 0));
}

void TypeAheadField::_showList() {
  // Without the focus, focusOutEvent() has already run and would not come to close a list opened
  // now.
  if (_model->rowCount() == 0 || !hasFocus()) {
    _hideList();
    return;
  }
  QWidget* host = window();
  // A field moved to another window needs a new view, as the old one is a child of the old window.
  if (!_list || _list->parentWidget() != host) {
    delete _list;
    // A child of the window rather than a popup: a popup would take the keyboard from the field.
    _list = new QListView(host);
    _list->setObjectName(QStringLiteral("typeAheadOffers"));
    _list->setModel(_model);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setLayoutDirection(Qt::RightToLeft);
    _list->setStyleSheet(QStringLiteral("QListView#typeAheadOffers { background: white; border: 1px solid #90A4AE; }"));
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& i) { _pickRow(i.row()); });
  }
  const int rowHeight = qMax(_list->sizeHintForRow(0), fontMetrics().height() + 8);
  const int rows = qMin(kShownRows, _model->rowCount());
  const int width = qMax(this->width(), 320);
  const QPoint below = mapTo(host, QPoint(0, height()));
  // Right-aligned with the field, as the page reads right to left.
  const int x = below.x() + this->width() - width;
  // A field 200 wide at x 500 gets a list 320 wide from x 380 to 700; qMax keeps the left edge
  // inside the window.
  _list->setGeometry(qMax(0, x), below.y(), width, rows * rowHeight + 4);
  if (!_list->currentIndex().isValid()) _list->setCurrentIndex(_model->index(0, 0));
  _list->show();
  _list->raise();
}

void TypeAheadField::_hideList() {
  if (_list) _list->hide();
}

void TypeAheadField::_pickRow(int row) {
  if (row < 0 || row >= _model->rowCount()) return;
  // A copy, because setText() emits textChanged, and a handler calling setOffers() there could
  // free the list while the id is still needed.
  const Offer o = _model->offer(row);
  _hideList();
  setText(o.text);
  emit picked(o.id);
}

bool TypeAheadField::event(QEvent* event) {
  // Escape belongs to the open list before any shortcut of the screen sees it.
  if (event->type() == QEvent::ShortcutOverride && offersVisible() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Qt delivers a key whose override was accepted as a plain key press, with which
    // keyPressEvent() closes the list.
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void TypeAheadField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool open = offersVisible();
  if (key == Qt::Key_Down || key == Qt::Key_Up) {
    if (!open) {
      _refilter();
      _showList();
    } else {
      // A step past either end is dropped: with 5 rows, Down on row 4 stays there.
      const int row = _list->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1);
      if (row >= 0 && row < _model->rowCount()) _list->setCurrentIndex(_model->index(row, 0));
    }
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Codes are tested before the open list, so a scanned code is not taken for the highlighted
    // offer. With no listener, Enter goes on to picking.
    if (_offers && isSignalConnected(QMetaMethod::fromSignal(&TypeAheadField::codeEntered)) &&
        (_isCode ? _isCode(text()) : offerWithCode(*_offers, text()).has_value())) {
      _hideList();
      setModified(false);
      emit codeEntered(text());
      return;
    }
    if (open) {
      // qMax turns the -1 of an invalid current index into the first row.
      _pickRow(qMax(0, _list->currentIndex().row()));
      return;
    }
    // Typed and left without the list (a scanner is quicker than the redraw): the first match.
    if (isModified() && !text().trimmed().isEmpty() && _model->rowCount() > 0) {
      setModified(false);
      _pickRow(0);
      return;
    }
  }
  if (key == Qt::Key_Escape && open) {
    _hideList();
    return;
  }
  if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
    if (open) {
      const int step = key == Qt::Key_PageDown ? kShownRows : -kShownRows;
      // Clamped at the ends: from row 3 of 20, Page Down goes to 11 and Page Up to 0.
      const int row = qBound(0, _list->currentIndex().row() + step, _model->rowCount() - 1);
      _list->setCurrentIndex(_model->index(row, 0));
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TypeAheadField::focusOutEvent(QFocusEvent* event) {
  _hideList();
  QLineEdit::focusOutEvent(event);
}

}  // namespace kalvora::ui
