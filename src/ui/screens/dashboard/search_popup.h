// SearchPopup: the matches of the dashboard's search field, grouped by kind under the field.
// It searches as the user types; the field keeps the keyboard focus while Down and Up move
// through the matches, Enter opens the chosen one and Escape closes the list.
#pragma once

#include <QFrame>
#include <QPointer>

#include "reports/global_search.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class SearchPopup : public QFrame {
  Q_OBJECT
 public:
  // `field` is the search field; the popup is a child of `host` (the screen), drawn over it.
  SearchPopup(data::AppDatabase& db, QLineEdit* field, QWidget* host);

  QListWidget* list() const { return _list; }
  // The rows as shown, group headings included (for tests and screenshots).
  QStringList rowTexts() const;
  QString currentText() const;

  // Group headings.
  static QString productsHeading() { return QStringLiteral("کالاها"); }
  static QString partiesHeading() { return QStringLiteral("طرف‌حساب‌ها"); }
  static QString invoicesHeading() { return QStringLiteral("فاکتورها"); }
  // "فاکتور فروش ۱۲ — علی — ۱۴۰۳/۰۱/۰۲"
  static QString invoiceText(const reports::SearchHit& hit);

 signals:
  void chosen(const kalvora::reports::SearchHit& hit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _search(const QString& text);
  void _place();
  void _move(int step);
  void _choose(QListWidgetItem* item);
  void _addHeading(const QString& text);
  void _addHit(const reports::SearchHit& hit, const QString& text, const QString& detail);

  data::AppDatabase& _db;
  QPointer<QLineEdit> _field;
  // The field as the events name it: compared by address alone, since a field being destroyed
  // still sends events while it is no longer a line edit.
  const QObject* _fieldObject = nullptr;
  QWidget* _host;
  QListWidget* _list;
  std::vector<reports::SearchHit> _hits;
};

}  // namespace kalvora::ui
