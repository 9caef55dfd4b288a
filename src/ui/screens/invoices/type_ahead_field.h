// TypeAheadField: a line edit that offers, under itself, the names matching what is typed, filtered in memory.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QListView;

namespace kalvora::ui {

// One thing a type-ahead field can offer, with its keys folded once when the list arrives.
struct Offer {
  qint64 id = 0;
  QString text;     // what is shown and written into the field when picked
  QString nameKey;  // the name folded like the lists' search (lower case, Latin digits, Persian ی ک)
  QString codeKey;  // the code likewise, empty without a code
};
using OfferList = std::shared_ptr<const std::vector<Offer>>;

Offer makeOffer(qint64 id, const QString& name, const std::optional<QString>& code);

// The positions in `offers` matching `text`: every offer for a blank text; otherwise those whose
// name or code contains the text (lower case, digits folded). An offer whose code equals the text
// comes first, so a scanned code is the one Enter picks.
std::vector<int> matchOffers(const std::vector<Offer>& offers, const QString& text);

// The offer whose code equals `code` (folded like the search: digits in either script, Arabic
// yeh and kaf), if any: what a scanner or a typed code finds.
std::optional<qint64> offerWithCode(const std::vector<Offer>& offers, const QString& code);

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
  // The offers now shown, in order (for tests).
  std::vector<qint64> shownOffers() const;
  bool offersVisible() const;

 signals:
  // An offer was picked; the field already shows its text.
  void picked(qint64 id);
  // Enter on a text that is an offer's code (scanned or typed), when someone listens: the code
  // is theirs to act on, and the field keeps the text.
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
  OfferListModel* _model;
  QPointer<QListView> _list;  // owned by the window, which may go first
};

}  // namespace kalvora::ui
