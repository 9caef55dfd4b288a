/*
 * Builds row widgets from descriptions and then works on that one list in its order: layout, Tab
 * order, look-up by name and validation all walk it. The constructor fills the list; layOut is
 * then called for a group and places those of its rows that were built. Because placing rows can
 * disturb the focus chain, it sets the Tab order again at the end.
 */
#include "ui/forms/field_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kalvora::ui {

FieldForm::FieldForm(std::vector<FieldRow> rows, QWidget* owner) : QObject(owner) {
  for (const FieldRow& row : rows) {
    if (row.hidden) {
      // A hidden custom field is the caller's widget; it is not shown either.
      if (row.widget) row.widget->setVisible(false);
      continue;
    }
    _rows.push_back(new FieldRowWidget(row, owner));
  }
  chainTabOrder();
}

void FieldForm::chainTabOrder() const {
  const std::vector<QWidget*> chain = tabChain();
  // Rows still in a card outside the window are chained when chainTabOrder is called again.
  for (std::size_t i = 1; i < chain.size(); ++i)
    if (chain[i - 1]->window() == chain[i]->window()) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Rows are sorted into lines in one pass, and a line is closed when the next one starts or the
// rows end.
void FieldForm::layOut(QBoxLayout* layout, const QString& group, int spacing) const {
  QHBoxLayout* line = nullptr;
  int shares = 0;
  // Rows that take no share of their line leave the rest of it empty.
  const auto closeLine = [&] {
    // Two rows of fixed width 120 give 0 shares, so a stretch is added to take up the spare room.
    if (line && shares == 0) line->addStretch(1);
  };
  for (FieldRowWidget* r : _rows) {
    if (r->description().group != group) continue;
    // The group's first row opens a line even when marked `beside`, since there is none to join
    // yet.
    if (!r->description().beside || !line) {
      closeLine();
      line = new QHBoxLayout();
      if (spacing >= 0) line->setSpacing(spacing);
      shares = 0;
      layout->addLayout(line);
    }
    if (r->description().gapBefore) {
      line->addStretch(1);
      ++shares;
    }
    // A fixed width overrides the row's stretch, which then does not count as a share either.
    const int stretch = r->description().width > 0 ? 0 : r->description().stretch;
    shares += stretch;
    line->addWidget(r, stretch, r->description().kind == FieldKind::Check ? Qt::AlignBottom : Qt::AlignTop);
    if (r->description().gapAfter) {
      line->addStretch(1);
      ++shares;
    }
  }
  closeLine();
  // Moving the rows into the caller's widgets may have moved them in the focus chain.
  chainTabOrder();
}

FieldRowWidget* FieldForm::row(const QString& name) const {
  for (FieldRowWidget* r : _rows)
    if (r->description().name == name) return r;
  return nullptr;
}

QWidget* FieldForm::field(const QString& name) const {
  FieldRowWidget* r = row(name);
  return r ? r->field() : nullptr;
}

QLineEdit* FieldForm::edit(const QString& name) const { return field<QLineEdit>(name); }

// Gives an empty text for an unknown name and for field types other than these three.
QString FieldForm::text(const QString& name) const {
  QWidget* f = field(name);
  if (auto* e = qobject_cast<QLineEdit*>(f)) return e->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(f)) return t->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(f)) return c->currentText();
  return {};
}

// Hidden rows were not built, so a `first` mark on one has no effect. Null when the form has no
// rows.
QWidget* FieldForm::firstField() const {
  for (FieldRowWidget* r : _rows)
    if (r->description().first) return r->field();
  return _rows.empty() ? nullptr : _rows.front()->field();
}

void FieldForm::focusFirstField() const {
  if (QWidget* f = firstField()) f->setFocus(Qt::OtherFocusReason);
}

std::vector<QWidget*> FieldForm::tabChain() const {
  std::vector<QWidget*> chain;
  for (FieldRowWidget* r : _rows) {
    if (r->description().tabStop) chain.push_back(r->field());
    // The trailing button joins the chain even when its field is kept out.
    if (r->description().trailing) chain.push_back(r->description().trailing);
  }
  return chain;
}

bool FieldForm::setError(const QString& name, const QString& message) const {
  FieldRowWidget* r = row(name);
  // The name must belong to a built row; a hidden row is not found.
  Q_ASSERT(r);
  return r->setError(message);
}

QString FieldForm::error(const QString& name) const {
  FieldRowWidget* r = row(name);
  return r ? r->error() : QString();
}

FieldRowWidget* FieldForm::validate() const {
  FieldRowWidget* wrong = nullptr;
  // The row's check stands first in the condition, so it runs even after a wrong row was found and
  // each wrong row shows its message.
  for (FieldRowWidget* r : _rows)
    if (!r->validate() && !wrong) wrong = r;
  return wrong;
}

}  // namespace kalvora::ui
