/*
 * Makes one button and one shortcut that both run the caller's callback, and puts the button first
 * in the frame's bar when that bar has a box layout.
 */
#include "ui/widgets/back_button.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QShortcut>

#include "ui/icons.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

QPushButton* addBackButton(ScreenFrame* frame, QWidget* screen, const std::function<void()>& onBack) {
  auto* back = new QPushButton(makeIcon(IconKind::Back, QColor(0x19, 0x76, 0xD2)), QString(), frame);
  back->setObjectName(QStringLiteral("backButton"));
  back->setToolTip(QStringLiteral("بازگشت"));
  back->setAccessibleName(QStringLiteral("بازگشت"));
  back->setProperty("variant", "text");
  back->setIconSize(QSize(22, 22));
  auto* bar = frame->findChild<QFrame*>(QStringLiteral("appBar"));
  if (auto* layout = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr)
    layout->insertWidget(0, back);
  else
    frame->addBarWidget(back);
  // `screen` is the context of both connections, so they end with it; each lambda keeps its own
  // copy of `onBack`.
  QObject::connect(back, &QPushButton::clicked, screen, [onBack] { onBack(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
  // Escape acts only while the focus is in `screen` or a child of it.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, screen, [onBack] { onBack(); });
  return back;
}

}  // namespace kalvora::ui
