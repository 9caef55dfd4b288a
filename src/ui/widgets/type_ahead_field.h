// TypeAheadField: a line edit that offers, under itself, the names matching what is typed, filtered in memory.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "state/offers.h"

class QListView;

namespace kalvora::ui {

// The offer lists and their matching live in state; the field only shows them.
using state::Offer;
using state::OfferList;
using state::makeOffer;
using state::matchOffers;
using state::offerWithCode;

class OfferListModel;

// The list pops up while typing (and on Down) as a child of the window, never taking the focus:
// the keys, a scanner's included, stay in the field. Up and Down move the highlight, Enter picks
// the highlighted offer (the first at first), a click picks one, Escape closes the list and does
// nothing else (the screen's own Escape waits until the list is closed).
class TypeAheadField : public QLineEdit {
  Q_OBJECT
 public:
  explicit TypeAheadField(QWidget* parent = nullptr);
  ~TypeAheadField() override;

  void setOffers(OfferList offers);
  // What Enter hands to codeEntered instead of picking an offer; an offer's code by default.
  void setCodeTest(std::function<bool(const QString& text)> isCode) { _isCode = std::move(isCode); }
  // The offers now shown, in order (for tests).
  std::vector<qint64> shownOffers() const;
  bool offersVisible() const;

 signals:
  // An offer was picked; the field already shows its text.
  void picked(qint64 id);
  // Enter on a text that is an offer's code (scanned or typed), or passes the code test, when
  // someone listens: the code is theirs to act on, and the field keeps the text.
  void codeEntered(const QString& code);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void _refilter();
  void _showList();
  void _hideList();
  void _pickRow(int row);

  OfferList _offers;
  std::function<bool(const QString&)> _isCode;
  OfferListModel* _model;
  QPointer<QListView> _list;  // owned by the window, which may go first
};

}  // namespace kalvora::ui
