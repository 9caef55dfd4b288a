/*
 * Lays out four buttons in a grid, received cheques above given ones and today beside the coming
 * week, and keeps their texts in step with one DueCheques object. That object supplies both the
 * figures on the buttons and the dates a click sends out. Its changed signal leads to _show, which
 * rewrites all four texts; a click goes the other way, out through listRequested, and opens
 * nothing here itself.
 */
#include "ui/screens/dashboard/due_cheques_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reports/due_cheques.h"
#include "ui/icons.h"

namespace kalvora::ui {

DueChequesPanel::DueChequesPanel(data::AppDatabase& db, const QDateTime& now, QWidget* parent)
    : QFrame(parent), _due(new reports::DueCheques(db, now, this)) {
  setObjectName(QStringLiteral("dueChequesPanel"));
  setProperty("role", "panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("چک‌های در جریان با سررسید نزدیک"), this);
  title->setObjectName(QStringLiteral("panelTitle"));
  title->setProperty("role", "strong");
  layout->addWidget(title);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  const auto heading = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setProperty("role", "muted");
    return l;
  };
  grid->addWidget(heading(QStringLiteral("سررسید امروز")), 0, 1);
  grid->addWidget(heading(QStringLiteral("هفت روز آینده")), 0, 2);
  grid->addWidget(heading(QStringLiteral("چک‌های دریافتی")), 1, 0);
  grid->addWidget(heading(QStringLiteral("چک‌های پرداختی")), 2, 0);
  const auto figure = [this, grid](const char* name, int row, int column, const QString& direction, bool today) {
    auto* b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", "outlined");
    b->setIcon(makeIcon(IconKind::Receipt, QColor(0x19, 0x76, 0xD2), 18));
    b->setCursor(Qt::PointingHandCursor);
    grid->addWidget(b, row, column);
    // Direction and today are captured by value because the handler outlives this call. The dates
    // are instead read from _due at the click, so they follow whatever days it holds then. A today
    // button sends one day as both ends: dueInToday emits "in", today(), today().
    connect(b, &QPushButton::clicked, this, [this, direction, today] {
      if (today) emit listRequested(direction, _due->today(), _due->today());
      else emit listRequested(direction, _due->weekFrom(), _due->weekTo());
    });
    return b;
  };
  _inToday = figure("dueInToday", 1, 1, QStringLiteral("in"), true);
  _inWeek = figure("dueInWeek", 1, 2, QStringLiteral("in"), false);
  _outToday = figure("dueOutToday", 2, 1, QStringLiteral("out"), true);
  _outWeek = figure("dueOutWeek", 2, 2, QStringLiteral("out"), false);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);

  // _show writes through all four button pointers, so both the connection and the first call come
  // after the buttons are made.
  connect(_due, &reports::DueCheques::changed, this, &DueChequesPanel::_show);
  _show();
}

void DueChequesPanel::_show() {
  using reports::DueCheques;
  using reports::DueFigure;
  const auto& f = _due->figures();
  // Takes a pointer to member so that one check covers all four figures. With no figures yet it
  // passes nullopt on, which keeps "not known" apart from a count of zero.
  const auto pick = [&f](DueFigure reports::DueChequeFigures::*member) -> std::optional<DueFigure> {
    if (!f) return std::nullopt;
    return (*f).*member;
  };
  _inToday->setText(DueCheques::figureText(pick(&reports::DueChequeFigures::inToday)));
  _inWeek->setText(DueCheques::figureText(pick(&reports::DueChequeFigures::inNextWeek)));
  _outToday->setText(DueCheques::figureText(pick(&reports::DueChequeFigures::outToday)));
  _outWeek->setText(DueCheques::figureText(pick(&reports::DueChequeFigures::outNextWeek)));
}

}  // namespace kalvora::ui
